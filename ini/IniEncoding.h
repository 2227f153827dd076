#pragma once
// The encodings the engine meets: 8-bit files (any code page, read and written as bytes) and
// UTF-16 files with their byte order mark, little-endian as a text editor saves "Unicode", or
// big-endian as it saves "Unicode big endian".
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

enum class FileEncoding : std::uint8_t { EightBit, Utf16Le, Utf16Be };

inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

constexpr bool IsUtf16(FileEncoding encoding) noexcept {
  return encoding != FileEncoding::EightBit;
}

/// The encoding of a file: UTF-16 of the byte order when it starts with a UTF-16 byte order mark,
/// else 8-bit.
FileEncoding DetectEncoding(std::string_view fileBytes) noexcept;

/// UTF-16 bytes of `encoding`'s byte order (byte order mark included) as UTF-8 text. An odd final
/// byte cannot be a code unit; it is left out of the text and handed back in `oddByte`.
std::string Utf16ToUtf8(std::string_view fileBytes, FileEncoding encoding, std::string& oddByte);

/// The way back: UTF-8 text (as made by Utf16ToUtf8, or any valid UTF-8) as UTF-16 bytes of
/// `encoding`'s byte order.
std::string Utf8ToUtf16(std::string_view text, FileEncoding encoding);

/// The program's 8-bit text (Latin-1) as UTF-8.
std::string Latin1ToUtf8(std::string_view text);

/// UTF-8 as the program's 8-bit text; a character beyond Latin-1 becomes "?", as the platform's
/// conversion to its 8-bit code page does.
std::string Utf8ToLatin1(std::string_view text);

}  // namespace k38::ini
