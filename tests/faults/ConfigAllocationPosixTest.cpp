// The start-up check and the entry writer, with every allocation of their run failing in turn
// (AllocationSweep.h), the kept parsed copy forgotten first so every run reads the file. The
// check either settles the slot as without the failure or says that memory ran out, with Install
// off and no slot left; it never writes. The entry writer either writes all sixteen keys or lets
// the error go on to the error box, and Aircraft.cfg is always either unchanged or as after a
// whole number of its writes, with no temporary or lock file left beside it.

#include <map>
#include <new>
#include <string>
#include <vector>

#include "AllocationSweep.h"
#include "DescriptionText.h"
#include "IniFileCache.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "StartupCheck.h"
#include "VariationEntry.h"

namespace k38::test {
namespace {

// An installed livery at fltsim.2, so the check asks whether to overwrite it, and another
// section's texture key naming texture.2, so the texture slot differs from the section's.
const std::string kConfig =
    "[fltsim.0]\r\ntitle=Tollamar K-38\r\nsim=k38tc\r\n\r\n"
    "[fltsim.1]\r\ntitle=Another livery\r\ntexture=2\r\n\r\n"
    "[fltsim.2]\r\ntitle=Tollamar K-38 Quorvane\r\nui_variation=K-38 Quorvane\r\n\r\n"
    "[General]\r\natc_type=TOLLAMAR\r\n";

std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ConfigSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::current_path(work.path());
    fs::create_directory("k38-plov-data");
    WriteBytes("Aircraft.cfg", kConfig);
  }
  void TearDown() override { fs::current_path(folder.path()); }

  ScratchFolder folder;
  WorkFolder work{folder.path() / "work"};
  Findings findings;
};

struct Settled {
  std::int32_t slot, texture;
  bool overwrite, installOn;
  bool operator==(const Settled&) const = default;
};

// The window must have its answer queued.
Settled CheckWith(UncountedWindow& window) {
  RunStartupCheck(window);
  return {VariationSlot, TextureSlot, OverwriteVariation, window.installEnabled};
}

TEST_F(ConfigSweep, TheStartupCheckSettlesTheSlotOrSaysMemoryRanOut) {
  const std::string memory = "Error: not enough memory to check Aircraft.cfg";
  UncountedWindow dry;
  dry.answers = {Answer::Yes};
  ini::ForgetCachedFiles();
  std::uint64_t counted = 0;
  Settled expected{};
  {
    CountedRun run(0);
    expected = CheckWith(dry);
    counted = run.Stop();
  }
  ASSERT_EQ(expected, (Settled{2, 3, true, true})) << "the dry run settles the installed slot";
  int told = 0;
  for (std::uint64_t n = 1; n <= SweepEnd(counted); ++n) {
    ini::ForgetCachedFiles();
    UncountedWindow window;
    window.answers = {Answer::Yes};
    Settled settled{};
    {
      CountedRun run(n);
      settled = CheckWith(window);
    }
    if (settled.installOn) {
      if (settled != expected) findings.Add(n, "Install is on with another slot");
    } else if (settled != Settled{0, 0, false, false}) {
      findings.Add(n, "a slot is left behind");
    } else if (!window.Showed(memory) || window.status != memory) {
      findings.Add(n,
                   "the failure is not told as memory running out (status: " + window.status + ")");
    } else {
      ++told;
    }
    if (ReadBytes("Aircraft.cfg") != kConfig) findings.Add(n, "the check changed Aircraft.cfg");
  }
  findings.ExpectNone();
  std::cout << "swept " << SweepEnd(counted) << " allocations: " << told
            << " told as memory running out\n";
}

TEST_F(ConfigSweep, TheEntryWriterWritesWholeKeysOrTellsTheError) {
  VariationSlot = 4;
  TextureSlot = 4;
  OverwriteVariation = false;
  // Aircraft.cfg after each of the sixteen writes (the gauge moves after each).
  std::vector<std::string> states{kConfig};
  UncountedWindow dry;
  dry.description = kDescriptionText;
  dry.onGauge = [&] { states.push_back(ReadBytes("Aircraft.cfg")); };
  ini::ForgetCachedFiles();
  std::uint64_t counted = 0;
  {
    CountedRun run(0);
    WriteVariationEntry(dry);
    counted = run.Stop();
  }
  ASSERT_EQ(states.size(), 17u);
  const std::vector<std::string> folder{"Aircraft.cfg", "k38-plov-data"};
  std::map<std::string, int> told;
  for (std::uint64_t n = 1; n <= SweepEnd(counted); ++n) {
    WriteBytes("Aircraft.cfg", kConfig);
    ini::ForgetCachedFiles();
    UncountedWindow window;
    window.description = kDescriptionText;
    std::string error;
    {
      CountedRun run(n);
      try {
        WriteVariationEntry(window);
      } catch (const std::exception& e) {
        error = e.what();  // what the error box shows
      }
    }
    const std::string after = ReadBytes("Aircraft.cfg");
    const auto state = std::find(states.begin(), states.end(), after);
    if (state == states.end()) {
      findings.Add(n, "Aircraft.cfg is neither unchanged nor as after a whole write");
    } else if (error.empty() && state != states.end() - 1) {
      findings.Add(n, "no error, and only " + std::to_string(state - states.begin()) +
                          " of the sixteen keys were written");
    } else if (!error.empty()) {
      ++told[error];
    }
    if (const std::vector<std::string> names = FolderNames(); names != folder) {
      findings.Add(n, "a temporary or lock file is left: " + names.front());
    }
  }
  findings.ExpectNone();
  std::cout << "swept " << SweepEnd(counted) << " allocations:";
  for (const auto& [text, times] : told) std::cout << "\n  " << times << " told: " << text;
  std::cout << "\n";
}

}  // namespace
}  // namespace k38::test
