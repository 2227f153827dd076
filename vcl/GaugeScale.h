#pragma once
// The sample gauge's arithmetic, the same for every toolkit that draws it.

#include <string>

namespace vcl {

/// The gauge's fixed range.
inline constexpr int kGaugeMin = 0;
inline constexpr int kGaugeMax = 100;

/// A position as the gauge stores it: clamped to kGaugeMin..kGaugeMax.
int ClampGaugePosition(int position);

/// The integer part of 100 x position / range: the percentage the gauge shows.
int GaugePercent(int position);

/// The gauge's text: the percentage followed by a per-cent sign ("42%").
std::string GaugeText(int position);

/// The width of the black bar inside a frame whose inside is insideWidth pixels wide.
int GaugeBarWidth(int insideWidth, int position);

}  // namespace vcl
