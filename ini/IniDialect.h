#pragma once
// The dialect of "Aircraft.cfg" as this engine reads and writes it. Every choice has a name here so
// the parser, the editor and the tests agree on it.
//
// - Line breaks: LF, CR LF and a lone CR each end a line. Every line keeps its own break bytes.
// - Byte order mark: a UTF-8 BOM (EF BB BF) at the very start is kept on write and skipped on read,
//   so it never hides the first section header.
// - UTF-16 files with their byte order mark, little- or big-endian, are read and written as UTF-16
//   of their byte order (IniEncoding.h).
// - NUL: the platform reads a line as a C string, so a line as read ends at its first NUL byte;
//   the bytes after it are kept and never read.
// - Blanks: space, tab, vertical tab, form feed and Ctrl-Z (0x1A, a DOS end-of-file mark). Names
//   and values are trimmed of surrounding blanks when read.
// - Comment lines: a line whose first non-blank text is ";" or "//". They hold no key, even when
//   they contain "=" (a commented-out key does not make a section present).
// - Section header: a line whose first non-blank character is "[" and that has a "]" later on; the
//   name is the trimmed text between "[" and the LAST "]" of the line, anything after that "]" is
//   ignored. So "[a] // note [v2]" is the section "a] // note [v2", as the platform reads it.
// - Key line: any other line with "=" and a non-empty trimmed name before the first "=". The value
//   is everything after that "=", trimmed; inline "//" or ";" text is part of it. One pair of
//   matching surrounding quotes (double or single) is dropped from the value read.
// - Name-only line: inside a section, any other line with text but without "=". The platform
//   reads it as a key with an empty value (its trimmed text is the name): it hides a later line of
//   the same key, but it does not make its section present; a write of the key gives it "=value".
// - Other lines (text before the first header, "[" without "]", "=" with no name) are kept and
//   never read.
// - Names match without regard to ASCII letter case; values compare byte for byte.
// - Duplicates: the first header of a name is the section read and written; within it, the first
//   line of a key (key line or name-only line) is the one read and written.

#include <string>
#include <string_view>

namespace k38::ini {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
/// Line break for a file that has none yet: the simulator's own files are CR LF.
inline constexpr std::string_view kDefaultLineBreak = "\r\n";

constexpr bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

/// `text` without surrounding blanks.
std::string_view TrimBlanks(std::string_view text) noexcept;

/// ASCII case-insensitive equality, as the profile functions match section and key names.
bool NamesEqual(std::string_view a, std::string_view b) noexcept;

/// ASCII lower-case copy, for indexing names.
std::string LowerAscii(std::string_view text);

/// The value as read: one pair of matching surrounding quotes (" or ') dropped from the already
/// trimmed raw value. An unbalanced quote stays.
std::string_view Unquote(std::string_view trimmedRaw) noexcept;

/// What a value becomes on write so it stays on its line: cut at the first NUL (where the
/// platform's C-string call would end it), trailing CR and LF dropped, and every remaining line
/// break (CR LF, CR or LF) inside replaced by one space.
std::string SingleLineValue(std::string_view value);

/// True when `name` can be written as a section header that reads back as the same section:
/// non-empty, no surrounding blanks, no "]", CR, LF or NUL.
bool IsWritableSectionName(std::string_view name) noexcept;

/// True when `name` can be written as a key that reads back as the same key: non-empty, no
/// surrounding blanks, no "=", CR, LF or NUL, and not starting like a header or a comment.
bool IsWritableKeyName(std::string_view name) noexcept;

}  // namespace k38::ini
