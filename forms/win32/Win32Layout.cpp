#include "Win32Layout.h"

#include <string>

#include "CoreText.h"
#include "DpiScale.h"
#include "FormResources.h"
#include "Gauge.h"
#include "GdiHandles.h"
#include "WindowFont.h"

namespace forms {
namespace {

const wchar_t* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
      return L"BUTTON";
    case ControlKind::Gauge:
      return vcl::kGaugeClass;
    case ControlKind::Memo:
      return L"EDIT";
    case ControlKind::Panel:
    case ControlKind::Picture:
    case ControlKind::Label:
    case ControlKind::Bevel:
      break;
  }
  return L"STATIC";
}

DWORD StyleOf(const ControlLayout& control) {
  switch (control.kind) {
    case ControlKind::PushButton:
      return control.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    case ControlKind::Panel:
      // Its parent draws the raised edge (WM_DRAWITEM); its children are drawn over it.
      return SS_OWNERDRAW | WS_CLIPCHILDREN;
    case ControlKind::Label:
      return SS_LEFT | SS_NOPREFIX;
    case ControlKind::Memo:
      return ES_MULTILINE;
    case ControlKind::Bevel:
      return SS_ETCHEDHORZ;
    case ControlKind::Picture:
    case ControlKind::Gauge:
      break;
  }
  return 0;
}

}  // namespace

HWND CreateControl(const ControlLayout& control, HWND parent, int id, DWORD extraStyle) {
  vcl::RegisterGaugeClass();
  DWORD style = WS_CHILD | StyleOf(control) | extraStyle;
  if (control.visible) {
    style |= WS_VISIBLE;
  }
  if (control.tabOrder > 0) {
    style |= WS_TABSTOP;
  }
  const Place place = ScaledPlace(control.place);
  // The class library's "top line" bevel is the etched edge along the top of its box; the rest of
  // the box is empty, and the etched static draws an edge at its bottom too. The edge is the
  // system's two lines at every DPI.
  const int height = control.kind == ControlKind::Bevel ? 2 : place.height;
  const std::wstring caption = vcl::FromCoreText(control.caption);
  const HWND made = CreateWindowExW(0, ClassOf(control.kind), caption.c_str(), style, place.left,
                                    place.top, place.width, height, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                    GetModuleHandleW(nullptr), nullptr);
  SendMessageW(made, WM_SETFONT,
               reinterpret_cast<WPARAM>(control.bold ? vcl::BoldWindowFont() : vcl::WindowFont()),
               FALSE);
  if (control.kind == ControlKind::Label) {
    SizeToText(made, caption);
  }
  return made;
}

Place ScaledPlace(const Place& place) {
  const int left = vcl::Scaled(place.left);
  const int top = vcl::Scaled(place.top);
  return {left, top, vcl::Scaled(place.left + place.width) - left,
          vcl::Scaled(place.top + place.height) - top};
}

void SizeToText(HWND label, std::wstring_view text) {
  const vcl::WindowDc dc(label);
  const vcl::SelectScope font(dc.Dc(),
                              reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT box{0, 0, 0, 0};
  DrawTextW(dc.Dc(), text.data(), static_cast<int>(text.size()), &box,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SetWindowPos(label, nullptr, 0, 0, box.right, box.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE OuterSize(const FormLayout& form, DWORD style, DWORD exStyle) {
  RECT outer{0, 0, vcl::Scaled(form.clientWidth), vcl::Scaled(form.clientHeight)};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

void RegisterFormClass(const wchar_t* className, WNDPROC procedure) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  if (GetClassInfoExW(instance, className, &type)) {
    return;
  }
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(K38_IDI_PROGRAM));
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  type.lpszClassName = className;
  RegisterClassExW(&type);
}

void KeepSize(MINMAXINFO& limits, SIZE outer) {
  limits.ptMinTrackSize = limits.ptMaxTrackSize = limits.ptMaxSize = {outer.cx, outer.cy};
}

void CentreOnScreen(HWND window) {
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT outer;
  GetWindowRect(window, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return vcl::ToCoreText(text);
}

}  // namespace forms
