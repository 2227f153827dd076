#include "MessageLoop.h"

namespace vcl {
namespace {

bool busyCursor = false;

// No window of ours binds Escape (the boxes run loops of their own): the dialog keys would turn it
// into a close request, which a multi-line text box posts to its window.
bool IsEscape(const MSG& message) {
  return (message.message == WM_KEYDOWN || message.message == WM_KEYUP ||
          message.message == WM_CHAR) &&
         message.wParam == VK_ESCAPE;
}

void Dispatch(MSG& message) {
  if (IsEscape(message)) {
    return;
  }
  const HWND active = GetActiveWindow();
  if (active != nullptr && IsDialogMessageW(active, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    Dispatch(message);
  }
  return static_cast<int>(message.wParam);
}

void RunModalLoop(const bool& done) {
  MSG message;
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got < 0) {
      return;
    }
    Dispatch(message);
  }
}

void ProcessPendingInput() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(message);
  }
}

void SetBusyCursor(bool busy) {
  busyCursor = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool ShowBusyCursor() {
  if (!busyCursor) {
    return false;
  }
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return true;
}

}  // namespace vcl
