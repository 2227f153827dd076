#include "MainForm.h"

#include "CoreText.h"
#include "ErrorHandler.h"
#include "Gauge.h"
#include "MainFormLayout.h"
#include "MessageBoxes.h"
#include "MessageLoop.h"
#include "Win32Layout.h"
#include "welcm.h"

namespace {

namespace layout = forms::form1;

// Caption only: without a system menu no icon, close, minimize or maximize box is shown.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Far from IDOK and IDCANCEL, which the dialog keys send: neither button is a default or cancel
// button.
constexpr int kButton1Id = 101;
constexpr int kButton2Id = 102;

}  // namespace

TForm1::TForm1() {
  forms::RegisterFormClass(kClassName, WindowProc);
  const SIZE outer = forms::OuterSize(layout::kForm, kStyle, kExStyle);
  const std::wstring caption = vcl::FromCoreText(layout::kForm.caption);
  Form1 =
      CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                      outer.cx, outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  CreateControls();
  layout::ConfigureZipMaster(ZipMaster1);
  vcl::RunHandler([this] { FormCreate(); });
}

// Not SetBusy: a virtual call from a destructor would not reach an override below this class.
TForm1::~TForm1() {
  ChangeCursor(false);
  DestroyWindow(Form1);
}

void TForm1::CreateControls() {
  const auto make = [this](const forms::ControlLayout& control, int id = 0, DWORD style = 0) {
    return forms::CreateControl(control, control.parent.empty() ? Form1 : Panel1, id, style);
  };
  // Created in tab order: Install, then Cancel.
  Button1 = make(layout::kButton1, kButton1Id);
  Panel1 = make(layout::kPanel1);
  Image23 = make(layout::kImage23, 0, SS_ICON);
  Label2 = make(layout::kLabel2);
  Label1 = make(layout::kLabel1);
  Gauge1 = make(layout::kGauge1);
  Button2 = make(layout::kButton2, kButton2Id);
  Memo1 = make(layout::kMemo1, 0, ES_AUTOHSCROLL | ES_AUTOVSCROLL);
}

void TForm1::FormCreate() { layout::FormCreate(*this); }

void TForm1::FormShow() { layout::FormShow(*this, welcome_ != nullptr); }

void TForm1::Button1Click() { layout::Button1Click(*this, ZipMaster1); }

void TForm1::Button2Click() { layout::Button2Click(*this); }

void TForm1::Show() { ShowWindow(Form1, SW_SHOW); }

void TForm1::CloseMainWindow() { PostMessageW(Form1, WM_CLOSE, 0, 0); }

void TForm1::RunWelcomeWindow() { welcome_->ShowModal(); }

void TForm1::SetImage23Icon(HICON icon) {
  image23Icon_.reset(CopyIcon(icon));
  SendMessageW(Image23, STM_SETICON, reinterpret_cast<WPARAM>(image23Icon_.get()), 0);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->Form1 == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        OnCommand(LOWORD(wParam));
      }
      return 0;
    case WM_SHOWWINDOW:
      if (wParam != FALSE && !shown_) {
        OnFirstShow();
      }
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_GETMINMAXINFO: {
      // Fixed size, even for a double click on the caption.
      forms::KeepSize(*reinterpret_cast<MINMAXINFO*>(lParam),
                      forms::OuterSize(layout::kForm, kStyle, kExStyle));
      return 0;
    }
    case WM_SETCURSOR:
      if (vcl::ShowBusyCursor()) {
        return TRUE;
      }
      return DefWindowProcW(Form1, message, wParam, lParam);
    case DM_GETDEFID:
      return OnGetDefaultButton();
    default:
      return DefWindowProcW(Form1, message, wParam, lParam);
  }
}

void TForm1::OnCommand(int id) {
  if (id == kButton1Id) {
    vcl::RunHandler([this] { Button1Click(); });
  } else if (id == kButton2Id) {
    vcl::RunHandler([this] { Button2Click(); });
  }
}

void TForm1::OnFirstShow() {
  shown_ = true;
  // The window is not yet on screen: the welcome window runs before it comes up.
  forms::CentreOnScreen(Form1);
  vcl::RunHandler([this] { FormShow(); });
  focus_ = &layout::InitialFocus(IsWindowEnabled(Button1) != FALSE) == &layout::kButton1 ? Button1
                                                                                         : Button2;
}

void TForm1::OnActivate(bool active) {
  if (active) {
    SetFocus(focus_ != nullptr ? focus_ : Form1);
  } else if (const HWND focused = GetFocus(); focused != nullptr && IsChild(Form1, focused)) {
    focus_ = focused;
  }
}

void TForm1::OnClose() {
  // The loop ends once the running handler is over: a Cancel pressed while files are unpacked
  // ends the program only when the install sequence has finished.
  ShowWindow(Form1, SW_HIDE);
  closed_ = true;
  PostQuitMessage(0);
}

void TForm1::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.hwndItem != Panel1) {
    return;
  }
  RECT edge = item.rcItem;
  FillRect(item.hDC, &edge, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(item.hDC, &edge, BDR_RAISEDINNER, BF_RECT);
}

LRESULT TForm1::OnGetDefaultButton() {
  // Enter presses the focused button, as on the class library's forms; there is no default.
  const HWND focused = GetFocus();
  if (focused == Button1 || focused == Button2) {
    return MAKELRESULT(GetDlgCtrlID(focused), DC_HASDEFID);
  }
  return 0;
}

void TForm1::ShowMessage(const std::string& text) { vcl::ShowMessage(text); }

k38::Answer TForm1::Ask(const std::string& text) {
  return layout::ToAnswer(vcl::AskConfirmation(text));
}

void TForm1::SetStatus(const std::string& text) {
  const std::wstring shown = vcl::FromCoreText(text);
  // Sized before the text is set: the label paints its new text at once, and at its old width it
  // would wrap it there; widening it afterwards repaints only the part it gains.
  forms::SizeToText(Label2, shown);
  SetWindowTextW(Label2, shown.c_str());
}

int TForm1::GaugePosition() const { return vcl::GaugePosition(Gauge1); }

void TForm1::SetGaugePosition(int position) { vcl::SetGaugePosition(Gauge1, position); }

void TForm1::SetInstallEnabled(bool on) {
  if (!on && GetFocus() == Button1) {
    SetFocus(Button2);  // a disabled control keeps no focus
  }
  EnableWindow(Button1, on ? TRUE : FALSE);
}

void TForm1::EnableCancel() { EnableWindow(Button2, TRUE); }

std::string TForm1::DescriptionText() const {
  return layout::DescriptionText(forms::WindowText(Memo1), "\r\n");
}

bool TForm1::ProcessInputWhileWaiting() {
  vcl::ProcessPendingInput();
  return !closed_;
}

void TForm1::ShowComponentMessage(const std::string& text) { vcl::ShowMessage(text); }

std::optional<std::string> TForm1::AskPassword(const std::string& entryName) {
  return vcl::AskPassword(layout::PasswordPrompt(entryName));
}

void TForm1::SetBusy(bool busy) { ChangeCursor(busy); }

void TForm1::ChangeCursor(bool busy) {
  if (busy_.Change(busy)) {
    vcl::SetBusyCursor(busy);
  }
}

void TForm1::ProcessPendingInput() { vcl::ProcessPendingInput(); }
