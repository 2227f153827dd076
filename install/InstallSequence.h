#pragma once
// The job behind the Install button: the livery's section, its texture folder, its files.

#include "MainWindowOps.h"
#include "TZipMaster.h"

namespace k38 {

/// Writes the variation entry, creates the texture folder texture.<TextureSlot> and unpacks the
/// livery's archive into it through `zipMaster`, then reports the count in the status line and a
/// message. Install is switched off at the start and stays off. A refused write of "Aircraft.cfg"
/// leaves at once with the error: nothing is unpacked, status and gauge stay where they were. No
/// slot chosen (zero) is std::logic_error from the entry writer, before anything is written.
void RunInstallSequence(MainWindowOps& ops, TZipMaster& zipMaster);

}  // namespace k38
