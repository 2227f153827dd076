#pragma once

#include <QFont>

namespace vcl {

/// The windows' font: "MS Sans Serif", 11 pixels high; where that family is missing the font
/// matcher falls back to the system's sans-serif font.
QFont WindowFont();

}  // namespace vcl
