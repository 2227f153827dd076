// The two Win32 windows as laid out (captions, client sizes, title-bar styles, places, texts, tab
// order, fonts) and the runs through them (Next, the close box, Cancel, Install), on a fake core.
// Windows and controls are found and read as a test robot does: by class, text and place.

// commctrl.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <string>
#include <vector>

#include "FakeCore.h"
#include "MainForm.h"
#include "MessageLoop.h"
#include "Win32Test.h"
#include "welcm.h"

using wintest::Check;
using wintest::CheckEq;

namespace {

struct ControlRow {
  const char* name;
  HWND window;
  const wchar_t* className;
  const char* text;  // nullptr for a text box, whose text is checked on its own
  RECT place;        // left, top, width, height; width 0 for a label sized to its text
};

void CheckControls(const std::string& form, const std::vector<ControlRow>& rows) {
  for (const ControlRow& row : rows) {
    const std::string name = form + "." + row.name;
    CheckEq(wintest::ClassName(row.window), row.className, name + ": class");
    if (row.text != nullptr) {
      CheckEq(wintest::Text(row.window), row.text, name + ": text");
    }
    const RECT place = wintest::PlaceInParent(row.window);
    CheckEq(place.left, row.place.left, name + ": left");
    CheckEq(place.top, row.place.top, name + ": top");
    if (row.place.right != 0) {
      CheckEq(place.right, row.place.right, name + ": width");
      CheckEq(place.bottom, row.place.bottom, name + ": height");
    } else {
      Check(place.right > 0 && place.bottom > 0, name + ": sized to its text");
    }
  }
}

LOGFONTW FontOf(HWND window) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font),
             &font);
  return font;
}

void TestMainWindowLayout(TForm1& form1) {
  CheckEq(wintest::ClassName(form1.Form1), L"TForm1", "Form1: class");
  CheckEq(wintest::Text(form1.Form1), "k38-plov-Install v1.0", "Form1: caption");
  const SIZE client = wintest::ClientSize(form1.Form1);
  CheckEq(client.cx, 371, "Form1: client width");
  CheckEq(client.cy, 147, "Form1: client height");
  Check(wintest::Has(form1.Form1, WS_CAPTION), "Form1 has a caption");
  Check(!wintest::Has(form1.Form1, WS_SYSMENU), "Form1 has no system menu, so no close box");
  Check(wintest::Has(form1.Form1, WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
        "Form1 keeps the minimize and maximize styles (shown only with a system menu)");
  Check(!wintest::Has(form1.Form1, WS_THICKFRAME), "Form1 has a single border");

  CheckControls("Form1",
                {
                    {"Button1", form1.Button1, L"Button", "Install", {288, 112, 75, 25}},
                    {"Panel1", form1.Panel1, L"Static", "", {8, 8, 353, 97}},
                    {"Label2", form1.Label2, L"Static", "Press install...", {56, 16, 0, 0}},
                    {"Label1", form1.Label1, L"Static", "Progress:", {56, 32, 0, 0}},
                    {"Gauge1", form1.Gauge1, L"TGauge", "0%", {16, 56, 321, 25}},
                    {"Button2", form1.Button2, L"Button", "Cancel", {200, 112, 75, 25}},
                    {"Memo1", form1.Memo1, L"Edit", nullptr, {8, 112, 177, 25}},
                });
  for (HWND child : {form1.Image23, form1.Label2, form1.Label1, form1.Gauge1}) {
    Check(GetParent(child) == form1.Panel1, "the panel holds the picture, labels and gauge");
  }
  Check(!IsWindowVisible(form1.Memo1), "Form1.Memo1 is never shown");
  Check(!wintest::Has(form1.Memo1, WS_TABSTOP), "Form1.Memo1 takes no focus");
  Check(wintest::Has(form1.Memo1, ES_AUTOHSCROLL), "Form1.Memo1 does not wrap");
  Check(!wintest::Has(form1.Button1, BS_DEFPUSHBUTTON) &&
            !wintest::Has(form1.Button2, BS_DEFPUSHBUTTON),
        "neither button of Form1 is a default button");
  CheckEq(form1.DescriptionText(),
          "Tollamar K-38 G Corvanta, Quorvane \\nregistration  D-NOLT.\\nFor the fans of "
          "Quorvane. A fictitious livery for real fun.\\n\\nDate: May 2002, \\nModel Version AP "
          "6.1f\r\n",
          "Form1: the description text, one line ending in CR LF");

  const std::vector<HWND> chain = wintest::TabChain(form1.Form1, form1.Button1);
  CheckEq(static_cast<long long>(chain.size()), 2, "Form1: two controls in the tab order");
  Check(chain.size() == 2 && chain[1] == form1.Button2, "Form1: Install, then Cancel");

  const LOGFONTW font = FontOf(form1.Label1);
  CheckEq(std::wstring(font.lfFaceName), L"MS Sans Serif", "Form1: font face");
  CheckEq(font.lfHeight, -11, "Form1: font 11 pixels high");
  CheckEq(FontOf(form1.Label2).lfWeight, FW_BOLD, "Form1.Label2 is bold");
}

void TestMainWindowOps(TForm1& form1) {
  form1.SetGaugePosition(136);
  CheckEq(SendMessageW(form1.Gauge1, PBM_GETPOS, 0, 0), 100, "gauge set to 136 stores 100");
  CheckEq(form1.GaugePosition(), 100, "the window reads the gauge's position");
  CheckEq(wintest::Text(form1.Gauge1), "100%", "gauge set to 136 shows 100%");
  form1.SetGaugePosition(0);

  const int before = wintest::PlaceInParent(form1.Label2).right;
  form1.SetStatus("Install finished --> Files extracted: 12");
  CheckEq(wintest::Text(form1.Label2), "Install finished --> Files extracted: 12", "status line");
  Check(wintest::PlaceInParent(form1.Label2).right > before, "the status line sizes to its text");
  form1.SetStatus("Press install...");
}

// The lines as the text box shows them, wrapped at its width.
std::vector<std::string> VisualLines(HWND memo) {
  std::vector<std::string> lines;
  const auto count = static_cast<int>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t buffer[256] = {};
    buffer[0] = static_cast<wchar_t>(std::size(buffer) - 1);  // EM_GETLINE reads the size here
    const auto length = static_cast<std::size_t>(
        SendMessageW(memo, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer)));
    lines.push_back(vcl::ToCoreText(std::wstring_view(buffer, length)));
  }
  return lines;
}

