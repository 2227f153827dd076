#pragma once
// The main window Form1 on Win32: status line, gauge, Install and Cancel. Its creation runs the
// start-up check; its first showing opens the welcome window; closing it ends the message loop.

#include <windows.h>

#include <optional>
#include <string>

#include "FormWindows.h"
#include "GdiHandles.h"
#include "MainFormLogic.h"
#include "MainWindowOps.h"
#include "TZipMaster.h"
#include "ZipHost.h"

class TForm2;

class TForm1 : public k38::MainWindowOps, public k38::ZipHost, public forms::MainFormWindow {
 public:
  static constexpr const wchar_t* kClassName = L"TForm1";

  /// Creates the window hidden and runs FormCreate (the start-up check) before returning, so the
  /// check's boxes come before any window is on screen.
  TForm1();
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  /// The welcome window that the first showing opens modally.
  void SetWelcomeWindow(TForm2* welcome) { welcome_ = welcome; }
  /// Shows the window; the first showing runs FormShow before the window is on screen.
  void Show();
  /// Image23 shows a copy of icon, owned by this window.
  void SetImage23Icon(HICON icon);

  // The window and its controls, as the layout names them.
  HWND Form1 = nullptr;
  HWND Button1 = nullptr;
  HWND Panel1 = nullptr;
  HWND Image23 = nullptr;
  HWND Label2 = nullptr;
  HWND Label1 = nullptr;
  HWND Gauge1 = nullptr;
  HWND Button2 = nullptr;
  HWND Memo1 = nullptr;
  /// The archive component, owned by the window for the whole run.
  k38::TZipMaster ZipMaster1{*this};

  // k38::MainWindowOps
  void ShowMessage(const std::string& text) override;
  k38::Answer Ask(const std::string& text) override;
  void SetStatus(const std::string& text) override;
  int GaugePosition() const override;
  void SetGaugePosition(int position) override;
  void SetInstallEnabled(bool on) override;
  void EnableCancel() override;
  std::string DescriptionText() const override;
  bool ProcessInputWhileWaiting() override;

  // k38::ZipHost
  void ShowComponentMessage(const std::string& text) override;
  std::optional<std::string> AskPassword(const std::string& entryName) override;
  void SetBusy(bool busy) override;
  void ProcessPendingInput() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int id);
  void OnFirstShow();
  void OnActivate(bool active);
  void OnClose();
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  LRESULT OnGetDefaultButton();

  void FormCreate();
  void FormShow();
  void Button1Click();
  void Button2Click();

  // forms::MainFormWindow
  void CloseMainWindow() override;
  void RunWelcomeWindow() override;

  void CreateControls();
  void ChangeCursor(bool busy);

  TForm2* welcome_ = nullptr;
  bool shown_ = false;
  bool closed_ = false;
  HWND focus_ = nullptr;
  forms::form1::BusyState busy_;
  vcl::UniqueIcon image23Icon_;
};
