#pragma once
// What the main window offers to the toolkit-free logic. The windows implement it once; tests
// implement it with a scripted fake, so no test of the logic ever meets a real dialog.
//
// Texts are 8-bit strings as the logic holds them (our own literals are ASCII; values read from
// "Aircraft.cfg" may be in any 8-bit encoding). The window decides how to show them.

#include <string>

namespace k38 {

enum class Answer { Yes, No, Cancel };

class MainWindowOps {
 public:
  virtual ~MainWindowOps() = default;

  /// Simple message box: modal, one text, OK. Returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  /// Confirmation box with Yes, No and Cancel (Escape and the close box answer Cancel).
  virtual Answer Ask(const std::string& text) = 0;
  /// The status line (Label2).
  virtual void SetStatus(const std::string& text) = 0;
  /// The gauge (Gauge1). Positions are kept within 0..100 by the gauge itself.
  virtual int GaugePosition() const = 0;
  virtual void SetGaugePosition(int position) = 0;
  /// Install (Button1) on or off.
  virtual void SetInstallEnabled(bool on) = 0;
  /// Cancel (Button2) on; nothing switches it off.
  virtual void EnableCancel() = 0;
  /// Memo1's whole text: every line ends in CR LF.
  virtual std::string DescriptionText() const = 0;
  /// Called again and again while the logic waits for something outside the program (another
  /// program's lock on "Aircraft.cfg"): lets pending window input through, so the window redraws
  /// and Cancel can be pressed, and returns false once the main window has been closed, so the
  /// wait ends and the program with it.
  virtual bool ProcessInputWhileWaiting() = 0;
};

}  // namespace k38
