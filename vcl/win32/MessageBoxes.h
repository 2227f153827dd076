#pragma once
// The class library's standard boxes. Every box is modal for the whole program, has no owner and
// is centred on the screen, so it can be shown before any window is. Texts are UTF-8.

#include <optional>
#include <string>

#include "ConfirmAnswer.h"

namespace vcl {

/// The simple message box: caption = the application's title, no icon, the text and OK. Enter and
/// Escape close it. Returns when it is closed.
void ShowMessage(const std::string& text);

/// The confirmation box: caption "Confirm", a question-mark icon and Yes, No and Cancel in that
/// order. Yes is the default; Escape and the close box answer Cancel.
ConfirmAnswer AskConfirmation(const std::string& text);

/// The error box of the general error handler: caption = the application's title, error icon, OK.
void ShowErrorBox(const std::string& text);

/// A password prompt: caption = the application's title, the prompt, a masked entry field, OK and
/// Cancel. Returns the entry on OK (possibly empty) and nullopt on Cancel or the close box.
std::optional<std::string> AskPassword(const std::string& prompt);

}  // namespace vcl
