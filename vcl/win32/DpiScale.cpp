#include "DpiScale.h"

#include <windows.h>

#include "GdiHandles.h"

namespace vcl {

int SystemDpi() {
  // GetDeviceCaps rather than GetDpiForSystem, which Windows 7 and 8 lack.
  static const int dpi = [] {
    const WindowDc screen(nullptr);
    const int read = GetDeviceCaps(screen.Dc(), LOGPIXELSY);
    return read > 0 ? read : USER_DEFAULT_SCREEN_DPI;
  }();
  return dpi;
}

int Scaled(int pixels) { return MulDiv(pixels, SystemDpi(), USER_DEFAULT_SCREEN_DPI); }

}  // namespace vcl
