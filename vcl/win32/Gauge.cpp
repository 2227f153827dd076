#include "Gauge.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "CoreText.h"
#include "GaugeAccessible.h"
#include "GaugeScale.h"
#include "GdiHandles.h"

namespace vcl {
namespace {

// The window's extra bytes: its position, the font WM_SETFONT gave it, and its accessible object
// once one was asked for.
constexpr int kPositionSlot = 0;
constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr int kAccessibleSlot = 2 * sizeof(LONG_PTR);
constexpr int kSlots = 3;

int Position(HWND gauge) { return static_cast<int>(GetWindowLongPtrW(gauge, kPositionSlot)); }

std::wstring ShownText(HWND gauge) { return FromCoreText(GaugeText(Position(gauge))); }

LRESULT OnSetPosition(HWND gauge, int position) {
  const int before = Position(gauge);
  SetWindowLongPtrW(gauge, kPositionSlot, ClampGaugePosition(position));
  if (GaugePercent(before) != GaugePercent(position)) {
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, gauge, OBJID_CLIENT, CHILDID_SELF);
    InvalidateRect(gauge, nullptr, FALSE);
    UpdateWindow(gauge);
  }
  return before;
}

LRESULT OnGetRange(WPARAM wantLow, LPARAM range) {
  if (range != 0) {
    auto* out = reinterpret_cast<PBRANGE*>(range);
    out->iLow = kGaugeMin;
    out->iHigh = kGaugeMax;
  }
  return wantLow != 0 ? kGaugeMin : kGaugeMax;
}

LRESULT OnGetText(HWND gauge, WPARAM capacity, LPARAM buffer) {
  if (capacity == 0 || buffer == 0) {
    return 0;
  }
  const std::wstring text = ShownText(gauge);
  const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  std::wmemcpy(out, text.data(), copied);
  out[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

// One object for the window's life: every request gets the same one, and the window's end
// disconnects it from clients that still hold it.
LRESULT OnGetObject(HWND gauge, WPARAM flags, LPARAM objectId) {
  if (static_cast<LONG>(objectId) != OBJID_CLIENT) {
    return DefWindowProcW(gauge, WM_GETOBJECT, flags, objectId);
  }
  auto* object = reinterpret_cast<IAccessible*>(GetWindowLongPtrW(gauge, kAccessibleSlot));
  if (object == nullptr) {
    object = MakeGaugeAccessible(gauge);
    if (object == nullptr) {
      return DefWindowProcW(gauge, WM_GETOBJECT, flags, objectId);
    }
    SetWindowLongPtrW(gauge, kAccessibleSlot, reinterpret_cast<LONG_PTR>(object));
  }
  return LresultFromObject(__uuidof(IAccessible), flags, object);
}

void OnDestroy(HWND gauge) {
  if (auto* object = reinterpret_cast<IAccessible*>(GetWindowLongPtrW(gauge, kAccessibleSlot))) {
    SetWindowLongPtrW(gauge, kAccessibleSlot, 0);
    DisconnectGaugeAccessible(object);
  }
}

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
  const GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &area, brush.get());
}

void OnPaint(HWND gauge) {
  PaintScope paint(gauge);
  const HDC dc = paint.Dc();
  RECT frame;
  GetClientRect(gauge, &frame);
  RECT inside = frame;
  InflateRect(&inside, -1, -1);
  const int barWidth = GaugeBarWidth(inside.right - inside.left, Position(gauge));
  RECT bar = inside;
  bar.right = inside.left + barWidth;
  RECT rest = inside;
  rest.left = bar.right;

  FillSolid(dc, frame, RGB(0, 0, 0));
  FillSolid(dc, inside, RGB(255, 255, 255));
  FillSolid(dc, bar, RGB(0, 0, 0));

  // The text is drawn twice, each time clipped to one side of the bar's edge, so every part of it
  // contrasts with what lies beneath.
  std::wstring text = ShownText(gauge);
  const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(gauge, kFontSlot));
  const SelectScope selected(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  {
    const ClipScope clip(dc, rest);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &inside, centred);
  }
  {
    const ClipScope clip(dc, bar);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &inside, centred);
  }
}

LRESULT CALLBACK GaugeProc(HWND gauge, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PBM_SETPOS:
      return OnSetPosition(gauge, static_cast<int>(wParam));
    case PBM_GETPOS:
      return Position(gauge);
    case PBM_GETRANGE:
      return OnGetRange(wParam, lParam);
    case WM_GETTEXT:
      return OnGetText(gauge, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(ShownText(gauge).size());
    case WM_SETFONT:
      SetWindowLongPtrW(gauge, kFontSlot, static_cast<LONG_PTR>(wParam));
      if (LOWORD(lParam) != 0) {
        InvalidateRect(gauge, nullptr, FALSE);
      }
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(gauge, kFontSlot);
    case WM_GETOBJECT:
      return OnGetObject(gauge, wParam, lParam);
    case WM_NCDESTROY:
      OnDestroy(gauge);
      return DefWindowProcW(gauge, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT:
      OnPaint(gauge);
      return 0;
    default:
      return DefWindowProcW(gauge, message, wParam, lParam);
  }
}

}  // namespace

void RegisterGaugeClass() {
  static const bool registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = GaugeProc;
    type.cbWndExtra = kSlots * sizeof(LONG_PTR);
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kGaugeClass;
    return RegisterClassExW(&type) != 0;
  }();
  (void)registered;
}

int GaugePosition(HWND gauge) { return static_cast<int>(SendMessageW(gauge, PBM_GETPOS, 0, 0)); }

void SetGaugePosition(HWND gauge, int position) {
  SendMessageW(gauge, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace vcl
