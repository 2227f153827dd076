#pragma once
// Texts cross between the logic and the windows as 8-bit strings. Our literals are ASCII; values
// read from "Aircraft.cfg" come in whatever encoding the file was written in.

#include <QString>
#include <string>

namespace vcl {

/// The logic's 8-bit text as the windows show it: UTF-8 when the bytes are valid UTF-8, otherwise
/// Windows-1252 (bytes 0x80..0x9F that code page leaves undefined map to the same code point, as
/// Latin-1 does).
QString FromCoreText(const std::string& text);

/// A window's text for the logic, as UTF-8.
std::string ToCoreText(const QString& text);

}  // namespace vcl
