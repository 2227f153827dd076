#pragma once
// The class library's standard boxes. Every box is modal, has no parent and is centred on the
// screen, so it can be shown before any window is. Texts are shown as plain text, never as markup:
// they may carry values read from a file.

#include <QString>
#include <optional>

#include "ConfirmAnswer.h"

namespace vcl {

/// The simple message box: caption = the application's title, no icon, the text and OK. Enter and
/// Escape close it. Returns when it is closed.
void ShowMessage(const QString& text);

/// The confirmation box: caption "Confirm", a question-mark icon and the buttons "&Yes", "&No" and
/// "Cancel" in that order. Yes is the default and has the focus; Escape and the close box answer
/// Cancel.
ConfirmAnswer AskConfirmation(const QString& text);

/// The error box of the general error handler: caption = the application's title, error icon, OK.
void ShowErrorBox(const QString& text);

/// A password prompt: caption = the application's title, the prompt, a masked entry field, OK and
/// Cancel. Returns the entry on OK (possibly empty) and nullopt on Cancel or the close box.
std::optional<QString> AskPassword(const QString& prompt);

}  // namespace vcl
