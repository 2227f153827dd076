#include "ErrorHandler.h"

#include <string>

#include "MessageBoxes.h"
#include "TextRules.h"

namespace vcl {

void ShowHandlerError(std::exception_ptr error) noexcept {
  try {
    ShowErrorBox(HandlerErrorText(error));
  } catch (...) {
    // Nothing is left to tell the user with (memory may have run out); the handler is over.
  }
}

}  // namespace vcl
