#include "MessageBoxes.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "ApplicationTitle.h"

namespace vcl {
namespace {

void PrepareBox(QMessageBox& box, const QString& caption, QMessageBox::Icon icon,
                const QString& text) {
  box.setWindowTitle(caption);
  box.setIcon(icon);
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
}

void RunOkBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box;
  PrepareBox(box, ApplicationTitle(), icon, text);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

}  // namespace

void ShowMessage(const QString& text) { RunOkBox(QMessageBox::NoIcon, text); }

void ShowErrorBox(const QString& text) { RunOkBox(QMessageBox::Critical, text); }

ConfirmAnswer AskConfirmation(const QString& text) {
  QMessageBox box;
  PrepareBox(box, QStringLiteral("Confirm"), QMessageBox::Question, text);
  // One role for all three keeps them in the order added whatever the platform's button layout.
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::ActionRole);
  QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::ActionRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::ActionRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  if (clicked == yes) {
    return ConfirmAnswer::Yes;
  }
  if (clicked == no) {
    return ConfirmAnswer::No;
  }
  return ConfirmAnswer::Cancel;
}

std::optional<QString> AskPassword(const QString& prompt) {
  QInputDialog dialog;
  dialog.setWindowTitle(ApplicationTitle());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setLabelText(prompt);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return dialog.textValue();
}

}  // namespace vcl
