#include "StartupCheck.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "IniDialect.h"
#include "PathKind.h"
#include "ProgramState.h"
#include "TIniFile.h"
#include "TextureSlot.h"

namespace k38 {

namespace fs = std::filesystem;

namespace {

void Fail(MainWindowOps& ops, const std::string& message, const std::string& status) {
  ops.ShowMessage(message);
  ops.SetStatus(status);
  ops.SetInstallEnabled(false);
}

std::string DescribeFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EIniFileTooLarge& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "Error: not enough memory to check Aircraft.cfg";
  } catch (const std::exception& error) {
    // A status line and a message box take one line; a library's text may carry breaks.
    return "Error: Aircraft.cfg could not be checked (" + ini::SingleLineValue(error.what()) + ")";
  } catch (...) {
    return "Error: Aircraft.cfg could not be checked";
  }
}

// Whatever went wrong, Install must not stay on with a slot nobody chose.
void FailOnError(MainWindowOps& ops, std::exception_ptr failure) noexcept {
  VariationSlot = 0;
  TextureSlot = 0;
  OverwriteVariation = false;
  try {
    const std::string text = DescribeFailure(failure);
    Fail(ops, text, text);
  } catch (...) {
    try {
      ops.SetInstallEnabled(false);
    } catch (...) {
      // Nothing is left to switch it off with; the entry writer still refuses slot 0.
    }
  }
}

void RunChecks(MainWindowOps& ops) {
  if (fileio::KindOf(fs::path(".") / "k38-plov-data") != fileio::PathKind::Folder) {
    Fail(ops, "Error: Cant find Folder : ...\\k38-plov-data !!!",
         "Error-Cant find Folder: ...\\k38-plov-data !");
    return;
  }
  // A FIFO, a device or a folder of that name is not the file: never opened, never written.
  const fs::path configFile = fs::path(".") / "Aircraft.cfg";
  if (fileio::KindOf(configFile) != fileio::PathKind::File) {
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
  bool overwrite = false;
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
        overwrite = true;
      }
      done = true;
    }
  }
  const std::int32_t texture = ChooseTextureSlot(TIniFile(configFile), n, ".");
  // Set together at the end, so that a failure on the way leaves no slot behind.
  VariationSlot = n;
  TextureSlot = texture;
  OverwriteVariation = overwrite;
}

}  // namespace

void RunStartupCheck(MainWindowOps& ops) {
  OverwriteVariation = false;
  // Re-running the check (tests do) must not keep a slot chosen earlier.
  VariationSlot = 0;
  TextureSlot = 0;
  try {
    RunChecks(ops);
  } catch (...) {
    FailOnError(ops, std::current_exception());
  }
}

}  // namespace k38
