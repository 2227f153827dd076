#include "WindowFont.h"

#include <QFile>
#include <QFontDatabase>

#include "FontFace.h"

namespace vcl {
namespace {

// Debian's fonts-wine ships a free bitmap face of the family with the original's metrics, so the
// texts break into lines where the original's do.
constexpr const char* kFreeFaceFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

void LoadFreeFace() {
  static const bool loaded = [] {
    return QFile::exists(QLatin1String(kFreeFaceFile)) &&
           QFontDatabase::addApplicationFont(QLatin1String(kFreeFaceFile)) >= 0;
  }();
  (void)loaded;
}

}  // namespace

QFont WindowFont() {
  LoadFreeFace();
  QFont font{QLatin1String(kFontFamily)};
  font.setPixelSize(kFontPixelHeight);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace vcl
