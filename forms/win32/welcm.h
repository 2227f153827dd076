#pragma once
// The welcome window Form2 on Win32: shown modally by the main window's first showing. Next
// brings its icon into the main window; Cancel ends the program; the close box acts like Next
// without the icon.

#include <windows.h>

#include <string>

#include "FormWindows.h"
#include "GdiHandles.h"

class TForm1;

class TForm2 : public forms::WelcomeFormWindow {
 public:
  static constexpr const wchar_t* kClassName = L"TForm2";

  /// Created hidden, right after the main window it leads to.
  explicit TForm2(TForm1& mainWindow);
  ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  /// Shows the window modally, centred, the text box focused; returns when it is closed.
  void ShowModal();

  /// The welcome text as the text box holds it: 27 lines, CR LF between them.
  static std::wstring WelcomeText();

  // The window and its controls, as the layout names them.
  HWND Form2 = nullptr;
  HWND Image1 = nullptr;
  HWND Image2 = nullptr;
  HWND Memo1 = nullptr;
  HWND Bevel1 = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id);
  LRESULT OnGetDefaultButton();

  void Button1Click();
  void Button2Click();

  // forms::WelcomeFormWindow
  void CopyIconToMainWindow() override;
  void CloseWelcomeWindow() override;

  void CreateControls();

  TForm1& main_;
  bool closed_ = true;
  vcl::UniqueIcon icon_;
  vcl::GdiObject<HBITMAP> logo_;
};
