#pragma once
// UTF-8, the one form text takes inside the program: made from code points, read back into them,
// and checked.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace k38::text {

/// Appends the UTF-8 form of `code`, which must be at most U+10FFFF. A surrogate gets its
/// three-byte form, so a lone one of UTF-16 keeps its place in the text.
void AppendUtf8(std::string& out, char32_t code);

/// Whether DecodeUtf8At takes the three-byte forms of surrogates (U+D800 to U+DFFF).
enum class Surrogates { Refused, Accepted };

/// One code point read from the text, and how many bytes it took.
struct DecodedCodePoint {
  char32_t code = 0;
  std::size_t length = 0;
};

/// The code point whose sequence starts at `pos` (which must be inside `text`), or nothing when no
/// well-formed sequence starts there: an overlong form, a value past U+10FFFF, a sequence cut
/// short, a byte that cannot start one, and (unless accepted) a surrogate.
std::optional<DecodedCodePoint> DecodeUtf8At(std::string_view text, std::size_t pos,
                                             Surrogates surrogates = Surrogates::Refused);

/// Well-formed UTF-8 as Unicode defines it: every sequence decodes, surrogates refused.
bool IsValidUtf8(std::string_view text);

}  // namespace k38::text
