#pragma once

#include <QFont>

namespace vcl {

/// The windows' font: "MS Sans Serif", 11 pixels high. The free face of that family from Debian's
/// fonts-wine is loaded when it is installed; otherwise the font matcher falls back to the
/// system's sans-serif font. Needs the application object.
QFont WindowFont();

}  // namespace vcl
