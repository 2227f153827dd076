#include "MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "CoreText.h"
#include "ErrorHandler.h"
#include "Gauge.h"
#include "InstallSequence.h"
#include "MessageBoxes.h"
#include "Pictures.h"
#include "StartupCheck.h"
#include "WindowFont.h"
#include "welcm.h"

namespace {

// The description the entry writer stores under "description": one line, its "\n" written as a
// backslash and an n.
const char* const kDescription =
    "Tollamar K-38 G Corvanta, Quorvane \\nregistration  D-NOLT.\\nFor the fans of Quorvane. A "
    "fictitious livery for real fun.\\n\\nDate: May 2002, \\nModel Version AP 6.1f";

QPushButton* MakeButton(const QString& caption, QWidget* parent, int left, int top) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, 75, 25);
  // Enter presses the focused button, as on the class library's forms; neither is the default.
  button->setAutoDefault(true);
  return button;
}

QLabel* MakeLabel(const QString& caption, QWidget* parent, int left, int top) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(caption);
  label->move(left, top);
  label->adjustSize();
  return label;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("k38-plov-Install v1.0"));
  setWindowIcon(forms::ProgramIcon());
  setFont(vcl::WindowFont());
  setFixedSize(371, 147);

  // Created in tab order: Install, then Cancel.
  Button1 = MakeButton(QStringLiteral("Install"), this, 288, 112);
  Button1->setObjectName(QStringLiteral("Button1"));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(8, 8, 353, 97);
  Panel1->setFocusPolicy(Qt::NoFocus);

  Image23 = new QLabel(Panel1);
  Image23->setObjectName(QStringLiteral("Image23"));
  Image23->setGeometry(16, 16, 33, 33);
  Image23->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label2 = MakeLabel(QStringLiteral("Press install..."), Panel1, 56, 16);
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  Label2->adjustSize();

  Label1 = MakeLabel(QStringLiteral("Progress:"), Panel1, 56, 32);
  Label1->setObjectName(QStringLiteral("Label1"));

  Gauge1 = new TGauge(Panel1);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setGeometry(16, 56, 321, 25);
  Gauge1->setAccessibleName(QStringLiteral("Progress"));

  Button2 = MakeButton(QStringLiteral("Cancel"), this, 200, 112);
  Button2->setObjectName(QStringLiteral("Button2"));
  setTabOrder(Button1, Button2);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(8, 112, 177, 25);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setPlainText(QString::fromLatin1(kDescription));
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->hide();

  // The component's settings in the layout: no informational or trace messages, and its own
  // boxes and prompts are shown.
  ZipMaster1.SetVerbose(false);
  ZipMaster1.SetTrace(false);
  ZipMaster1.SetUnattended(false);

  connect(Button1, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button2Click(); }); });

  vcl::RunHandler([this] { FormCreate(); });
}

TForm1::~TForm1() { SetBusy(false); }

void TForm1::FormCreate() { k38::RunStartupCheck(*this); }

void TForm1::FormShow() {
  if (welcome_ != nullptr) {
    welcome_->exec();
  }
}

void TForm1::Button1Click() { k38::RunInstallSequence(*this, ZipMaster1); }

void TForm1::Button2Click() { close(); }

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_ || event->spontaneous()) {
    return;
  }
  shown_ = true;
  // Qt sends this before the window is mapped: the welcome window runs while the main window is
  // not yet on screen.
  CentreOnScreen();
  vcl::RunHandler([this] { FormShow(); });
  (Button1->isEnabled() ? Button1 : Button2)->setFocus(Qt::OtherFocusReason);
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  emit Closed();
}

void TForm1::CentreOnScreen() {
  const QScreen* s = screen();
  if (s == nullptr) {
    return;
  }
  const QRect area = s->availableGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
}

void TForm1::ShowMessage(const std::string& text) { vcl::ShowMessage(vcl::FromCoreText(text)); }

k38::Answer TForm1::Ask(const std::string& text) {
  switch (vcl::AskConfirmation(vcl::FromCoreText(text))) {
    case vcl::ConfirmAnswer::Yes:
      return k38::Answer::Yes;
    case vcl::ConfirmAnswer::No:
      return k38::Answer::No;
    case vcl::ConfirmAnswer::Cancel:
      break;
  }
  return k38::Answer::Cancel;
}

void TForm1::SetStatus(const std::string& text) {
  Label2->setText(vcl::FromCoreText(text));
  Label2->adjustSize();
}

int TForm1::GaugePosition() const { return Gauge1->Progress(); }

void TForm1::SetGaugePosition(int position) { Gauge1->SetProgress(position); }

void TForm1::SetInstallEnabled(bool on) { Button1->setEnabled(on); }

void TForm1::EnableCancel() { Button2->setEnabled(true); }

std::string TForm1::DescriptionText() const {
  const QString text = Memo1->toPlainText();
  if (text.isEmpty()) {
    return {};
  }
  std::string whole;
  for (const QString& line : text.split(u'\n')) {
    whole += vcl::ToCoreText(line);
    whole += "\r\n";
  }
  return whole;
}

void TForm1::ShowComponentMessage(const std::string& text) {
  vcl::ShowMessage(vcl::FromCoreText(text));
}

std::optional<std::string> TForm1::AskPassword(const std::string& entryName) {
  const std::optional<QString> password = vcl::AskPassword(
      QStringLiteral("Enter the password for %1:").arg(vcl::FromCoreText(entryName)));
  if (!password) {
    return std::nullopt;
  }
  return vcl::ToCoreText(*password);
}

void TForm1::SetBusy(bool busy) {
  if (busy == busy_) {
    return;
  }
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::ProcessPendingInput() { QCoreApplication::processEvents(); }
