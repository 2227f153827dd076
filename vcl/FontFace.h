#pragma once

namespace vcl {

/// The windows' font: "MS Sans Serif", 11 pixels high (8 points at 96 dots per inch).
inline constexpr const char* kFontFamily = "MS Sans Serif";
inline constexpr int kFontPixelHeight = 11;

}  // namespace vcl
