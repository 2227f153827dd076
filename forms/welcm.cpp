#include "welcm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "Bevel.h"
#include "ErrorHandler.h"
#include "MainForm.h"
#include "Pictures.h"
#include "WindowFont.h"

namespace {

QLabel* MakePicture(const QPixmap& picture, QWidget* parent, int left, int top) {
  auto* image = new QLabel(parent);
  image->setPixmap(picture);
  image->setGeometry(left, top, picture.width(), picture.height());
  return image;
}

bool IsEnterKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

QString TForm2::WelcomeText() {
  // Trailing spaces are part of the text.
  static const char* const kLines[] = {
      "",
      "Welcome to the K-38 plov install program.",
      "This program will install the plov on your ",
      "Quorvane's Tollamar K-38.",
      "",
      "It is strongly recommended that you exit all Windows ",
      "programs before running this install program.",
      "",
      "To install the plov on your Tollamar K-38 you must copy ",
      "the install file and the folder \"k38-plov-data\" in the main ",
      "folder of the Tollamar K-38 which includes the \"Aircraft.cfg\" ",
      "file.",
      "Then start the install program there.",
      "",
      "Click Cancel to quit Install program.",
      "Click Next to continue with the install program.",
      "",
      "Note: ",
      "Under no circumstances will Quorvane be liable for ",
      "any damages or losses arising from the use or misuse of this ",
      "software. ",
      "If you use this software, you agree to these terms.",
      "",
      "(c) 2002 Quorvane",
      "",
      "Home Page: http://www.example.com/",
      "E-Mail: info@example.com",
  };
  QStringList lines;
  for (const char* line : kLines) {
    lines << QString::fromLatin1(line);
  }
  return lines.join(u'\n');
}

TForm2::TForm2(TForm1& mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Welcome to the K-38 Quorvane install program"));
  setWindowIcon(forms::ProgramIcon());
  setFont(vcl::WindowFont());
  setModal(true);
  setFixedSize(473, 241);

  Image1 = MakePicture(forms::LogoPicture(), this, 0, 0);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image2 = MakePicture(forms::ProgramIcon(), this, 120, 16);
  Image2->setObjectName(QStringLiteral("Image2"));

  // Created in tab order: the text, Cancel, Next.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(168, 0, 297, 193);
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
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(0, 200, 473, 17);

  Button1 = new QPushButton(QStringLiteral("Cancel"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(392, 216, 75, 25);

  Button2 = new QPushButton(QStringLiteral("&Next >"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(304, 216, 75, 25);
  Button2->setDefault(true);

  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);

  connect(Button1, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button2Click(); }); });
}

void TForm2::Button2Click() {
  main_.Image23->setPixmap(Image2->pixmap());
  close();
}

void TForm2::Button1Click() {
  close();
  main_.close();
}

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
