#include "StartupCheck.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "ProgramState.h"
#include "TIniFile.h"

namespace k38 {

namespace fs = std::filesystem;

namespace {

void Fail(MainWindowOps& ops, const std::string& message, const std::string& status) {
  ops.ShowMessage(message);
  ops.SetStatus(status);
  ops.SetInstallEnabled(false);
}

}  // namespace

void RunStartupCheck(MainWindowOps& ops) {
  OverwriteVariation = false;
  // Re-running the check (tests do) must not keep a slot chosen earlier.
  VariationSlot = 0;

  std::error_code error;
  if (!fs::is_directory(fs::path(".") / "k38-plov-data", error)) {
    Fail(ops, "Error: Cant find Folder : ...\\k38-plov-data !!!",
         "Error-Cant find Folder: ...\\k38-plov-data !");
    return;
  }
  const fs::path configFile = fs::path(".") / "Aircraft.cfg";
  if (!fs::is_regular_file(configFile, error)) {
    Fail(ops, "Error: Cant find Aircraft.cfg file !!!", "Error-Cant find Aircraft.cfg file!");
    return;
  }

  std::string sim;
  {
    TIniFile ini(configFile);
    sim = ini.ReadString("fltsim.0", "sim", "");
  }
  if (sim != "k38tc") {
    Fail(ops, "Error: Wrong Aircraft.cfg file (need \"k38tc\" but found \"" + sim + "\" !)",
         "Error-Wrong Aircraft.cfg file !!!");
    return;
  }

  std::int32_t n = 0;
  std::int32_t existingSlot = 0;
  bool done = false;
  while (!done) {
    TIniFile ini(configFile);
    ++n;
    const std::string section = "fltsim." + std::to_string(n);
    if (ini.ReadString(section, "ui_variation", "") == "K-38 Quorvane") existingSlot = n;
    if (!ini.SectionExists(section)) {
      if (existingSlot != 0 &&
          ops.Ask("This variation is already installed (K-38 Quorvane)! Overwrite it?") ==
              Answer::Yes) {
        n = existingSlot;
        OverwriteVariation = true;
      }
      VariationSlot = n;
      done = true;
    }
  }
}

}  // namespace k38
