#pragma once
// Texts are UTF-8 (or the logic's 8-bit text) inside and UTF-16 at the system calls.

#include <string>
#include <string_view>

namespace vcl {

/// The logic's 8-bit text as the windows show it: UTF-8 when the bytes are valid UTF-8, otherwise
/// Windows-1252, as the Qt windows read it.
std::wstring FromCoreText(std::string_view text);

/// A window's text for the logic, as UTF-8.
std::string ToCoreText(std::wstring_view text);

}  // namespace vcl