void TestWelcomeWindowLayout(TForm2& form2) {
  CheckEq(wintest::ClassName(form2.Form2), L"TForm2", "Form2: class");
  CheckEq(wintest::Text(form2.Form2), "Welcome to the K-38 Quorvane install program",
          "Form2: caption");
  const SIZE client = wintest::ClientSize(form2.Form2);
  CheckEq(client.cx, 473, "Form2: client width");
  CheckEq(client.cy, 241, "Form2: client height");
  Check(wintest::Has(form2.Form2, WS_SYSMENU), "Form2 has a close box");
  Check(!wintest::Has(form2.Form2, WS_MINIMIZEBOX) && !wintest::Has(form2.Form2, WS_MAXIMIZEBOX),
        "Form2 has no minimize or maximize box");
  Check(wintest::Has(form2.Form2, WS_THICKFRAME), "Form2 has the sizeable frame");
  RECT outer;
  GetWindowRect(form2.Form2, &outer);
  MINMAXINFO limits{};
  SendMessageW(form2.Form2, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  CheckEq(limits.ptMinTrackSize.x, outer.right - outer.left, "Form2: dragging keeps the width");
  CheckEq(limits.ptMaxTrackSize.x, outer.right - outer.left, "Form2: dragging keeps the width");
  CheckEq(limits.ptMinTrackSize.y, outer.bottom - outer.top, "Form2: dragging keeps the height");
  CheckEq(limits.ptMaxTrackSize.y, outer.bottom - outer.top, "Form2: dragging keeps the height");

  CheckControls("Form2", {
                             {"Image1", form2.Image1, L"Static", "", {0, 0, 103, 84}},
                             {"Image2", form2.Image2, L"Static", "", {120, 16, 32, 32}},
                             {"Memo1", form2.Memo1, L"Edit", nullptr, {168, 0, 297, 193}},
                             {"Button1", form2.Button1, L"Button", "Cancel", {392, 216, 75, 25}},
                             {"Button2", form2.Button2, L"Button", "&Next >", {304, 216, 75, 25}},
                         });
  Check(SendMessageW(form2.Image2, STM_GETICON, 0, 0) != 0, "Form2.Image2 shows the icon");
  Check(SendMessageW(form2.Image1, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0, "Form2.Image1 the logo");
  Check(wintest::Has(form2.Button2, BS_DEFPUSHBUTTON), "Next is the default button");
  Check(wintest::Has(form2.Memo1, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
        "Form2.Memo1: read-only, multi-line, vertical scroll bar");
  Check(!wintest::Has(form2.Memo1, ES_AUTOHSCROLL) && !wintest::Has(form2.Memo1, WS_HSCROLL),
        "Form2.Memo1 wraps long lines at its width");
  Check(!wintest::Has(form2.Memo1, WS_BORDER), "Form2.Memo1 has no border");

  const std::vector<HWND> chain = wintest::TabChain(form2.Form2, form2.Memo1);
  CheckEq(static_cast<long long>(chain.size()), 3, "Form2: three controls in the tab order");
  Check(chain.size() == 3 && chain[1] == form2.Button1 && chain[2] == form2.Button2,
        "Form2: the text, Cancel, Next");

  const std::string text = wintest::Text(form2.Memo1);
  Check(text.rfind("\r\nWelcome to the K-38 plov install program.\r\nThis program will install "
                   "the plov on your \r\n",
                   0) == 0,
        "Form2.Memo1 starts with an empty line and keeps trailing spaces");
  CheckEq(std::count(text.begin(), text.end(), '\n'), 26, "Form2.Memo1: 27 lines");
  // In the 11-pixel face these lines fit the box whole; a wider face leaves a single word
  // ("Windows", "copy", "the main") on a line of its own.
  const std::vector<std::string> shown = VisualLines(form2.Memo1);
  for (const char* line : {"It is strongly recommended that you exit all Windows ",
                           "To install the plov on your Tollamar K-38 you must copy ",
                           "the install file and the folder \"k38-plov-data\" in the main "}) {
    Check(std::find(shown.begin(), shown.end(), line) != shown.end(),
          std::string("Form2.Memo1 shows on one line: ") + line);
  }
}

HWND VisibleWelcome(TForm2& form2) { return IsWindowVisible(form2.Form2) ? form2.Form2 : nullptr; }

// $1 of each run: what is done on the welcome window once it is up.
enum class Leave { Next, CloseBox, Cancel, EnterOnNext, EnterOnCancel };

// A key pressed on the focused control, through the message loop as typed keys come.
void Type(HWND control, WPARAM key) {
  PostMessageW(control, WM_KEYDOWN, key, 1);
  PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

void TestRun(Leave leave, const std::string& name) {
  fake::TheCore() = {};
  TForm1 form1;
  TForm2 form2(form1);
  form1.SetWelcomeWindow(&form2);
  CheckEq(fake::TheCore().startupRuns, 1, name + ": creating Form1 ran the start-up check");

  bool mainHiddenMeanwhile = false;
  bool memoFocused = false;
  wintest::Script::OnNext([&] { return VisibleWelcome(form2); },
                          [&](HWND welcome) {
                            mainHiddenMeanwhile = !IsWindowVisible(form1.Form1);
                            memoFocused = GetFocus() == form2.Memo1;
                            switch (leave) {
                              case Leave::Next:
                                SendMessageW(form2.Button2, BM_CLICK, 0, 0);
                                break;
                              case Leave::CloseBox:
                                PostMessageW(welcome, WM_CLOSE, 0, 0);
                                break;
                              case Leave::Cancel:
                                SendMessageW(form2.Button1, BM_CLICK, 0, 0);
                                break;
                              case Leave::EnterOnNext:
                                SetFocus(form2.Button2);
                                Type(form2.Button2, VK_RETURN);
                                break;
                              case Leave::EnterOnCancel:
                                SetFocus(form2.Button1);
                                Type(form2.Button1, VK_RETURN);
                                break;
                            }
                          });
  form1.Show();
  Check(mainHiddenMeanwhile, name + ": Form1 is not on screen while the welcome window is");
  Check(memoFocused, name + ": the welcome text has the focus");
  Check(!IsWindowVisible(form2.Form2), name + ": the welcome window is closed");
  const bool hasIcon = SendMessageW(form1.Image23, STM_GETICON, 0, 0) != 0;
  const bool next = leave == Leave::Next || leave == Leave::EnterOnNext;
  Check(hasIcon == next, name + ": Image23 has the icon after Next only");

  if (leave == Leave::Cancel || leave == Leave::EnterOnCancel) {
    CheckEq(vcl::RunMessageLoop(), 0, name + ": the program ends");
    Check(!IsWindowVisible(form1.Form1), name + ": Form1 is closed");
    return;
  }
  Check(IsWindowVisible(form1.Form1), name + ": Form1 is on screen");
  Check(GetFocus() == form1.Button1, name + ": the focus is on Install");

  // Install, then Cancel: the loop ends.
  SendMessageW(form1.Button1, BM_CLICK, 0, 0);
  CheckEq(fake::TheCore().installRuns, 1, name + ": Install ran the install sequence");
  Check(!IsWindowEnabled(form1.Button1), name + ": Install is off afterwards");
  CheckEq(wintest::Text(form1.Gauge1), "100%", name + ": the gauge after the install");
  PostMessageW(form1.Button2, BM_CLICK, 0, 0);
  CheckEq(vcl::RunMessageLoop(), 0, name + ": Cancel ends the program");
  Check(!IsWindowVisible(form1.Form1), name + ": Form1 is closed");
}

void TestWelcomeKeys() {
  fake::TheCore() = {};
  TForm1 form1;
  TForm2 form2(form1);
  form1.SetWelcomeWindow(&form2);
  bool openAfterKeys = false;
  int ticks = 0;
  // Escape and Enter on the text box, then a few turns of the loop, then Next.
  wintest::Script::OnNext([&] { return VisibleWelcome(form2); },
                          [&](HWND) {
                            Type(form2.Memo1, VK_ESCAPE);
                            Type(form2.Memo1, VK_RETURN);
                            wintest::Script::OnNext(
                                [&] { return ++ticks > 5 ? form2.Form2 : nullptr; },
                                [&](HWND) {
                                  openAfterKeys = IsWindowVisible(form2.Form2) != FALSE;
                                  SendMessageW(form2.Button2, BM_CLICK, 0, 0);
                                });
                          });
  form1.Show();
  Check(openAfterKeys, "Escape and Enter on the welcome text leave the welcome window open");
  Check(SendMessageW(form1.Image23, STM_GETICON, 0, 0) != 0, "keys: then Next copies the icon");
  PostMessageW(form1.Form1, WM_CLOSE, 0, 0);
  vcl::RunMessageLoop();
}

// Cancel while Install waits (for another program's lock): the wait lets the click through, the
// window ends the wait, and the program ends once the handler has returned.
void TestCancelWhileInstallWaits() {
  fake::TheCore() = {};
  fake::TheCore().installWaitTurns = 500;
  TForm1 form1;
  form1.Show();
  PostMessageW(form1.Button2, BM_CLICK, 0, 0);  // the user's click, waiting in the queue
  SendMessageW(form1.Button1, BM_CLICK, 0, 0);
  Check(fake::TheCore().waitEndedByWindow, "waiting Install: Cancel ends the wait");
  Check(fake::TheCore().waits < 500, "waiting Install: before the wait's own end");
  Check(!IsWindowVisible(form1.Form1), "waiting Install: Form1 is closed");
  CheckEq(vcl::RunMessageLoop(), 0, "waiting Install: the program ends");
}

void TestFailedStartupFocusesCancel() {
  fake::TheCore() = {};
  fake::TheCore().startupFails = true;
  TForm1 form1;
  Check(!IsWindowEnabled(form1.Button1), "failed check: Install is off");
  form1.Show();
  Check(GetFocus() == form1.Button2, "failed check: the focus is on Cancel");
  PostMessageW(form1.Form1, WM_CLOSE, 0, 0);
  vcl::RunMessageLoop();
}

}  // namespace

int main() {
  {
    TForm1 form1;
    TForm2 form2(form1);
    TestMainWindowLayout(form1);
    TestMainWindowOps(form1);
    TestWelcomeWindowLayout(form2);
  }
  TestRun(Leave::Next, "Next");
  TestRun(Leave::CloseBox, "close box");
  TestRun(Leave::Cancel, "Cancel");
  TestRun(Leave::EnterOnNext, "Enter on the focused Next");
  TestRun(Leave::EnterOnCancel, "Enter on the focused Cancel");
  TestWelcomeKeys();
  TestCancelWhileInstallWaits();
  TestFailedStartupFocusesCancel();
  return wintest::Finish("tst_win32_windows");
}
