#pragma once
// The 8-bit code pages that text from DOS and older Windows systems comes in: ZIP entry names
// without the UTF-8 flag (code page 437, as PKWARE's format defines them) and passwords set on
// such systems (437, 850 for Western Europe, Windows-1252).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace k38::text {

enum class CodePage : std::uint8_t { Cp437, Cp850, Windows1252 };

/// `bytes` of the code page as UTF-8. Bytes below 0x80 stay as they are, a NUL or a control
/// character included (in 437 and 850 too, whose DOS glyphs for them are not meant in names).
/// The five bytes Windows-1252 leaves unused become the C1 controls of the same value, as the
/// system's own conversion makes them.
std::string CodePageToUtf8(CodePage page, std::string_view bytes);

/// UTF-8 text in the code page, or nothing when a character is not in it or the text is not
/// well-formed UTF-8.
std::optional<std::string> Utf8ToCodePage(CodePage page, std::string_view utf8);

}  // namespace k38::text
