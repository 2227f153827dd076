#pragma once
// Entry names without the UTF-8 flag are in code page 437, as PKWARE's format defines them.

#include <string>
#include <string_view>

namespace k38 {

/// The UTF-8 form of a CP437 byte string. Bytes below 0x80 stay as they are (so a NUL or a
/// control character stays visible to the name checks); the upper half maps to its glyphs.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace k38
