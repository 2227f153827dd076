#include "GaugeScale.h"

#include <algorithm>

namespace vcl {

int ClampGaugePosition(int position) { return std::clamp(position, kGaugeMin, kGaugeMax); }

int GaugePercent(int position) {
  return 100 * (ClampGaugePosition(position) - kGaugeMin) / (kGaugeMax - kGaugeMin);
}

std::string GaugeText(int position) { return std::to_string(GaugePercent(position)) + '%'; }

int GaugeBarWidth(int insideWidth, int position) {
  return std::max(insideWidth, 0) * GaugePercent(position) / 100;
}

}  // namespace vcl
