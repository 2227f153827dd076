#pragma once
// The program's message loops. Keyboard navigation (Tab, Enter on a button, access keys) comes
// from IsDialogMessage on the window that is active; Escape does nothing in our windows.

#include <windows.h>

namespace vcl {

/// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();

/// Runs until done is true or WM_QUIT arrives (which is posted again for the outer loop).
void RunModalLoop(const bool& done);

/// Handles every message already waiting, then returns: redraws and clicks get through while a
/// handler runs. A WM_QUIT met here is posted again for the outer loop.
void ProcessPendingInput();

/// The hourglass while busy is true. A window that shows it answers WM_SETCURSOR with
/// ShowBusyCursor, so moving the mouse does not bring the arrow back.
void SetBusyCursor(bool busy);
bool ShowBusyCursor();

}  // namespace vcl
