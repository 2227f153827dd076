#pragma once
// How the library's messages show names and the engine's own texts: on one line, with nothing a
// terminal or a message box would take for a control character.

#include <string>

#include "Printable.h"

struct archive;

namespace k38::unz {

using text::Printable;
using text::Quoted;

/// The engine's last error text on one line, or `fallback` when it has none.
std::string EngineError(struct archive* a, const char* fallback);

}  // namespace k38::unz
