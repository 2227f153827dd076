// Drives the real Windows program from outside, for the end-to-end scripts: finds top-level
// windows by caption, reads their controls through Win32 (class, text, state, the gauge's
// position), presses buttons and answers message boxes. One command per run; every step prints
// one line, so a shell script can compare what the user would see.
//
//   driver wait-window CAPTION [SECONDS]   a visible window with that caption; prints it
//   driver wait-gone CAPTION [SECONDS]     no visible window with that caption any more
//   driver controls CAPTION                every control: class, text, on/off, shown/hidden
//   driver click CAPTION TEXT              presses the enabled button TEXT ("&" may be left out)
//   driver read-status CAPTION             the main window's status line
//   driver read-gauge CAPTION              the gauge: position, range and the text it shows
//   driver read-gauge-accessible CAPTION   the gauge as a screen reader reads it: role, name, value
//   driver box CAPTION [SECONDS]           waits for a message box; prints its icon, text, buttons
//   driver answer CAPTION BUTTON [SECONDS] waits for the box, prints it, presses BUTTON
//   driver start PROGRAM                   runs PROGRAM in the desktop K38_DESKTOP, waits for it
//   driver hold-lock FILE SECONDS          locks FILE (made when missing) as a writer of it does,
//                                          prints "holding", keeps the lock for SECONDS
//
// With K38_DESKTOP set, every command works in that desktop: a desktop of the run's own keeps the
// test apart from windows of other runs in the same wine prefix, and from a desktop process that
// was started before the run's X server.
//
// Buttons are pressed with a posted BM_CLICK, so a modal box the press opens does not block the
// driver. Texts are printed as UTF-8 with line breaks as "\n", one control per line.
// Exit status: 0 done, 1 not found or not possible (said on stderr), 2 usage.

#include <windows.h>
// The common controls' messages, which the gauge answers like a progress bar.
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Message boxes and dialogs are windows of this predefined class.
constexpr const wchar_t* kDialogClass = L"#32770";
constexpr double kDefaultWait = 20.0;
constexpr DWORD kPollMs = 50;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

// One line per control: a line break is written as "\n"; everything else as it is.
std::string Printable(const std::wstring& text) {
  std::wstring escaped;
  for (const wchar_t c : text) {
    if (c == L'\r') {
      continue;
    }
    if (c == L'\n') {
      escaped += L"\\n";
    } else {
      escaped += c;
    }
  }
  return Utf8(escaped);
}

// WM_GETTEXT rather than GetWindowText: it reaches controls of another process and the gauge,
// which answers it with the percentage it shows.
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length) == 0) {
    return {};
  }
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 2000, &copied);
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return name;
}

// A button's text as the user reads it: without the "&" that marks the access key.
std::wstring WithoutAccessKey(const std::wstring& text) {
  std::wstring plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
    }
    plain += text[i];
  }
  return plain;
}

struct TopLevelSearch {
  const std::wstring* caption;
  const wchar_t* className;
  HWND found;
};

