// The parsed copy behind TIniFile: reused while the file is unchanged, never once it has changed,
// even within the file system's timestamp granularity.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "FakeMainWindow.h"
#include "IniFileCache.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "StartupCheck.h"
#include "TIniFile.h"

namespace k38 {
namespace {

namespace fs = std::filesystem;

TEST(IniCache, SameSizeChangeRightAfterAReadIsSeen) {
  test::ScratchFolder folder;
  // Many rounds, so some land within one timestamp tick of the read before them.
  for (int round = 0; round < 50; ++round) {
    const std::string value = round % 2 ? "k38tc" : "abc12";
    test::WriteBytes("Aircraft.cfg", std::string("[fltsim.0]\nsim=") + value + "\n");
    EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.0", "sim", ""), value)
        << "round " << round << ": an in-place change of the same size must not read stale";
  }
}

TEST(IniCache, FileReplacedInAnotherFolderIsSeen) {
  // A new file can get the inode number of one just removed; the kept copy must not be taken
  // for it.
  for (int round = 0; round < 20; ++round) {
    test::ScratchFolder folder;
    const std::string value = round % 2 ? "k38tc" : "abc12";
    test::WriteBytes("Aircraft.cfg", std::string("[fltsim.0]\nsim=") + value + "\n");
    EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.0", "sim", ""), value) << round;
  }
}

TEST(IniCache, ModificationTimePutBackIsStillSeen) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n");
  const fs::file_time_type before = fs::last_write_time("Aircraft.cfg");
  EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.0", "sim", ""), "k38tc");
  std::this_thread::sleep_for(ini::kFineRacyWindow * 2);
  EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.0", "sim", ""), "k38tc");  // now settled

  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=abc12\n");
  fs::last_write_time("Aircraft.cfg", before);
  EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.0", "sim", ""), "abc12")
      << "a tool that restores the modification time still changes the status-change time";
}

TEST(IniCache, ScanOverAnUnchangedFileParsesItOnce) {
  test::ScratchFolder folder;
  fs::create_directory("k38-plov-data");
  std::string file = "[fltsim.0]\nsim=k38tc\n";
  for (int n = 1; n <= 50; ++n) {
    file += "[fltsim." + std::to_string(n) + "]\ntitle=t\nui_variation=v\n";
  }
  test::WriteBytes("Aircraft.cfg", file);
  std::this_thread::sleep_for(ini::kFineRacyWindow * 2);

  ini::ForgetCachedFiles();
  const ini::CacheCounters before = ini::CacheCountersSoFar();
  test::FakeMainWindow window;
  RunStartupCheck(window);
  const ini::CacheCounters after = ini::CacheCountersSoFar();
  EXPECT_EQ(VariationSlot, 51);
  EXPECT_EQ(after.parses - before.parses, 1u) << "52 access objects, one parse";
  EXPECT_LE(after.fileReads - before.fileReads, 2u)
      << "at most one more read, to settle a copy taken right after the file was written";
}

TEST(IniCache, OwnWritesNeedNoParse) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n");
  TIniFile ini("Aircraft.cfg");
  ini.WriteString("fltsim.1", "title", "x");
  const ini::CacheCounters before = ini::CacheCountersSoFar();
  for (int i = 0; i < 10; ++i) ini.WriteString("fltsim.1", "k" + std::to_string(i), "v");
  EXPECT_EQ(ini::CacheCountersSoFar().parses, before.parses)
      << "each write hands its result to the kept copy";
  EXPECT_EQ(ini.ReadString("fltsim.1", "k9", ""), "v");
}

}  // namespace
}  // namespace k38
