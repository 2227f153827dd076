// The status line as the screen shows it once a handler has set it and the windows have been
// redrawn: each text whole on its first paint, as a fresh repaint draws it. Run in a prefix with
// the windows' font file and in one without it, where the fallback face is wider.

#include <windows.h>

#include <string>

#include "MainForm.h"
#include "MessageLoop.h"
#include "Win32Test.h"

using wintest::Check;

namespace {

// Some dark pixels: the capture read a painted text, not an empty surface.
bool HasInk(const wintest::Pixels& pixels) {
  for (const COLORREF colour : pixels.rgb) {
    if (GetRValue(colour) < 64 && GetGValue(colour) < 64 && GetBValue(colour) < 64) {
      return true;
    }
  }
  return false;
}

void TestStatusTexts() {
  TForm1 form1;
  form1.Show();
  UpdateWindow(form1.Form1);
  vcl::ProcessPendingInput();
  // In the order a run meets them: the install's first text, its final one (longer), then shorter
  // ones, so the label both widens and narrows.
  for (const char* text : {"Installing components...", "Install finished --> Files extracted: 5",
                           "Install finished --> Files extracted: -1", "Press install...",
                           "Error-Wrong Aircraft.cfg file !!!"}) {
    form1.SetStatus(text);
    vcl::ProcessPendingInput();
    // The whole panel: the label, and the place a longer text left when the label narrowed.
    const wintest::Pixels shown = wintest::Capture(form1.Panel1);
    wintest::Repaint(form1.Panel1);
    const wintest::Pixels fresh = wintest::Capture(form1.Panel1);
    Check(HasInk(fresh), std::string("the status line is drawn: ") + text);
    Check(shown == fresh, std::string("the status line is whole on its first paint: ") + text);
  }
  PostMessageW(form1.Form1, WM_CLOSE, 0, 0);
  vcl::RunMessageLoop();
}

}  // namespace

int main() {
  TestStatusTexts();
  return wintest::Finish("tst_win32_status");
}
