// Two installers started together, as two processes: both run the start-up check before either
// writes, so both choose the same free slot; the one that writes second finds it taken at its
// first key and writes its whole entry into the next free slot, with its own texture folder.
// Neither entry loses a key.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EntryRows.h"
#include "FakeMainWindow.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "StartupCheck.h"
#include "TIniFile.h"
#include "VariationEntry.h"

namespace k38 {
namespace {

// One installer in a child: the check, a report that it is done, the wait for the gate (its
// write end closed), then the entry. Exit status 0 when both went through.
[[noreturn]] void RunInstaller(int checked, int gate) {
  test::FakeMainWindow window;
  window.description = test::kDescriptionText;
  RunStartupCheck(window);
  const bool chose = window.installEnabled && VariationSlot == 2;
  [[maybe_unused]] const ssize_t sent = ::write(checked, "c", 1);
  char byte = 0;
  [[maybe_unused]] const ssize_t got = ::read(gate, &byte, 1);
  try {
    WriteVariationEntry(window);
  } catch (...) {
    std::_Exit(2);
  }
  std::_Exit(chose ? 0 : 1);
}

TEST(TwoInstallers, StartedTogetherWriteTwoWholeEntries) {
  test::ScratchFolder folder;
  std::filesystem::create_directory("k38-plov-data");
  const std::string before = "[fltsim.0]\r\nsim=k38tc\r\n\r\n[fltsim.1]\r\ntitle=x\r\n";
  test::WriteBytes("Aircraft.cfg", before);
  int checked[2];
  int gate[2];
  ASSERT_EQ(::pipe(checked), 0);
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(checked[0]);
      ::close(gate[1]);
      RunInstaller(checked[1], gate[0]);
    }
    children.push_back(pid);
  }
  ::close(checked[1]);
  ::close(gate[0]);
  for (int done = 0; done < 2; ++done) {
    char byte = 0;
    ASSERT_EQ(::read(checked[0], &byte, 1), 1) << "both checks ran";
  }
  ::close(gate[1]);  // both write now
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "each chose slot 2 at its check and wrote its entry (status " << status << ")";
  }
  ::close(checked[0]);

  const TIniFile ini("Aircraft.cfg");
  for (const int slot : {2, 3}) {
    for (const auto& [key, value] : test::EntryRows(slot)) {
      EXPECT_EQ(ini.ReadString("fltsim." + std::to_string(slot), key, "<missing>"), value)
          << "fltsim." << slot << " " << key;
    }
  }
  EXPECT_FALSE(ini.SectionExists("fltsim.4"));
  EXPECT_TRUE(test::ReadBytes("Aircraft.cfg").starts_with(before));
}

}  // namespace
}  // namespace k38
