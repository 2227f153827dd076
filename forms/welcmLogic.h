#pragma once
// The welcome window's handlers.

#include "FormWindows.h"

namespace forms::form2 {

/// Next: the program's icon goes to the main window's panel, then the welcome window closes.
void Button2Click(WelcomeFormWindow& welcome);
/// Cancel: the welcome window closes, then the main window, which ends the program.
void Button1Click(WelcomeFormWindow& welcome, MainFormWindow& mainWindow);

}  // namespace forms::form2
