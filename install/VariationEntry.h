#pragma once
// The livery's section of "Aircraft.cfg": sixteen keys, the gauge moved after each.

#include "MainWindowOps.h"

namespace k38 {

/// Writes section fltsim.<VariationSlot>, its "texture" key saying TextureSlot. The first key is
/// written where the slot stands then (RecheckSlot): when another installer has taken the
/// section since the start-up check, VariationSlot, TextureSlot and OverwriteVariation are set to
/// the next free slot, and the entry goes there. A refused write
/// stops the remaining keys and the error goes on to the caller; keys already written stay in the
/// file. A write that finds the file's lock held by another program waits for it, letting window
/// input through (MainWindowOps::ProcessInputWhileWaiting); a wait the window ends (Cancel) or
/// that runs out (TIniFile.h) refuses the write. A slot of zero or below (fltsim.0 is the
/// aircraft's own section) is an internal error: std::logic_error, nothing written.
void WriteVariationEntry(MainWindowOps& ops);

}  // namespace k38
