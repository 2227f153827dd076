#pragma once
// The install sequence's fixture: a scratch aircraft folder with the data folder, the built
// library and the livery archive, and a record of every box the user meets.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DescriptionText.h"
#include "FakeMainWindow.h"
#include "InstallSequence.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "StartupCheck.h"
#include "TIniFile.h"
#include "TZipMaster.h"
#include "ZipTestSupport.h"

namespace k38::install_test {

namespace fs = std::filesystem;
using test::FixtureEntry;

// Every box in the order the user meets it, whichever side shows it: "window: <text>" for the
// main window's message box, "component: <text>" for the archive component's own.
struct Boxes {
  std::vector<std::string> shown;
};

class Window : public test::FakeMainWindow {
 public:
  explicit Window(Boxes& boxes) : boxes_(boxes) {}
  void ShowMessage(const std::string& text) override {
    FakeMainWindow::ShowMessage(text);
    boxes_.shown.push_back("window: " + text);
  }

 private:
  Boxes& boxes_;
};

class Desktop : public test::FakeZipHost {
 public:
  explicit Desktop(Boxes& boxes) : boxes_(boxes) {}
  void ShowComponentMessage(const std::string& text) override {
    FakeZipHost::ShowComponentMessage(text);
    boxes_.shown.push_back("component: " + text);
  }

 private:
  Boxes& boxes_;
};

inline const std::string& kDescription = test::kDescriptionText;
inline const std::string kConfig =
    "[fltsim.0]\r\ntitle=Tollamar K-38\r\nsim=k38tc\r\n\r\n"
    "[fltsim.1]\r\ntitle=Another livery\r\nsim=k38tc\r\nui_variation=Other\r\n\r\n"
    "[General]\r\natc_type=TOLLAMAR\r\n";
inline const std::string kInstalled =
    "[fltsim.0]\r\nsim=k38tc\r\n\r\n"
    "[fltsim.1]\r\ntitle=Tollamar K-38 Quorvane\r\ntexture=skin\r\nmy_key=kept\r\n"
    "ui_variation=K-38 Quorvane\r\n\r\n"
    "[fltsim.2]\r\ntitle=Another livery\r\nui_variation=Other\r\n";
inline const std::vector<FixtureEntry> kLivery = {
    {"k38_t.bmp", std::string(3000, 'T'), true},
    {"k38_l.bmp", "left wing", false},
    {"texture.cfg", "[fltsim]\r\nfallback.1=..\\texture\r\n", true},
};
inline const std::string kFinished3 = "Install finished --> Files extracted: 3";
inline const std::string kFailed0 = "Install failed --> Files extracted: 0";
inline const std::string kNoFiles = "window: Error - no files in the Zip file";

inline void WriteArchive(const std::vector<FixtureEntry>& entries) {
  test::WriteBytes("k38-plov-data/k38-plov_files.zip", test::MakeZip(entries));
}

// A scratch aircraft folder with the data folder, the built library and the livery archive.
class InstallSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory("k38-plov-data");
    fs::copy_file(test::BuiltUnzDll(), "k38-plov-data/UNZDLL.DLL");
    WriteArchive(kLivery);
    test::WriteBytes("Aircraft.cfg", kConfig);
    window.description = kDescription;
  }

  // What a run of the program does up to the end of Install: the check, then the sequence.
  void CheckAndInstall() {
    RunStartupCheck(window);
    ASSERT_TRUE(window.installEnabled) << "the start-up check must pass in these folders";
    RunInstallSequence(window, zip);
  }

  // The files and folders of the aircraft folder that the install may touch, with their bytes.
  static std::map<std::string, std::string> AircraftFolder() {
    auto all = test::Snapshot(".");
    std::erase_if(all, [](const auto& e) { return e.first.starts_with("k38-plov-data"); });
    return all;
  }

  test::ScratchFolder folder;
  Boxes boxes;
  Window window{boxes};
  Desktop desktop{boxes};
  TZipMaster zip{desktop};
};

}  // namespace k38::install_test
