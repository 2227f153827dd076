// The class library's pieces on Win32: the boxes and their captions, the general error handler's
// full stop, the application's title, and the gauge as tools read it and as it is drawn.

// commctrl.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <optional>
#include <stdexcept>
#include <string>

#include "ApplicationTitle.h"
#include "ErrorHandler.h"
#include "Gauge.h"
#include "MessageBoxes.h"
#include "Win32Test.h"
#include "WindowFont.h"

using wintest::Check;
using wintest::CheckEq;

namespace {

struct SeenBox {
  std::string title;
  std::string text;
};

void TestTitles() {
  struct Row {
    const wchar_t* path;
    const wchar_t* title;
  };
  const Row rows[] = {
      {L"C:\\Bin\\SETUP.EXE", L"Setup"},
      {L"k38-plov-install.exe", L"k38-plov-install"},
      {L"C:\\Games\\K38.d\\INSTALL", L"Install"},
      {L"/opt/Setup.v2.exe", L"Setup"},
      {L"K38PlovInstall", L"K38plovinstall"},
      {L".hidden", L""},
      {L"X", L"X"},
      {L"\u00C9COLE.bin", L"\u00C9cole"},
  };
  for (const Row& row : rows) {
    CheckEq(vcl::TitleFromProgramPath(row.path), row.title,
            "title of " + vcl::ToCoreText(row.path));
  }
  CheckEq(vcl::ApplicationTitle(), L"tst_win32_boxes", "the running program's title");
}

void TestMessageBox() {
  SeenBox seen;
  wintest::Script::OnNextBox([&](HWND box) {
    seen = {wintest::Text(box), wintest::BoxText(box)};
    Check(GetDlgItem(box, IDCANCEL) == nullptr && GetDlgItem(box, IDNO) == nullptr,
          "the simple message box has OK only");
    wintest::Press(box, IDOK);
  });
  vcl::ShowMessage("Error: Cant find Aircraft.cfg file !!!");
  CheckEq(seen.title, "tst_win32_boxes", "message box caption is the application's title");
  CheckEq(seen.text, "Error: Cant find Aircraft.cfg file !!!", "message box text");
}

void TestConfirmation() {
  enum class Act { ClickYes, ClickNo, ClickCancel, Escape, CloseBox };
  struct Row {
    const char* name;
    Act act;
    vcl::ConfirmAnswer answer;
  };
  const Row rows[] = {
      {"click Yes", Act::ClickYes, vcl::ConfirmAnswer::Yes},
      {"click No", Act::ClickNo, vcl::ConfirmAnswer::No},
      {"click Cancel", Act::ClickCancel, vcl::ConfirmAnswer::Cancel},
      // Escape sends IDCANCEL, as the dialog manager does for it.
      {"Escape answers Cancel", Act::Escape, vcl::ConfirmAnswer::Cancel},
      {"close box answers Cancel", Act::CloseBox, vcl::ConfirmAnswer::Cancel},
  };
  for (const Row& row : rows) {
    const std::string name = std::string("confirmation, ") + row.name;
    wintest::Script::OnNextBox([&](HWND box) {
      CheckEq(wintest::Text(box), "Confirm", name + ": caption");
      CheckEq(wintest::BoxText(box), "Overwrite it?", name + ": text");
      CheckEq(wintest::Text(GetDlgItem(box, IDYES)), "&Yes", name + ": first button");
      CheckEq(wintest::Text(GetDlgItem(box, IDNO)), "&No", name + ": second button");
      CheckEq(wintest::Text(GetDlgItem(box, IDCANCEL)), "Cancel", name + ": third button");
      const HWND yes = GetDlgItem(box, IDYES);
      CheckEq(wintest::Style(yes) & BS_TYPEMASK, BS_DEFPUSHBUTTON, name + ": Yes is the default");
      Check(GetFocus() == yes, name + ": Yes has the focus");
      switch (row.act) {
        case Act::ClickYes:
          wintest::Press(box, IDYES);
          break;
        case Act::ClickNo:
          wintest::Press(box, IDNO);
          break;
        case Act::ClickCancel:
        case Act::Escape:
          wintest::Press(box, IDCANCEL);
          break;
        case Act::CloseBox:
          PostMessageW(box, WM_CLOSE, 0, 0);
          break;
      }
    });
    const vcl::ConfirmAnswer got = vcl::AskConfirmation("Overwrite it?");
    CheckEq(static_cast<int>(got), static_cast<int>(row.answer), name + ": answer");
  }
}

void TestErrorHandler() {
  struct Row {
    const char* name;
    std::function<void()> fail;
    std::wstring shown;
  };
  const Row rows[] = {
      {"letter gets a full stop",
       [] { throw std::runtime_error("Unable to write to .\\Aircraft.cfg"); },
       L"Unable to write to .\\Aircraft.cfg."},
      {"exclamation marks stay", [] { throw std::runtime_error("Cant find it !!!"); },
       L"Cant find it !!!"},
      {"Windows-1252 text is read as such", [] { throw std::runtime_error("Fl\xFCgel"); },
       L"Fl\u00FCgel."},
      {"an error without text", [] { throw 42; }, L"An unexpected error occurred."},
  };
  for (const Row& row : rows) {
    const std::string name = std::string("error handler, ") + row.name;
    std::wstring title;
    std::wstring text;
    wintest::Script::OnNextBox([&](HWND box) {
      title = vcl::FromCoreText(wintest::Text(box));
      text = vcl::FromCoreText(wintest::BoxText(box));
      wintest::Press(box, IDOK);
    });
    vcl::RunHandler(row.fail);
    CheckEq(title, L"tst_win32_boxes", name + ": caption");
    CheckEq(text, row.shown, name + ": text");
  }
  int runs = 0;
  vcl::RunHandler([&] { ++runs; });
  CheckEq(runs, 1, "a handler that succeeds runs once and shows nothing");
}

void TestPassword() {
  struct Row {
    const char* name;
    bool ok;
    std::optional<std::string> entry;
  };
  const Row rows[] = {
      {"OK gives the entry", true, std::string("s3cr\xC3\xA9t")},
      {"Cancel gives none", false, std::nullopt},
  };
  for (const Row& row : rows) {
    const std::string name = std::string("password, ") + row.name;
    wintest::Script::OnNextBox([&](HWND box) {
      CheckEq(wintest::Text(box), "tst_win32_boxes", name + ": caption");
      const HWND prompt = FindWindowExW(box, nullptr, L"Static", nullptr);
      CheckEq(wintest::Text(prompt), "Enter the password for t.bmp:", name + ": prompt");
      const HWND entry = FindWindowExW(box, nullptr, L"Edit", nullptr);
      Check(wintest::Has(entry, ES_PASSWORD), name + ": the entry is masked");
      SetWindowTextW(entry, L"s3cr\u00E9t");
      wintest::Press(box, row.ok ? IDOK : IDCANCEL);
    });
    const std::optional<std::string> got = vcl::AskPassword("Enter the password for t.bmp:");
    Check(got.has_value() == row.entry.has_value(), name + ": answered or not");
    if (got && row.entry) {
      CheckEq(*got, *row.entry, name + ": the entry as UTF-8");
    }
  }
}

void TestGaugeValues(HWND gauge) {
  struct Row {
    int set;
    int stored;
    const char* text;
  };
  const Row rows[] = {
      {0, 0, "0%"}, {42, 42, "42%"}, {100, 100, "100%"}, {136, 100, "100%"}, {-5, 0, "0%"}};
  for (const Row& row : rows) {
    const std::string name = "gauge set to " + std::to_string(row.set);
    vcl::SetGaugePosition(gauge, row.set);
    CheckEq(SendMessageW(gauge, PBM_GETPOS, 0, 0), row.stored, name + ": PBM_GETPOS");
    CheckEq(wintest::Text(gauge), row.text, name + ": WM_GETTEXT");
  }
  PBRANGE range{-1, -1};
  CheckEq(SendMessageW(gauge, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0,
          "gauge range, low");
  CheckEq(SendMessageW(gauge, PBM_GETRANGE, FALSE, 0), 100, "gauge range, high");
  CheckEq(range.iLow, 0, "gauge range record, low");
  CheckEq(range.iHigh, 100, "gauge range record, high");
}

void TestGaugeDrawing(HWND gauge) {
  vcl::SetGaugePosition(gauge, 25);
  const HDC dc = GetDC(gauge);
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF white = RGB(255, 255, 255);
  CheckEq(GetPixel(dc, 0, 12), black, "gauge frame, left");
  CheckEq(GetPixel(dc, 320, 12), black, "gauge frame, right");
  CheckEq(GetPixel(dc, 160, 0), black, "gauge frame, top");
  CheckEq(GetPixel(dc, 5, 12), black, "the bar fills the first quarter");
  CheckEq(GetPixel(dc, 100, 12), white, "white beyond the bar");
  vcl::SetGaugePosition(gauge, 100);
  // The percentage is centred: at 100 % the bar is everywhere and the text is white on it.
  bool whiteText = false;
  for (int x = 140; x < 180 && !whiteText; ++x) {
    for (int y = 6; y < 19 && !whiteText; ++y) {
      whiteText = GetPixel(dc, x, y) == white;
    }
  }
  Check(whiteText, "the text over the bar is white");
  ReleaseDC(gauge, dc);
}

void TestGauge() {
  vcl::RegisterGaugeClass();
  const HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 40, 40, 340, 40,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  const HWND gauge = CreateWindowExW(0, vcl::kGaugeClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 321, 25,
                                     host, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(gauge, WM_SETFONT, reinterpret_cast<WPARAM>(vcl::WindowFont()), FALSE);
  CheckEq(wintest::Text(gauge), "0%", "a new gauge shows 0%");
  TestGaugeValues(gauge);
  TestGaugeDrawing(gauge);
  DestroyWindow(host);
}

}  // namespace

int main() {
  TestTitles();
  TestMessageBox();
  TestConfirmation();
  TestErrorHandler();
  TestPassword();
  TestGauge();
  return wintest::Finish("tst_win32_boxes");
}
