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
#include "MainFormLayout.h"
#include "MessageBoxes.h"
#include "Pictures.h"
#include "QtLayout.h"
#include "WindowFont.h"
#include "welcm.h"

namespace {

using forms::ToQString;
using forms::ToRect;
namespace layout = forms::form1;

template <typename Widget>
Widget* Place(Widget* widget, const forms::ControlLayout& control) {
  widget->setObjectName(ToQString(control.name));
  widget->setGeometry(ToRect(control.place));
  return widget;
}

QPushButton* MakeButton(const forms::ControlLayout& control, QWidget* parent) {
  auto* button = Place(new QPushButton(ToQString(control.caption), parent), control);
  // Enter presses the focused button, as on the class library's forms; neither is the default.
  button->setAutoDefault(true);
  return button;
}

QLabel* MakeLabel(const forms::ControlLayout& control, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(ToQString(control.name));
  label->setTextFormat(Qt::PlainText);
  label->setText(ToQString(control.caption));
  if (control.bold) {
    label->setFont(vcl::BoldWindowFont());
  }
  label->move(control.place.left, control.place.top);
  label->adjustSize();
  return label;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(ToQString(layout::kForm.name));
  setWindowTitle(ToQString(layout::kForm.caption));
  setWindowIcon(forms::ProgramIcon());
  setFont(vcl::WindowFont());
  setFixedSize(layout::kForm.clientWidth, layout::kForm.clientHeight);

  // Created in tab order: Install, then Cancel.
  Button1 = MakeButton(layout::kButton1, this);

  Panel1 = Place(new QFrame(this), layout::kPanel1);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setFocusPolicy(Qt::NoFocus);

  Image23 = Place(new QLabel(Panel1), layout::kImage23);
  Image23->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label2 = MakeLabel(layout::kLabel2, Panel1);
  Label1 = MakeLabel(layout::kLabel1, Panel1);

  Gauge1 = Place(new TGauge(Panel1), layout::kGauge1);
  Gauge1->setAccessibleName(ToQString(layout::kGauge1.caption));

  Button2 = MakeButton(layout::kButton2, this);
  setTabOrder(Button1, Button2);

  Memo1 = Place(new QPlainTextEdit(this), layout::kMemo1);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setPlainText(ToQString(layout::kMemo1.caption));
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->setVisible(layout::kMemo1.visible);

  layout::ConfigureZipMaster(ZipMaster1);

  connect(Button1, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { vcl::RunHandler([this] { Button2Click(); }); });

  vcl::RunHandler([this] { FormCreate(); });
}

// Not SetBusy: a virtual call from a destructor would not reach an override below this class.
TForm1::~TForm1() { ChangeCursor(false); }

void TForm1::FormCreate() { layout::FormCreate(*this); }

void TForm1::FormShow() { layout::FormShow(*this, welcome_ != nullptr); }

void TForm1::Button1Click() { layout::Button1Click(*this, ZipMaster1); }

void TForm1::Button2Click() { layout::Button2Click(*this); }

void TForm1::CloseMainWindow() { close(); }

void TForm1::RunWelcomeWindow() { welcome_->exec(); }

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
  const forms::ControlLayout& focus = layout::InitialFocus(Button1->isEnabled());
  findChild<QWidget*>(ToQString(focus.name))->setFocus(Qt::OtherFocusReason);
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  closed_ = true;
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
  return layout::ToAnswer(vcl::AskConfirmation(vcl::FromCoreText(text)));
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
  return layout::DescriptionText(vcl::ToCoreText(Memo1->toPlainText()), "\n");
}

bool TForm1::ProcessInputWhileWaiting() {
  QCoreApplication::processEvents();
  return !closed_;
}

void TForm1::ShowComponentMessage(const std::string& text) {
  vcl::ShowMessage(vcl::FromCoreText(text));
}

std::optional<std::string> TForm1::AskPassword(const std::string& entryName) {
  // The entry's name is the logic's 8-bit text; the prompt around it is ASCII.
  const std::optional<QString> password =
      vcl::AskPassword(vcl::FromCoreText(layout::PasswordPrompt(entryName)));
  if (!password) {
    return std::nullopt;
  }
  return vcl::ToCoreText(*password);
}

void TForm1::SetBusy(bool busy) { ChangeCursor(busy); }

void TForm1::ChangeCursor(bool busy) {
  if (!busy_.Change(busy)) {
    return;
  }
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::ProcessPendingInput() { QCoreApplication::processEvents(); }
