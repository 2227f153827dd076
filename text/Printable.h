#pragma once
// Names from an archive as every message shows them: on one line, with nothing a terminal or a
// message box would take for a control character. A NUL would end the text of a Windows message
// box where it stands, and a line break or an escape sequence would change what the reader sees.

#include <string>
#include <string_view>

namespace k38::text {

/// `s` with every control character written out: those below 0x20 and 0x7F as \xNN (a NUL as
/// \x00), the C1 controls U+0080 to U+009F as \uNNNN. Everything else stays as it is.
std::string Printable(std::string_view s);

/// Printable(s) in double quotes.
std::string Quoted(std::string_view s);

}  // namespace k38::text
