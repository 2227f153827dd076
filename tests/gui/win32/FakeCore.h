#pragma once
// What the fake core does, set by each test before it makes the windows.

#include <string>

namespace fake {

struct Core {
  // The start-up check fails: its status text and Install off.
  bool startupFails = false;
  int startupRuns = 0;
  int installRuns = 0;
  // Install waits as the entry writer waits for another program's lock: until the window says
  // to stop, or at most this many turns.
  int installWaitTurns = 0;
  int waits = 0;
  bool waitEndedByWindow = false;
};

Core& TheCore();

}  // namespace fake
