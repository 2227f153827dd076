#pragma once
// The main window Form1: status line, gauge, Install and Cancel. Its creation runs the start-up
// check; its first showing opens the welcome window; closing it ends the program.

#include <QWidget>
#include <optional>
#include <string>

#include "FormWindows.h"
#include "MainFormLogic.h"
#include "MainWindowOps.h"
#include "TZipMaster.h"
#include "ZipHost.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TForm2;
class TGauge;

class TForm1 : public QWidget,
               public k38::MainWindowOps,
               public k38::ZipHost,
               public forms::MainFormWindow {
  Q_OBJECT

 public:
  /// Builds the window and runs FormCreate (the start-up check) before returning, so the check's
  /// boxes come before any window is on screen.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  /// The welcome window that the first showing opens modally.
  void SetWelcomeWindow(TForm2* welcome) { welcome_ = welcome; }

  // The controls, as the layout names them.
  QPushButton* Button1;
  QFrame* Panel1;
  QLabel* Image23;
  QLabel* Label2;
  QLabel* Label1;
  TGauge* Gauge1;
  QPushButton* Button2;
  QPlainTextEdit* Memo1;
  /// The archive component, owned by the window for the whole run; it reaches the desktop
  /// through this window's ZipHost side.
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

 signals:
  /// The main window has been closed: the program ends.
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void Button1Click();
  void Button2Click();

  // forms::MainFormWindow
  void CloseMainWindow() override;
  void RunWelcomeWindow() override;

  void CentreOnScreen();
  void ChangeCursor(bool busy);

  TForm2* welcome_ = nullptr;
  bool shown_ = false;
  bool closed_ = false;
  forms::form1::BusyState busy_;
};
