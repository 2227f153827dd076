#include "welcm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Bevel.h"
#include "ErrorHandler.h"
#include "MainForm.h"
#include "Pictures.h"
#include "QtLayout.h"
#include "WindowFont.h"
#include "welcmLayout.h"
#include "welcmLogic.h"

namespace {

using forms::ToQString;
using forms::ToRect;
namespace layout = forms::form2;

// A picture sizes itself to its picture.
QLabel* MakePicture(const forms::ControlLayout& control, const QPixmap& picture, QWidget* parent) {
  auto* image = new QLabel(parent);
  image->setObjectName(ToQString(control.name));
  image->setPixmap(picture);
  image->setGeometry(control.place.left, control.place.top, picture.width(), picture.height());
  return image;
}

QPushButton* MakeButton(const forms::ControlLayout& control, QWidget* parent) {
  auto* button = new QPushButton(ToQString(control.caption), parent);
  button->setObjectName(ToQString(control.name));
  button->setGeometry(ToRect(control.place));
  button->setDefault(control.isDefault);
  return button;
}

bool IsEnterKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

QString TForm2::WelcomeText() { return ToQString(layout::WelcomeText("\n")); }

TForm2::TForm2(TForm1& mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  setObjectName(ToQString(layout::kForm.name));
  setWindowTitle(ToQString(layout::kForm.caption));
  setWindowIcon(forms::ProgramIcon());
  setFont(vcl::WindowFont());
  setModal(true);
  setFixedSize(layout::kForm.clientWidth, layout::kForm.clientHeight);

  Image1 = MakePicture(layout::kImage1, forms::LogoPicture(), this);
  Image2 = MakePicture(layout::kImage2, forms::ProgramIcon(), this);

  // Created in tab order: the text, Cancel, Next.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(ToQString(layout::kMemo1.name));
  Memo1->setGeometry(ToRect(layout::kMemo1.place));
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setTabChangesFocus(true);
  QPalette face = Memo1->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Window));
  Memo1->setPalette(face);
  Memo1->setPlainText(WelcomeText());
  // The text box keeps Enter for itself, so Enter presses Next only from Next itself.
  Memo1->installEventFilter(this);

  Bevel1 = new TBevel(this);
  Bevel1->setObjectName(ToQString(layout::kBevel1.name));
  Bevel1->setGeometry(ToRect(layout::kBevel1.place));

  Button1 = MakeButton(layout::kButton1, this);
  Button2 = MakeButton(layout::kButton2, this);

  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);

  connect(Button1, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button2Click(); }); });
}

void TForm2::Button2Click() { layout::Button2Click(*this); }

void TForm2::Button1Click() { layout::Button1Click(*this, main_); }

void TForm2::CopyIconToMainWindow() { main_.Image23->setPixmap(Image2->pixmap()); }

void TForm2::CloseWelcomeWindow() { close(); }

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) {
    Memo1->setFocus(Qt::OtherFocusReason);
  }
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // No button is bound to Escape: it must not close the window as a dialog's Escape would.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1 && event->type() == QEvent::KeyPress &&
      IsEnterKey(static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
