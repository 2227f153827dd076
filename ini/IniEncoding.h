#pragma once
// The two encodings the engine meets: 8-bit files (any code page, read and written as bytes) and
// UTF-16 LE files with their byte order mark, as a text editor saves "Unicode".
//
// A UTF-16 file is parsed as UTF-8 text: every code unit has one exact UTF-8 form (a lone
// surrogate as its three-byte form), and the ASCII that marks lines, headers and "=" stays one
// byte, so the parser and the editor need no second implementation and the way back to UTF-16
// gives every untouched code unit as it was. Names and values cross to the program's 8-bit text
// (Latin-1) at the access object.

#include <cstdint>
#include <string>
#include <string_view>

namespace k38::ini {

enum class FileEncoding : std::uint8_t { EightBit, Utf16Le };

inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

/// The encoding of a file: Utf16Le when it starts with the UTF-16 LE byte order mark.
FileEncoding DetectEncoding(std::string_view fileBytes) noexcept;

/// UTF-16 LE bytes (byte order mark included) as UTF-8 text. An odd final byte cannot be a code
/// unit; it is left out of the text and handed back in `oddByte`.
std::string Utf16LeToUtf8(std::string_view fileBytes, std::string& oddByte);

/// The way back: UTF-8 text (as made by Utf16LeToUtf8, or any valid UTF-8) as UTF-16 LE bytes.
std::string Utf8ToUtf16Le(std::string_view text);

/// The program's 8-bit text (Latin-1) as UTF-8.
std::string Latin1ToUtf8(std::string_view text);

/// UTF-8 as the program's 8-bit text; a character beyond Latin-1 becomes "?", as the platform's
/// conversion to its 8-bit code page does.
std::string Utf8ToLatin1(std::string_view text);

}  // namespace k38::ini
