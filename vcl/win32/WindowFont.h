#pragma once

#include <windows.h>

namespace vcl {

/// The windows' font: "MS Sans Serif", 11 pixels high at 96 DPI, scaled to the system's DPI. Made
/// once, owned for the program's life.
HFONT WindowFont();
/// The same face in bold (the status line).
HFONT BoldWindowFont();

}  // namespace vcl
