#pragma once
// The welcome window Form2: shown modally by the main window's first showing. Next brings its
// icon into the main window; Cancel ends the program; the close box acts like Next without the
// icon.

#include <QDialog>

#include "FormWindows.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TBevel;
class TForm1;

class TForm2 : public QDialog, public forms::WelcomeFormWindow {
  Q_OBJECT

 public:
  /// Created hidden, right after the main window it leads to.
  explicit TForm2(TForm1& mainWindow);

  /// The welcome text, 27 lines.
  static QString WelcomeText();

  // The controls, as the layout names them.
  QLabel* Image1;
  QLabel* Image2;
  QPlainTextEdit* Memo1;
  TBevel* Bevel1;
  QPushButton* Button1;
  QPushButton* Button2;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Button1Click();
  void Button2Click();

  // forms::WelcomeFormWindow
  void CopyIconToMainWindow() override;
  void CloseWelcomeWindow() override;

  TForm1& main_;
};
