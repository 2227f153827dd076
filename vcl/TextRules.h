#pragma once
// The class library's text rules that every toolkit shows alike. Texts are UTF-8 or the logic's
// 8-bit text; the rules look at bytes only where every encoding agrees (ASCII).

#include <exception>
#include <string>
#include <string_view>

namespace vcl {

/// The error box's text: a "." is added when the last character comes after "." in character
/// order (letters and digits do; "!", ")" and "." itself do not). Every byte of a character
/// outside ASCII comes after ".", in UTF-8 and in the 8-bit code pages alike.
std::string WithFinalFullStop(std::string text);

/// The error box's text for an error that carries none.
inline constexpr const char* kUnexpectedErrorText = "An unexpected error occurred";

/// What the general error handler shows for an error that left a handler: the text of a
/// std::exception, or kUnexpectedErrorText, with the full-stop rule applied. May throw
/// std::bad_alloc.
std::string HandlerErrorText(std::exception_ptr error);

/// The application's title before its case rule: a program file's name (no folder) cut at its
/// first full stop. Each toolkit then keeps the first letter and lowers the rest, which needs its
/// own Unicode tables.
std::string_view TitleStem(std::string_view fileName);

}  // namespace vcl
