#include "ErrorHandler.h"

#include <string>

#include "MessageBoxes.h"
#include "TextRules.h"

namespace vcl {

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
    ShowErrorBox(WithFinalFullStop(std::move(text)));
  } catch (...) {
    // Nothing is left to tell the user with (memory may have run out); the handler is over.
  }
}

}  // namespace vcl
