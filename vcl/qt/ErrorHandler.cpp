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
    ShowErrorBox(FromCoreText(HandlerErrorText(error)));
  } catch (...) {
    // Nothing is left to tell the user with (memory may have run out); the handler is over.
  }
}

}  // namespace vcl
