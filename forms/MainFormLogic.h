#pragma once
// The main window's handlers and the parts of its operations that no toolkit changes.

#include <optional>
#include <string>
#include <string_view>

#include "ConfirmAnswer.h"
#include "FormWindows.h"
#include "Layout.h"
#include "MainWindowOps.h"
#include "TZipMaster.h"

namespace forms::form1 {

/// While the window is created, before it is shown: the start-up check.
void FormCreate(k38::MainWindowOps& ops);
/// When the window is first shown, before it is on screen: the welcome window, modally.
void FormShow(MainFormWindow& window, bool hasWelcomeWindow);
/// Install: the install sequence.
void Button1Click(k38::MainWindowOps& ops, k38::TZipMaster& zipMaster);
/// Cancel: closes the window, which ends the program.
void Button2Click(MainFormWindow& window);

/// The component's settings in the layout: no informational or trace messages, and its own boxes
/// and prompts are shown.
void ConfigureZipMaster(k38::TZipMaster& zipMaster);

/// The control that has the focus once the window is shown: Install, or Cancel when Install is off.
const ControlLayout& InitialFocus(bool installEnabled);

/// The confirmation box's answer as the logic reads it.
k38::Answer ToAnswer(vcl::ConfirmAnswer answer);

/// The password prompt for an entry of the archive.
std::string PasswordPrompt(std::string_view entryName);

/// Memo1's whole text for the logic: every line of the text box, each ending in CR LF; empty for an
/// empty box. lineBreak is how the toolkit's text box separates its lines.
std::string DescriptionText(std::string_view memoText, std::string_view lineBreak);

/// The hourglass's state: SetBusy may be called repeatedly with the same value, and the cursor
/// must change once per change.
class BusyState {
 public:
  /// True when the state changed, so the toolkit must set or restore its cursor.
  bool Change(bool busy) {
    const bool changed = busy != busy_;
    busy_ = busy;
    return changed;
  }
  bool Busy() const { return busy_; }

 private:
  bool busy_ = false;
};

}  // namespace forms::form1
