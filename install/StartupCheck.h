#pragma once
// The start-up check: runs once while the main window is created, before any window is shown.

#include "MainWindowOps.h"

namespace k38 {

/// Checks the data folder, "Aircraft.cfg" and the aircraft identity in the working directory, and
/// chooses VariationSlot, TextureSlot and OverwriteVariation. A failed check shows its message,
/// sets the status line and switches Install off; the program keeps running. Any other failure
/// on the way (a file too large to read, memory running out, anything unforeseen) ends the check
/// the same way, with a text that names the cause, and leaves no slot. Never throws.
void RunStartupCheck(MainWindowOps& ops);

}  // namespace k38
