#pragma once
// The livery's section of "Aircraft.cfg": sixteen keys, the gauge moved after each.

#include "MainWindowOps.h"

namespace k38 {

/// Writes section fltsim.<VariationSlot>. A refused write stops the remaining keys and the error
/// goes on to the caller; keys already written stay in the file.
void WriteVariationEntry(MainWindowOps& ops);

}  // namespace k38
