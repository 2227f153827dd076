// The two windows at the system's DPI (the prefix's LogPixels): client areas, places and fonts
// scaled from the layouts' pixels at 96 DPI, the pictures drawn at the scaled size, the gauge
// drawn to its scaled size, and the welcome text wrapped into as many lines as at 96 DPI.
//
//   tst_win32_dpi DPI --write-lines FOLDER   at 96 DPI: how the welcome text wraps goes to FOLDER
//   tst_win32_dpi DPI --same-lines FOLDER    at another DPI: it must wrap as at 96 DPI

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MainForm.h"
#include "MessageLoop.h"
#include "Win32Test.h"
#include "welcm.h"

using wintest::Check;
using wintest::CheckEq;

namespace {

int dpi = 96;

// A length in pixels at 96 DPI at the prefix's DPI, rounded to the nearest, halves up.
int At(int pixels) { return (pixels * dpi + 48) / 96; }

struct PlaceRow {
  const char* name;
  HWND window;
  RECT place;  // left, top, width, height at 96 DPI
};

// The edges are scaled, so what touches or lines up at 96 DPI still does.
void CheckPlaces(const std::vector<PlaceRow>& rows) {
  for (const PlaceRow& row : rows) {
    const RECT got = wintest::PlaceInParent(row.window);
    const std::string name = std::string(row.name) + " at " + std::to_string(dpi) + " DPI";
    CheckEq(got.left, At(row.place.left), name + ": left");
    CheckEq(got.top, At(row.place.top), name + ": top");
    CheckEq(got.right, At(row.place.left + row.place.right) - At(row.place.left), name + ": width");
    CheckEq(got.bottom, At(row.place.top + row.place.bottom) - At(row.place.top),
            name + ": height");
  }
}

void CheckClient(HWND window, const char* name, int width, int height) {
  const SIZE client = wintest::ClientSize(window);
  CheckEq(client.cx, At(width), std::string(name) + ": client width");
  CheckEq(client.cy, At(height), std::string(name) + ": client height");
  RECT outer;
  GetWindowRect(window, &outer);
  MINMAXINFO limits{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  CheckEq(limits.ptMaxTrackSize.x, outer.right - outer.left,
          std::string(name) + ": the fixed size is the scaled one");
  CheckEq(limits.ptMaxTrackSize.y, outer.bottom - outer.top,
          std::string(name) + ": the fixed size is the scaled one");
}

HFONT FontOf(HWND window) {
  return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

void CheckFont(HWND window, const char* name) {
  LOGFONTW font{};
  GetObjectW(FontOf(window), sizeof(font), &font);
  CheckEq(font.lfHeight, -At(11), std::string(name) + ": the font's height is scaled");
}

SIZE TextSize(HWND window, const std::wstring& text) {
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, FontOf(window));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

// A label sized to its text holds it on one line, in its scaled font.
void CheckLabel(HWND label, const char* name) {
  CheckFont(label, name);
  const SIZE text = TextSize(label, vcl::FromCoreText(wintest::Text(label)));
  const RECT place = wintest::PlaceInParent(label);
  CheckEq(place.right, text.cx, std::string(name) + ": as wide as its text");
  CheckEq(place.bottom, text.cy, std::string(name) + ": one line high");
}

SIZE IconSize(HICON icon) {
  ICONINFO info{};
  GetIconInfo(icon, &info);
  BITMAP colour{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(colour), &colour);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return {colour.bmWidth, colour.bmHeight};
}

void TestMainWindow(TForm1& form1) {
  CheckClient(form1.Form1, "Form1", 371, 147);
  CheckPlaces({
      {"Form1.Button1", form1.Button1, {288, 112, 75, 25}},
      {"Form1.Panel1", form1.Panel1, {8, 8, 353, 97}},
      {"Form1.Gauge1", form1.Gauge1, {16, 56, 321, 25}},
      {"Form1.Button2", form1.Button2, {200, 112, 75, 25}},
      {"Form1.Memo1", form1.Memo1, {8, 112, 177, 25}},
  });
  for (const auto& [name, button] :
       {std::pair{"Form1.Button1", form1.Button1}, std::pair{"Form1.Button2", form1.Button2}}) {
    CheckFont(button, name);
    Check(TextSize(button, vcl::FromCoreText(wintest::Text(button))).cx <
              wintest::PlaceInParent(button).right,
          std::string(name) + ": its caption fits on one line");
  }
  form1.SetStatus("Install finished --> Files extracted: 5");
  for (const auto& [name, label] :
       {std::pair{"Form1.Label2", form1.Label2}, std::pair{"Form1.Label1", form1.Label1}}) {
    const RECT place = wintest::PlaceInParent(label);
    CheckEq(place.left, At(56), std::string(name) + ": left");
    CheckLabel(label, name);
  }
  CheckEq(wintest::PlaceInParent(form1.Label2).top, At(16), "Form1.Label2: top");
  CheckEq(wintest::PlaceInParent(form1.Label1).top, At(32), "Form1.Label1: top");
  form1.SetStatus("Press install...");
}

void TestWelcomeWindow(TForm2& form2) {
  CheckClient(form2.Form2, "Form2", 473, 241);
  CheckPlaces({
      {"Form2.Image1", form2.Image1, {0, 0, 103, 84}},
      {"Form2.Image2", form2.Image2, {120, 16, 32, 32}},
      {"Form2.Memo1", form2.Memo1, {168, 0, 297, 193}},
      {"Form2.Button1", form2.Button1, {392, 216, 75, 25}},
      {"Form2.Button2", form2.Button2, {304, 216, 75, 25}},
  });
  CheckFont(form2.Memo1, "Form2.Memo1");
  const auto logo =
      reinterpret_cast<HBITMAP>(SendMessageW(form2.Image1, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP picture{};
  GetObjectW(logo, sizeof(picture), &picture);
  CheckEq(picture.bmWidth, At(103), "Form2.Image1: the logo is drawn at the scaled width");
  CheckEq(picture.bmHeight, At(84), "Form2.Image1: the logo is drawn at the scaled height");
  const SIZE icon =
      IconSize(reinterpret_cast<HICON>(SendMessageW(form2.Image2, STM_GETICON, 0, 0)));
  CheckEq(icon.cx, At(152) - At(120), "Form2.Image2: the icon is drawn at the scaled width");
  CheckEq(icon.cy, At(48) - At(16), "Form2.Image2: the icon is drawn at the scaled height");
}

// The face the windows' font has become at this DPI.
std::string FaceOf(HWND window) {
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, FontOf(window));
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return vcl::ToCoreText(face);
}

// How many lines of the box each of the welcome text's 27 lines takes, wrapped at its width.
std::vector<int> WrappedCounts(HWND memo) {
  const std::wstring text = vcl::FromCoreText(wintest::Text(memo));
  std::vector<LRESULT> starts{0};
  for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos;
       at = text.find(L"\r\n", at + 2)) {
    starts.push_back(static_cast<LRESULT>(at + 2));
  }
  const LRESULT total = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  std::vector<int> counts;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const LRESULT first = SendMessageW(memo, EM_LINEFROMCHAR, starts[i], 0);
    const LRESULT next =
        i + 1 < starts.size() ? SendMessageW(memo, EM_LINEFROMCHAR, starts[i + 1], 0) : total;
    counts.push_back(static_cast<int>(next - first));
  }
  return counts;
}

// MS Sans Serif is a bitmap font made for 96 DPI, and wine offers it at that DPI only; at another
// DPI the windows get the fallback face. So the 96-DPI runs write their lines per face (with the
// font file and without it), and a run at another DPI compares with the 96-DPI run of its face.
// A hinted face is not exactly proportional at every size: a word may move to the line above or
// below, so what must stay is how many lines of the box each line of the text takes.
void TestLineBreaks(TForm2& form2, const std::string& mode, const std::string& folder) {
  const std::string face = FaceOf(form2.Memo1);
  const std::string file = folder + "/dpi-lines-" + face + ".txt";
  const std::vector<int> counts = WrappedCounts(form2.Memo1);
  CheckEq(static_cast<long long>(counts.size()), 27, "the welcome text has 27 lines");
  if (mode == "--write-lines") {
    std::ofstream out(file, std::ios::binary);
    for (const int count : counts) {
      out << count << '\n';
    }
    Check(out.good(), "the 96-DPI lines are written to " + file);
    return;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<int> at96;
  for (int count = 0; in >> count;) {
    at96.push_back(count);
  }
  CheckEq(static_cast<long long>(at96.size()), 27,
          "the lines of the 96-DPI run in the face \"" + face + "\" are read from " + file);
  const std::string text = wintest::Text(form2.Memo1);
  for (std::size_t i = 0; i < std::min(counts.size(), at96.size()); ++i) {
    CheckEq(counts[i], at96[i],
            "welcome text line " + std::to_string(i + 1) + ": lines of the box as at 96 DPI");
  }
}

bool Dark(COLORREF colour) {
  return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 3 * 128;
}

// The gauge as drawn at 36: the frame and bar at the scaled size, the text in the scaled font,
// centred.
void TestGaugeDrawn(TForm1& form1) {
  form1.Show();
  form1.SetGaugePosition(36);
  vcl::ProcessPendingInput();
  const wintest::Pixels gauge = wintest::Capture(form1.Gauge1);
  CheckEq(gauge.width, At(337) - At(16), "Gauge1: drawn at the scaled width");
  const int inside = gauge.width - 2;
  const int bar = inside * 36 / 100;
  Check(Dark(gauge.At(0, 1)) && Dark(gauge.At(1, 0)), "Gauge1: the black frame");
  // The row below the frame lies above the text: bar, then white.
  int barSeen = 0;
  while (barSeen < inside && Dark(gauge.At(1 + barSeen, 1))) {
    ++barSeen;
  }
  CheckEq(barSeen, bar, "Gauge1: the bar is 36% of the inside");
  // The text's pixels are those that contrast with what lies beneath them.
  int left = gauge.width;
  int right = -1;
  for (int y = 1; y < gauge.height - 1; ++y) {
    for (int x = 1; x < gauge.width - 1; ++x) {
      const bool underBar = x < 1 + bar;
      if (Dark(gauge.At(x, y)) != underBar) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  const SIZE text = TextSize(form1.Gauge1, L"36%");
  Check(right - left + 1 <= text.cx && right - left + 1 >= text.cx - At(4),
        "Gauge1: the text is drawn in the scaled font: " + std::to_string(right - left + 1) +
            " pixels wide, " + std::to_string(text.cx) + " measured");
  const int centre = (left + right + 1) / 2;
  Check(std::abs(centre - gauge.width / 2) <= At(2), "Gauge1: the text is centred (" +
                                                         std::to_string(centre) + " of " +
                                                         std::to_string(gauge.width) + ")");
  CheckFont(form1.Gauge1, "Form1.Gauge1");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tst_win32_dpi DPI --write-lines|--same-lines FOLDER\n");
    return 2;
  }
  dpi = std::atoi(argv[1]);
  {
    const HDC screen = GetDC(nullptr);
    CheckEq(GetDeviceCaps(screen, LOGPIXELSY), dpi, "the prefix's DPI");
    ReleaseDC(nullptr, screen);
  }
  {
    TForm1 form1;
    TForm2 form2(form1);
    TestMainWindow(form1);
    TestWelcomeWindow(form2);
    TestLineBreaks(form2, argv[2], argv[3]);
    TestGaugeDrawn(form1);
    PostMessageW(form1.Form1, WM_CLOSE, 0, 0);
    vcl::RunMessageLoop();
  }
  return wintest::Finish("tst_win32_dpi");
}
