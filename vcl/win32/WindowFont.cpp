#include "WindowFont.h"

#include "CoreText.h"
#include "DpiScale.h"
#include "FontFace.h"
#include "GdiHandles.h"

namespace vcl {
namespace {

GdiObject<HFONT> MakeFont(int weight) {
  const std::wstring family = FromCoreText(kFontFamily);
  // A negative height asks for the character height, as the class library's Font.Height does;
  // scaled like the layouts, so a text takes the same share of its control at every DPI.
  return GdiObject<HFONT>(CreateFontW(-Scaled(kFontPixelHeight), 0, 0, 0, weight, FALSE, FALSE,
                                      FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                      DEFAULT_PITCH | FF_SWISS, family.c_str()));
}

}  // namespace

HFONT WindowFont() {
  static const GdiObject<HFONT> font = MakeFont(FW_NORMAL);
  return font.get();
}

HFONT BoldWindowFont() {
  static const GdiObject<HFONT> font = MakeFont(FW_BOLD);
  return font.get();
}

}  // namespace vcl
