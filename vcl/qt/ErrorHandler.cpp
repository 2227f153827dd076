#include "ErrorHandler.h"

#include <exception>
#include <string>
#include <utility>

#include "CoreText.h"
#include "MessageBoxes.h"
#include "TextRules.h"

namespace vcl {

QString WithFinalFullStop(const QString& text) {
  return QString::fromStdString(WithFinalFullStop(text.toStdString()));
}

void ShowHandlerError(std::exception_ptr error) noexcept {
  try {
    std::string text;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
      text = kUnexpectedErrorText;
    }
    ShowErrorBox(FromCoreText(WithFinalFullStop(std::move(text))));
  } catch (...) {
    // Nothing is left to tell the user with (memory may have run out); the handler is over.
  }
}

}  // namespace vcl
