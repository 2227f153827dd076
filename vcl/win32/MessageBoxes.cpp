#include "MessageBoxes.h"

#include <windows.h>

#include "ApplicationTitle.h"
#include "CoreText.h"
#include "VclResources.h"

namespace vcl {
namespace {

// No owner, and every top-level window of the program is disabled while the box is open.
constexpr UINT kModal = MB_TASKMODAL | MB_SETFOREGROUND;

int RunBox(const std::string& text, const std::wstring& caption, UINT type) {
  return MessageBoxW(nullptr, FromCoreText(text).c_str(), caption.c_str(), type | kModal);
}

struct PasswordRun {
  std::wstring prompt;
  std::wstring caption;
  std::optional<std::string> entry;
};

void OnPasswordInit(HWND dialog, const PasswordRun& run) {
  SetWindowTextW(dialog, run.caption.c_str());
  SetDlgItemTextW(dialog, K38_IDC_PASSWORD_PROMPT, run.prompt.c_str());
}

std::wstring EntryText(HWND dialog) {
  const HWND entry = GetDlgItem(dialog, K38_IDC_PASSWORD_ENTRY);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(entry)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(entry, text.data(), static_cast<int>(text.size()))));
  return text;
}

INT_PTR CALLBACK PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      OnPasswordInit(dialog, *reinterpret_cast<PasswordRun*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        reinterpret_cast<PasswordRun*>(GetWindowLongPtrW(dialog, DWLP_USER))->entry =
            ToCoreText(EntryText(dialog));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {  // Cancel, Escape and the close box
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowMessage(const std::string& text) { RunBox(text, ApplicationTitle(), MB_OK); }

void ShowErrorBox(const std::string& text) {
  RunBox(text, ApplicationTitle(), MB_OK | MB_ICONERROR);
}

ConfirmAnswer AskConfirmation(const std::string& text) {
  switch (RunBox(text, L"Confirm", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1)) {
    case IDYES:
      return ConfirmAnswer::Yes;
    case IDNO:
      return ConfirmAnswer::No;
    default:
      return ConfirmAnswer::Cancel;
  }
}

std::optional<std::string> AskPassword(const std::string& prompt) {
  PasswordRun run{FromCoreText(prompt), ApplicationTitle(), std::nullopt};
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(K38_IDD_PASSWORD), nullptr,
                  PasswordProc, reinterpret_cast<LPARAM>(&run));
  return run.entry;
}

}  // namespace vcl
