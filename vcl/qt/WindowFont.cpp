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

QFont BoldWindowFont() {
  QFont font = WindowFont();
  font.setBold(true);
  const QString family = QLatin1String(kFontFamily);
  if (QFontDatabase::hasFamily(family) && !QFontDatabase::isScalable(family) &&
      !QFontDatabase::styles(family).contains(QLatin1String("Bold"))) {
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  }
  return font;
}

}  // namespace vcl