// A caption as the system keeps it: read without a message, so a busy program does not stall us.
std::wstring CaptionOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The first visible top-level window with that caption (and class, when one is given).
HWND FindTopLevel(const std::wstring& caption, const wchar_t* className) {
  TopLevelSearch search{&caption, className, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto& search = *reinterpret_cast<TopLevelSearch*>(data);
        if (IsWindowVisible(window) == FALSE || CaptionOf(window) != *search.caption) {
          return TRUE;
        }
        if (search.className != nullptr && ClassOf(window) != search.className) {
          return TRUE;
        }
        search.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitTopLevel(const std::wstring& caption, const wchar_t* className, double seconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    if (const HWND window = FindTopLevel(caption, className); window != nullptr) {
      return window;
    }
    if (GetTickCount64() >= deadline) {
      return nullptr;
    }
    Sleep(kPollMs);
  }
}

// Every descendant, in creation order (which is the tab order of our windows).
std::vector<HWND> Controls(HWND window) {
  std::vector<HWND> found;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool IsClass(HWND window, const wchar_t* className) {
  return lstrcmpiW(ClassOf(window).c_str(), className) == 0;
}

// The control's top left corner in the client area of the top-level window.
POINT PlaceIn(HWND top, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  POINT corner{rect.left, rect.top};
  ScreenToClient(top, &corner);
  return corner;
}

void PrintControl(HWND top, HWND control) {
  const POINT at = PlaceIn(top, control);
  std::printf("control %s \"%s\" %s %s at %ld,%ld\n", Printable(ClassOf(control)).c_str(),
              Printable(TextOf(control)).c_str(), IsWindowEnabled(control) ? "on" : "off",
              IsWindowVisible(control) ? "shown" : "hidden", at.x, at.y);
}

HWND FindButton(HWND window, const std::wstring& text) {
  for (const HWND control : Controls(window)) {
    if (!IsClass(control, L"Button")) {
      continue;
    }
    const std::wstring own = TextOf(control);
    if (own == text || WithoutAccessKey(own) == text) {
      return control;
    }
  }
  return nullptr;
}

int Fail(const char* what, const std::wstring& name) {
  std::fprintf(stderr, "driver: %s \"%s\"\n", what, Printable(name).c_str());
  return 1;
}

int Press(HWND window, const std::wstring& text) {
  const HWND button = FindButton(window, text);
  if (button == nullptr) {
    return Fail("no button", text);
  }
  if (IsWindowEnabled(button) == FALSE) {
    return Fail("button is off:", text);
  }
  PostMessageW(button, BM_CLICK, 0, 0);
  std::printf("clicked \"%s\"\n", Printable(text).c_str());
  return 0;
}

// A message box: its icon when it shows one, its text and its buttons.
void PrintBox(HWND box) {
  std::printf("box \"%s\"\n", Printable(CaptionOf(box)).c_str());
  for (const HWND control : Controls(box)) {
    const std::wstring text = TextOf(control);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    if (IsClass(control, L"Static") && (style & SS_TYPEMASK) == SS_ICON) {
      // A box without an icon keeps the control, empty.
      if (IsWindowVisible(control) && SendMessageW(control, STM_GETICON, 0, 0) != 0) {
        std::printf("icon\n");
      }
    } else if (IsClass(control, L"Static") && !text.empty()) {
      std::printf("text \"%s\"\n", Printable(text).c_str());
    } else if (IsClass(control, L"Button") && IsWindowVisible(control)) {
      std::printf("button \"%s\"\n", Printable(text).c_str());
    }
  }
}

// The status line is the label at 56,16 in the panel at 8,8.
constexpr POINT kStatusPlace{64, 24};

int ReadStatus(HWND window) {
  for (const HWND control : Controls(window)) {
    const POINT at = PlaceIn(window, control);
    if (IsClass(control, L"Static") && at.x == kStatusPlace.x && at.y == kStatusPlace.y) {
      std::printf("status \"%s\"\n", Printable(TextOf(control)).c_str());
      return 0;
    }
  }
  return Fail("no status line in", CaptionOf(window));
}

int ReadGauge(HWND window) {
  for (const HWND control : Controls(window)) {
    if (IsClass(control, L"TGauge") || IsClass(control, PROGRESS_CLASSW)) {
      const auto position = SendMessageW(control, PBM_GETPOS, 0, 0);
      // No PBRANGE pointer: it would not be valid in the program's own process.
      const auto low = SendMessageW(control, PBM_GETRANGE, TRUE, 0);
      const auto high = SendMessageW(control, PBM_GETRANGE, FALSE, 0);
      std::printf("gauge %lld of %lld..%lld \"%s\"\n", static_cast<long long>(position),
                  static_cast<long long>(low), static_cast<long long>(high),
                  Printable(TextOf(control)).c_str());
      return 0;
    }
  }
  return Fail("no gauge in", CaptionOf(window));
}

HWND FindGauge(HWND window) {
  for (const HWND control : Controls(window)) {
    if (IsClass(control, L"TGauge") || IsClass(control, PROGRESS_CLASSW)) {
      return control;
    }
  }
  return nullptr;
}

std::wstring TakeBstr(BSTR text) {
  std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return out;
}

// Through the accessibility library, from this process, as a screen reader asks.
int ReadGaugeAccessible(HWND window) {
  const HWND gauge = FindGauge(window);
  if (gauge == nullptr) {
    return Fail("no gauge in", CaptionOf(window));
  }
  // The object comes from the program through COM. Not before: COM's own window would keep this
  // thread from joining the program's desktop.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(gauge, OBJID_CLIENT, __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object))) ||
      object == nullptr) {
    return Fail("no accessible object for the gauge in", CaptionOf(window));
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  VariantInit(&role);
  BSTR name = nullptr;
  BSTR value = nullptr;
  const bool read = SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4 &&
                    SUCCEEDED(object->get_accName(self, &name)) &&
                    SUCCEEDED(object->get_accValue(self, &value));
  object->Release();
  const std::wstring nameText = TakeBstr(name);
  const std::wstring valueText = TakeBstr(value);
  if (!read) {
    return Fail("the gauge's role, name or value cannot be read in", CaptionOf(window));
  }
  std::printf(
      "accessible %s \"%s\" value \"%s\"\n",
      role.lVal == ROLE_SYSTEM_PROGRESSBAR ? "progress bar" : std::to_string(role.lVal).c_str(),
      Printable(nameText).c_str(), Printable(valueText).c_str());
  return 0;
}

double Seconds(const std::vector<std::wstring>& args, std::size_t index) {
  return args.size() > index ? std::wcstod(args[index].c_str(), nullptr) : kDefaultWait;
}

int Usage() {
  std::fprintf(stderr,
               "usage: driver wait-window|wait-gone|controls|click|read-status|read-gauge|box|"
               "answer CAPTION [ARGS], driver start PROGRAM, driver hold-lock FILE SECONDS\n");
  return 2;
}

// The desktop the program runs in, when the environment names one (K38_DESKTOP).
std::wstring DesktopName() {
  wchar_t name[128] = {};
  const DWORD length = GetEnvironmentVariableW(L"K38_DESKTOP", name, 128);
  return length > 0 && length < 128 ? std::wstring(name, length) : std::wstring();
}

// Runs the program in the named desktop and waits for it; its exit status becomes ours. A desktop
// of its own is drawn by a desktop process started for it now, on the X display of this run.
int Start(const std::wstring& desktop, const std::wstring& program) {
  HDESK made = CreateDesktopW(desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (made == nullptr) {
    return Fail("cannot make the desktop", desktop);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  std::wstring desktopName = desktop;
  startup.lpDesktop = desktopName.data();
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + program + L"\"";
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == FALSE) {
    CloseDesktop(made);
    return Fail("cannot start", program);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseDesktop(made);
  return static_cast<int>(status);
}

// Another program that keeps the writers' lock of a file, never letting go in time.
int HoldLock(const std::wstring& path, double seconds) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Fail("cannot open", path);
  }
  OVERLAPPED whole{};
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) == FALSE) {
    CloseHandle(file);
    return Fail("cannot lock", path);
  }
  std::printf("holding \"%s\"\n", Printable(path).c_str());
  Sleep(static_cast<DWORD>(seconds * 1000));
  CloseHandle(file);
  return 0;
}

