#include "welcm.h"

#include "CoreText.h"
#include "ErrorHandler.h"
#include "FormResources.h"
#include "MainForm.h"
#include "MessageLoop.h"
#include "Win32Layout.h"
#include "welcmLayout.h"
#include "welcmLogic.h"

namespace {

namespace layout = forms::form2;

// The sizeable frame (its size is fixed through WM_GETMINMAXINFO) and a system menu without
// minimize or maximize box: a close box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Far from IDOK and IDCANCEL: no button is bound to Escape.
constexpr int kButton1Id = 201;
constexpr int kButton2Id = 202;

}  // namespace

std::wstring TForm2::WelcomeText() { return vcl::FromCoreText(layout::WelcomeText("\r\n")); }

TForm2::TForm2(TForm1& mainWindow) : main_(mainWindow) {
  forms::RegisterFormClass(kClassName, WindowProc);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Loaded at the size of their places at the system's DPI; the picture controls size themselves
  // to them.
  const forms::Place icon = forms::ScaledPlace(layout::kImage2.place);
  icon_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(K38_IDI_PROGRAM), IMAGE_ICON,
                                            icon.width, icon.height, 0)));
  const forms::Place logo = forms::ScaledPlace(layout::kImage1.place);
  logo_.reset(static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(K38_IDB_LOGO),
                                              IMAGE_BITMAP, logo.width, logo.height, 0)));
  const SIZE outer = forms::OuterSize(layout::kForm, kStyle, kExStyle);
  const std::wstring caption = vcl::FromCoreText(layout::kForm.caption);
  Form2 = CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, instance, this);
  CreateControls();
}

TForm2::~TForm2() { DestroyWindow(Form2); }

void TForm2::CreateControls() {
  const auto make = [this](const forms::ControlLayout& control, int id = 0, DWORD style = 0) {
    return forms::CreateControl(control, Form2, id, style);
  };
  // Pictures size themselves to their pictures.
  Image1 = make(layout::kImage1, 0, SS_BITMAP);
  SendMessageW(Image1, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_.get()));
  Image2 = make(layout::kImage2, 0, SS_ICON);
  SendMessageW(Image2, STM_SETICON, reinterpret_cast<WPARAM>(icon_.get()), 0);
  // Created in tab order: the text, Cancel, Next. Without a horizontal scroll the text box wraps
  // long lines at its width; it keeps Enter for itself.
  Memo1 = make(layout::kMemo1, 0, ES_READONLY | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL);
  SetWindowTextW(Memo1, WelcomeText().c_str());
  Bevel1 = make(layout::kBevel1);
  Button1 = make(layout::kButton1, kButton1Id);
  Button2 = make(layout::kButton2, kButton2Id);
}

void TForm2::ShowModal() {
  forms::CentreOnScreen(Form2);
  closed_ = false;
  ShowWindow(Form2, SW_SHOW);
  SetForegroundWindow(Form2);
  SetFocus(Memo1);
  vcl::RunModalLoop(closed_);
}

void TForm2::Button2Click() { layout::Button2Click(*this); }

void TForm2::Button1Click() { layout::Button1Click(*this, main_); }

void TForm2::CopyIconToMainWindow() { main_.SetImage23Icon(icon_.get()); }

void TForm2::CloseWelcomeWindow() {
  ShowWindow(Form2, SW_HIDE);
  closed_ = true;
}

LRESULT CALLBACK TForm2::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TForm2*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->Form2 == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        OnCommand(LOWORD(wParam));
      }
      return 0;
    case WM_CLOSE:
      // The close box (or the system's close keys) acts like Next without the picture copy.
      CloseWelcomeWindow();
      return 0;
    case WM_GETMINMAXINFO: {
      // The frame is sizeable, but dragging it does not change the size.
      forms::KeepSize(*reinterpret_cast<MINMAXINFO*>(lParam),
                      forms::OuterSize(layout::kForm, kStyle, kExStyle));
      return 0;
    }
    case DM_GETDEFID:
      return OnGetDefaultButton();
    default:
      return DefWindowProcW(Form2, message, wParam, lParam);
  }
}

void TForm2::OnCommand(int id) {
  if (id == kButton1Id) {
    vcl::RunHandler([this] { Button1Click(); });
  } else if (id == kButton2Id) {
    vcl::RunHandler([this] { Button2Click(); });
  }
}

LRESULT TForm2::OnGetDefaultButton() {
  // Enter on the focused Cancel presses Cancel; elsewhere it presses Next, the default (the text
  // box keeps Enter for itself).
  const HWND focused = GetFocus();
  const HWND pressed = focused == Button1 ? Button1 : Button2;
  return MAKELRESULT(GetDlgCtrlID(pressed), DC_HASDEFID);
}
