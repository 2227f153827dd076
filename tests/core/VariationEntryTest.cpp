// The entry writer: sixteen keys in order, the gauge after each, the description verbatim, and a
// refused write that stops the rest but keeps what was written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EntryRows.h"
#include "FakeMainWindow.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "TIniFile.h"
#include "VariationEntry.h"

namespace k38 {
namespace {

using test::FakeMainWindow;

using test::ExpectedSection;
using test::kDescriptionLine;

class VariationEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    window.description = kDescriptionLine + "\r\n";
    VariationSlot = 0;
    OverwriteVariation = false;
  }
  test::ScratchFolder folder;
  FakeMainWindow window;
};

TEST_F(VariationEntry, DescriptionLineIsTheOneOfTheMemo) {
  EXPECT_EQ(kDescriptionLine.size(), 162u) << "the line without its CR LF is 162 characters";
}

TEST_F(VariationEntry, FreeSlotGetsSixteenKeysInOrder) {
  const std::string before = "[fltsim.0]\r\nsim=k38tc\r\n\r\n[fltsim.1]\r\ntitle=x\r\n";
  test::WriteBytes("Aircraft.cfg", before);
  VariationSlot = 7;
  WriteVariationEntry(window);
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), before + "\r\n" + ExpectedSection(7, "\r\n"))
      << "a new section at the end, after a blank line, keys in table order, empty ones as key=, "
         "and the description's CR LF leaves no stray line";
}

TEST_F(VariationEntry, GaugeMovesAfterEveryKey) {
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n");
  VariationSlot = 1;
  WriteVariationEntry(window);
  EXPECT_EQ(window.GaugeSteps(),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36}));
  EXPECT_EQ(window.gauge, 36);
}

TEST_F(VariationEntry, GaugeStaysWithinItsRange) {
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n");
  window.gauge = 90;
  VariationSlot = 1;
  WriteVariationEntry(window);
  EXPECT_EQ(window.gauge, 100) << "the gauge keeps its position within 0..100";
}

TEST_F(VariationEntry, OverwriteKeepsForeignKeysAndReplacesTexture) {
  test::WriteBytes("Aircraft.cfg",
                   "[fltsim.0]\nsim=k38tc\n\n[fltsim.2]\ntitle=Old\ntexture=skin\n"
                   "my_own_key=keep me\nui_variation=K-38 Quorvane\n\n[General]\nk=v\n");
  VariationSlot = 2;
  OverwriteVariation = true;
  WriteVariationEntry(window);

  const TIniFile ini("Aircraft.cfg");
  EXPECT_EQ(ini.ReadString("fltsim.2", "texture", ""), "2") << "texture becomes the slot number";
  EXPECT_EQ(ini.ReadString("fltsim.2", "my_own_key", ""), "keep me")
      << "a key not in the table stays with its value";
  EXPECT_EQ(ini.ReadString("fltsim.2", "title", ""), "Tollamar K-38 Quorvane");
  EXPECT_EQ(ini.ReadString("fltsim.2", "description", ""), kDescriptionLine);
  EXPECT_EQ(ini.ReadString("General", "k", ""), "v");
  const std::string after = test::ReadBytes("Aircraft.cfg");
  EXPECT_NE(after.find("[fltsim.2]\ntitle=Tollamar K-38 Quorvane\ntexture=2\nmy_own_key=keep me\n"
                       "ui_variation=K-38 Quorvane\nsim=k38tc\n"),
            std::string::npos)
      << "existing keys change in place; missing ones follow the section's last key:\n"
      << after;
  EXPECT_NE(after.find("atc_flight_number=007\n\n[General]\nk=v\n"), std::string::npos) << after;
}

TEST_F(VariationEntry, RefusedWriteStopsAndTellsThePath) {
  const std::string before = "[fltsim.0]\nsim=k38tc\n";
  test::WriteBytes("Aircraft.cfg", before);
  ::chmod("Aircraft.cfg", 0444);
  VariationSlot = 1;
  try {
    WriteVariationEntry(window);
    FAIL() << "a read-only file must refuse the write";
  } catch (const EIniFileException& error) {
    // The path as the program builds it: ".\\Aircraft.cfg" on Windows.
    EXPECT_EQ(error.what(),
              "Unable to write to " + (std::filesystem::path(".") / "Aircraft.cfg").string());
  }
  EXPECT_TRUE(window.GaugeSteps().empty()) << "the gauge does not move for a key not written";
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), before);
}

// The file turns read-only while the fourth key is due, as if another program had changed it.
class WindowThatLocksTheFile : public FakeMainWindow {
 public:
  void SetGaugePosition(int position) override {
    FakeMainWindow::SetGaugePosition(position);
    if (position == 3) ::chmod("Aircraft.cfg", 0444);
  }
};

TEST_F(VariationEntry, RefusalMidwayKeepsTheKeysWrittenAndTheGauge) {
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n");
  VariationSlot = 1;
  WindowThatLocksTheFile locking;
  locking.description = window.description;
  EXPECT_THROW(WriteVariationEntry(locking), EIniFileException)
      << "the error goes on to the caller";
  EXPECT_EQ(
      test::ReadBytes("Aircraft.cfg"),
      "[fltsim.0]\nsim=k38tc\n\n[fltsim.1]\ntitle=Tollamar K-38 Quorvane\nsim=k38tc\nmodel=\n")
      << "the three keys written before the refusal stay, nothing after it is written";
  EXPECT_EQ(locking.GaugeSteps(), (std::vector<int>{1, 2, 3}))
      << "the gauge shows the amount reached";
}

}  // namespace
}  // namespace k38
