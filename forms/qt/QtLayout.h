#pragma once
// Reading the shared layout records into Qt's types.

#include <QRect>
#include <QString>

#include "Layout.h"

namespace forms {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QRect ToRect(const Place& place) {
  return {place.left, place.top, place.width, place.height};
}

}  // namespace forms
