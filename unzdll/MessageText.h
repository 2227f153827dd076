#pragma once
// How the library's messages show names and the engine's own texts: on one line, with nothing a
// terminal or a message box would take for a control character.

#include <string>

struct archive;

namespace k38::unz {

/// `s` with control characters (a NUL, say) written as \xNN.
std::string Printable(const std::string& s);
/// Printable(s) in double quotes.
std::string Quoted(const std::string& s);
/// The engine's last error text on one line, or `fallback` when it has none.
std::string EngineError(struct archive* a, const char* fallback);

}  // namespace k38::unz
