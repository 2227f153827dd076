// A stand-in for the core while it does not build for Windows: the start-up check and the install
// sequence move the window through its operations as the real ones do, and the archive component
// is only constructed.

#include "FakeCore.h"

#include <windows.h>

#include "InstallSequence.h"
#include "StartupCheck.h"
#include "TZipMaster.h"
#include "UnzLibrary.h"

namespace fake {

Core& TheCore() {
  static Core core;
  return core;
}

}  // namespace fake

namespace k38 {

TZipMaster::TZipMaster(ZipHost& host) : host_(host) {}

namespace fileio {
Library::~Library() = default;
}  // namespace fileio

void RunStartupCheck(MainWindowOps& ops) {
  ++fake::TheCore().startupRuns;
  if (fake::TheCore().startupFails) {
    ops.SetStatus("Error-Wrong Aircraft.cfg file !!!");
    ops.SetInstallEnabled(false);
  }
}

void RunInstallSequence(MainWindowOps& ops, TZipMaster& zipMaster) {
  ++fake::TheCore().installRuns;
  ops.SetInstallEnabled(false);
  ops.SetStatus("Installing...");
  for (fake::Core& core = fake::TheCore(); core.waits < core.installWaitTurns;) {
    ++core.waits;
    if (!ops.ProcessInputWhileWaiting()) {
      core.waitEndedByWindow = true;
      return;
    }
    Sleep(10);
  }
  ops.SetGaugePosition(36);
  zipMaster.SetExtrBaseDir(".\\texture.3");
  ops.SetStatus("Install finished --> Files extracted: 3");
  ops.SetGaugePosition(136);
}

}  // namespace k38
