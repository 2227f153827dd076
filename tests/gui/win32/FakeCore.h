#pragma once
// What the fake core does, set by each test before it makes the windows.

#include <string>

namespace fake {

struct Core {
  // The start-up check fails: its status text and Install off.
  bool startupFails = false;
  int startupRuns = 0;
  int installRuns = 0;
};

Core& TheCore();

}  // namespace fake
