#include "Utf8Check.h"

#include <cstdint>

namespace k38 {
namespace {

std::uint8_t At(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// The length of the well-formed sequence at `i`, or 0. The range allowed for the second byte
// excludes overlong forms, surrogates and values past U+10FFFF.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
  const std::uint8_t b = At(s, i);
  if (b < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    low = b == 0xE0 ? 0xA0 : low;
    high = b == 0xED ? 0x9F : high;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    low = b == 0xF0 ? 0x90 : low;
    high = b == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  if (s.size() - i < length || At(s, i + 1) < low || At(s, i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (At(s, i + k) < 0x80 || At(s, i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceAt(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace k38
