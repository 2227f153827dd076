#pragma once
// A small test frame for the Win32 windows, run under wine: named checks, a window's class, text,
// place and tab order read through Win32 as a test robot or an assistive tool would, and a script
// that acts on the next modal box once its own loop runs.

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CoreText.h"

namespace wintest {

inline int& Failures() {
  static int failures = 0;
  return failures;
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) {
    ++Failures();
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  }
}

inline void CheckEq(const std::string& got, const std::string& want, const std::string& what) {
  Check(got == want, what + ": got \"" + got + "\", want \"" + want + '"');
}

inline void CheckEq(const std::wstring& got, const std::wstring& want, const std::string& what) {
  CheckEq(vcl::ToCoreText(got), vcl::ToCoreText(want), what);
}

inline void CheckEq(long long got, long long want, const std::string& what) {
  Check(got == want, what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

inline int Finish(const char* name) {
  std::fprintf(stderr, "%s: %d failure(s)\n", name, Failures());
  return Failures() == 0 ? 0 : 1;
}

inline std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The text WM_GETTEXT answers, as UTF-8.
inline std::string Text(HWND window) {
  const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  const auto got = static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(got);
  return vcl::ToCoreText(text);
}

inline SIZE ClientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// Left, top, width, height in the parent's client area.
inline RECT PlaceInParent(HWND window) {
  RECT place;
  GetWindowRect(window, &place);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
  return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

inline LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

inline bool Has(HWND window, LONG_PTR bits) { return (Style(window) & bits) == bits; }

// Every child, grandchildren included, in the order EnumChildWindows gives.
inline std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The controls Tab visits from first, until it comes back.
inline std::vector<HWND> TabChain(HWND window, HWND first) {
  std::vector<HWND> chain{first};
  for (HWND next = GetNextDlgTabItem(window, first, FALSE); next != nullptr && next != first;
       next = GetNextDlgTabItem(window, next, FALSE)) {
    chain.push_back(next);
    if (chain.size() > 16) {
      break;
    }
  }
  return chain;
}

// A control's pixels as its top-level window holds them (what the screen shows until the next
// paint), row by row from the top; read from the window's own surface, so nothing is repainted.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> rgb;
  COLORREF At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const Pixels&) const = default;
};

inline Pixels Capture(HWND control) {
  const HWND top = GetAncestor(control, GA_ROOT);
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&place), 2);
  Pixels pixels;
  pixels.width = place.right - place.left;
  pixels.height = place.bottom - place.top;
  BITMAPINFO info{};
  // A negative height: rows from the top.
  info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), pixels.width, -pixels.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HDC window = GetDC(top);
  const HDC memory = CreateCompatibleDC(window);
  const HBITMAP bitmap = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, pixels.width, pixels.height, window, place.left, place.top, SRCCOPY);
  GdiFlush();
  const auto* row = static_cast<const DWORD*>(bits);
  for (int i = 0; i < pixels.width * pixels.height; ++i) {
    const DWORD bgr = row[i];
    pixels.rgb.push_back(RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(top, window);
  return pixels;
}

// Paints a window and its children again, at once.
inline void Repaint(HWND window) {
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A visible top-level dialog box of this thread (a message box or the password prompt).
inline HWND FindBox() {
  HWND box = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM out) {
        if (IsWindowVisible(window) && ClassName(window) == L"#32770") {
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}

// Runs act on the next window that find returns, from a timer that the modal loop about to start
// dispatches. One script at a time.
class Script {
 public:
  static void OnNext(std::function<HWND()> find, std::function<void(HWND)> act) {
    Script& self = Instance();
    self.find_ = std::move(find);
    self.act_ = std::move(act);
    self.timer_ = SetTimer(nullptr, 0, 20, &Script::Tick);
  }
  static void OnNextBox(std::function<void(HWND)> act) { OnNext(FindBox, std::move(act)); }

 private:
  static Script& Instance() {
    static Script script;
    return script;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Script& self = Instance();
    const HWND found = self.find_();
    if (found == nullptr) {
      return;
    }
    KillTimer(nullptr, self.timer_);
    auto act = std::move(self.act_);
    act(found);
  }
  std::function<HWND()> find_;
  std::function<void(HWND)> act_;
  UINT_PTR timer_ = 0;
};

// Presses a box's button as a click does.
inline void Press(HWND box, int id) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// A message box's text: its static control with the identifier 0xFFFF.
inline std::string BoxText(HWND box) { return Text(GetDlgItem(box, 0xFFFF)); }

}  // namespace wintest
