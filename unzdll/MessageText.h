#pragma once
// How the library's messages show names and the engine's own texts: on one line, with nothing a
// terminal or a message box would take for a control character.

#include <string>

#include "FileError.h"
#include "Printable.h"

struct archive;

namespace k38::unz {

using text::Printable;
using text::Quoted;

/// The engine's last error text on one line, or `fallback` when it has none.
std::string EngineError(struct archive* a, const char* fallback);
/// Why a complete file could not be given the name `file`, as a clause about the entry: the
/// causes a user can act on in words of their own (a file in use, a read-only file, access
/// denied), any other with the system's reason.
std::string NamingRefusal(const fileio::FileError& error, const std::string& file);

}  // namespace k38::unz
