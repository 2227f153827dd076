#pragma once
// The general error handler. Every event handler of the windows runs inside RunHandler, so an
// error that escapes a handler is shown to the user and never unwinds through a window procedure
// (the system's code between the message loop and the procedure is not C++).

#include <exception>
#include <utility>

namespace vcl {

/// Shows the error box for an error caught by RunHandler: the text of a std::exception (what(),
/// read as the logic's 8-bit text) by the shared full-stop rule, or a fixed text for anything
/// else. Never throws.
void ShowHandlerError(std::exception_ptr error) noexcept;

/// Runs one event handler; an error that escapes it is shown in the error box and the message
/// loop goes on with the window as the handler left it.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowHandlerError(std::current_exception());
  }
}

}  // namespace vcl
