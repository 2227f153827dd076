#pragma once

#include <QFont>

namespace vcl {

/// The windows' font: "MS Sans Serif", 11 pixels high. The free face of that family from Debian's
/// fonts-wine is loaded when it is installed; otherwise the font matcher falls back to the
/// system's sans-serif font. Needs the application object.
QFont WindowFont();

/// The same font in bold. The free face has no bold cut and Qt does not embolden bitmap glyphs,
/// so with that face bold text takes the system's sans-serif font, 11 pixels high.
QFont BoldWindowFont();

}  // namespace vcl
