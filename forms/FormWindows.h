#pragma once
// What the shared handlers need from a toolkit's two windows beyond the logic's own interfaces.
// Each toolkit implements these once; the handlers decide what happens and in which order.

namespace forms {

class MainFormWindow {
 public:
  /// Closes the main window, which ends the program.
  virtual void CloseMainWindow() = 0;
  /// Runs the welcome window modally; returns when it is closed.
  virtual void RunWelcomeWindow() = 0;

 protected:
  ~MainFormWindow() = default;
};

class WelcomeFormWindow {
 public:
  /// Sets the main window's Image23 to a copy of this window's Image2 picture.
  virtual void CopyIconToMainWindow() = 0;
  /// Closes the welcome window, ending its modal run.
  virtual void CloseWelcomeWindow() = 0;

 protected:
  ~WelcomeFormWindow() = default;
};

}  // namespace forms
