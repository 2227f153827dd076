#include "ErrorHandler.h"

#include <exception>

#include "CoreText.h"
#include "MessageBoxes.h"

namespace vcl {

QString WithFinalFullStop(const QString& text) {
  if (!text.isEmpty() && text.back() > u'.') {
    return text + u'.';
  }
  return text;
}

void ShowHandlerError(std::exception_ptr error) noexcept {
  try {
    QString text;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = FromCoreText(e.what());
    } catch (...) {
      text = QStringLiteral("An unexpected error occurred");
    }
    ShowErrorBox(WithFinalFullStop(text));
  } catch (...) {
    // Nothing is left to tell the user with (memory may have run out); the handler is over.
  }
}

}  // namespace vcl
