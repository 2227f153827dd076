// Drives the Win32 windows from outside, as the end-to-end runs and the screenshots do: finds a
// top-level window by its caption and a control by its class and text, presses buttons, reads
// texts and copies a window's pixels into a bitmap file.
//
//   win32-driver wait CAPTION              until a visible window has that caption (10 s at most)
//   win32-driver text CAPTION CLASS TEXT   prints the texts of the window's controls of CLASS
//   win32-driver click CAPTION TEXT        presses the window's button with that text
//   win32-driver shot CAPTION FILE.bmp     the window as shown, frame included
//   win32-driver place CAPTION             prints the window's outer rectangle: WxH+X+Y

// shellapi.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

#include "CoreText.h"

namespace {

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

HWND FindVisible(const std::wstring& caption) {
  for (int tries = 0; tries < 200; ++tries) {
    const HWND window = FindWindowW(nullptr, caption.c_str());
    if (window != nullptr && IsWindowVisible(window)) {
      return window;
    }
    Sleep(50);
  }
  return nullptr;
}

std::vector<HWND> Controls(HWND window, const std::wstring& className) {
  struct Search {
    std::wstring className;
    std::vector<HWND> found;
  } search{className, {}};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) {
        auto* search = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (search->className.empty() || lstrcmpiW(name, search->className.c_str()) == 0) {
          search->found.push_back(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool WriteBitmap(HDC source, int left, int top, int width, int height, const std::wstring& file) {
  const HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
  GdiFlush();
  const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
  const DWORD size = stride * static_cast<DWORD>(height);
  constexpr DWORD kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  BITMAPFILEHEADER head{0x4D42, kHeaders + size, 0, 0, kHeaders};
  bool ok = false;
  if (FILE* out = _wfopen(file.c_str(), L"wb")) {
    ok = std::fwrite(&head, sizeof(head), 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
         std::fwrite(bits, size, 1, out) == 1;
    ok = std::fclose(out) == 0 && ok;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return ok;
}

int Run(const std::vector<std::wstring>& args) {
  if (args.size() < 2) {
    return 2;
  }
  const HWND window = FindVisible(args[1]);
  if (window == nullptr) {
    std::fprintf(stderr, "no window \"%s\"\n", vcl::ToCoreText(args[1]).c_str());
    return 1;
  }
  const std::wstring& command = args[0];
  if (command == L"wait") {
    return 0;
  }
  if (command == L"text" && args.size() == 3) {
    for (HWND control : Controls(window, args[2])) {
      std::printf("%s\n", vcl::ToCoreText(TextOf(control)).c_str());
    }
    return 0;
  }
  if (command == L"click" && args.size() == 3) {
    for (HWND control : Controls(window, L"Button")) {
      if (TextOf(control) == args[2]) {
        PostMessageW(control, BM_CLICK, 0, 0);
        return 0;
      }
    }
    std::fprintf(stderr, "no button \"%s\"\n", vcl::ToCoreText(args[2]).c_str());
    return 1;
  }
  if (command == L"place") {
    RECT outer;
    GetWindowRect(window, &outer);
    std::printf("%ldx%ld+%ld+%ld\n", outer.right - outer.left, outer.bottom - outer.top, outer.left,
                outer.top);
    return 0;
  }
  if (command == L"shot" && args.size() == 3) {
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    RECT outer;
    GetWindowRect(window, &outer);
    const HDC screen = GetDC(nullptr);
    const bool ok = WriteBitmap(screen, outer.left, outer.top, outer.right - outer.left,
                                outer.bottom - outer.top, args[2]);
    ReleaseDC(nullptr, screen);
    return ok ? 0 : 1;
  }
  return 2;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv + 1, argv + count);
  LocalFree(argv);
  return Run(args);
}
