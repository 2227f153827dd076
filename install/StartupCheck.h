#pragma once
// The start-up check: runs once while the main window is created, before any window is shown.

#include "MainWindowOps.h"

namespace k38 {

/// Checks the data folder, "Aircraft.cfg" and the aircraft identity in the working directory, and
/// chooses VariationSlot and OverwriteVariation. A failed check shows its message, sets the status
/// line and switches Install off; the program keeps running.
void RunStartupCheck(MainWindowOps& ops);

}  // namespace k38