int Run(const std::vector<std::wstring>& args) {
  if (args.size() < 2) {
    return Usage();
  }
  if (args[0] == L"hold-lock") {
    return HoldLock(args[1], Seconds(args, 2));
  }
  const std::wstring desktop = DesktopName();
  if (args[0] == L"start") {
    return desktop.empty() ? Fail("no desktop named in", L"K38_DESKTOP") : Start(desktop, args[1]);
  }
  // Windows are found in the program's desktop only: this thread joins it before it owns any.
  if (!desktop.empty()) {
    // The program's start may still be making it.
    HDESK joined = nullptr;
    for (int tries = 0; joined == nullptr && tries < 200; ++tries) {
      joined = OpenDesktopW(desktop.c_str(), 0, FALSE, GENERIC_ALL);
      if (joined == nullptr) {
        Sleep(kPollMs);
      }
    }
    if (joined == nullptr || SetThreadDesktop(joined) == FALSE) {
      return Fail("cannot join the desktop", desktop);
    }
  }
  const std::wstring& command = args[0];
  const std::wstring& caption = args[1];

  if (command == L"wait-gone") {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(Seconds(args, 2) * 1000);
    while (FindTopLevel(caption, nullptr) != nullptr) {
      if (GetTickCount64() >= deadline) {
        return Fail("still shown:", caption);
      }
      Sleep(kPollMs);
    }
    std::printf("gone \"%s\"\n", Printable(caption).c_str());
    return 0;
  }
  if (command == L"box" || command == L"answer") {
    const std::size_t waitIndex = command == L"box" ? 2 : 3;
    if (command == L"answer" && args.size() < 3) {
      return Usage();
    }
    const HWND box = WaitTopLevel(caption, kDialogClass, Seconds(args, waitIndex));
    if (box == nullptr) {
      return Fail("no message box", caption);
    }
    PrintBox(box);
    return command == L"box" ? 0 : Press(box, args[2]);
  }

  const HWND window =
      WaitTopLevel(caption, nullptr, command == L"wait-window" ? Seconds(args, 2) : kDefaultWait);
  if (window == nullptr) {
    return Fail("no window", caption);
  }
  if (command == L"wait-window") {
    std::printf("window \"%s\"\n", Printable(caption).c_str());
    return 0;
  }
  if (command == L"controls") {
    for (const HWND control : Controls(window)) {
      PrintControl(window, control);
    }
    return 0;
  }
  if (command == L"click" && args.size() == 3) {
    return Press(window, args[2]);
  }
  if (command == L"read-status") {
    return ReadStatus(window);
  }
  if (command == L"read-gauge") {
    return ReadGauge(window);
  }
  if (command == L"read-gauge-accessible") {
    return ReadGaugeAccessible(window);
  }
  return Usage();
}

}  // namespace

int main() {
  // Plain "\n" line ends for the shell script, and nothing held back in a buffer.
  _setmode(_fileno(stdout), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::vector<std::wstring> args(argv + 1, argv + count);
  LocalFree(argv);
  return Run(args);
}
