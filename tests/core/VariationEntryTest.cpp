// The entry writer: sixteen keys in order, the gauge after each, the description verbatim, a
// refused write that stops the rest but keeps what was written, and no write at all without a
// slot chosen.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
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
    window.description = test::kDescriptionText;
    VariationSlot = 0;
    TextureSlot = 0;
    OverwriteVariation = false;
  }
  void UseSlot(std::int32_t slot) { VariationSlot = TextureSlot = slot; }
  test::ScratchFolder folder;
  FakeMainWindow window;
};

TEST_F(VariationEntry, DescriptionIsWrittenAsItStandsOnOneLine) {
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\r\nsim=k38tc\r\n");
  UseSlot(1);
  WriteVariationEntry(window);
  const std::string after = test::ReadBytes("Aircraft.cfg");
  EXPECT_NE(after.find("\r\ndescription=Tollamar K-38 G Corvanta, Quorvane \\nregistration  "
                       "D-NOLT.\\nFor the fans of Quorvane. A fictitious livery for real fun."
                       "\\n\\nDate: May 2002, \\nModel Version AP 6.1f\r\natc_heavy=0\r\n"),
            std::string::npos)
      << "backslash-n stays two characters, the memo's CR LF ends the line and leaves no blank "
         "line:\n"
      << after;
}

TEST_F(VariationEntry, FreeSlotGetsSixteenKeysInOrder) {
  const std::string before = "[fltsim.0]\r\nsim=k38tc\r\n\r\n[fltsim.1]\r\ntitle=x\r\n";
  test::WriteBytes("Aircraft.cfg", before);
  UseSlot(7);
  WriteVariationEntry(window);
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), before + "\r\n" + ExpectedSection(7, "\r\n"))
      << "a new section at the end, after a blank line, keys in table order, empty ones as key=, "
         "and the description's CR LF leaves no stray line";
}

TEST_F(VariationEntry, GaugeMovesAfterEveryKey) {
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n");
  UseSlot(1);
  WriteVariationEntry(window);
  EXPECT_EQ(window.GaugeSteps(),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36}));
  EXPECT_EQ(window.gauge, 36);
}

TEST_F(VariationEntry, GaugeStaysWithinItsRange) {
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n");
  window.gauge = 90;
  UseSlot(1);
  WriteVariationEntry(window);
  EXPECT_EQ(window.gauge, 100) << "the gauge keeps its position within 0..100";
}

TEST_F(VariationEntry, OverwriteKeepsForeignKeysAndReplacesTexture) {
  test::WriteBytes("Aircraft.cfg",
                   "[fltsim.0]\nsim=k38tc\n\n[fltsim.2]\ntitle=Old\ntexture=skin\n"
                   "my_own_key=keep me\nui_variation=K-38 Quorvane\n\n[General]\nk=v\n");
  UseSlot(2);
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
  UseSlot(1);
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
  UseSlot(1);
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

TEST_F(VariationEntry, TextureKeySaysTheTextureSlot) {
  test::WriteBytes("Aircraft.cfg", "[fltsim.0]\nsim=k38tc\n[fltsim.1]\ntexture=3\n");
  VariationSlot = 3;
  TextureSlot = 4;
  WriteVariationEntry(window);
  const TIniFile ini("Aircraft.cfg");
  EXPECT_EQ(ini.ReadString("fltsim.3", "texture", ""), "4")
      << "the section is the slot's, its folder the one the check chose";
  EXPECT_EQ(ini.ReadString("fltsim.1", "texture", ""), "3");
}

// Another installer, started with this one, chose the same free slot at its start-up check and
// wrote its first keys before ours: our first write sees it and takes the next free slot, and
// texture folder, for the whole entry; the other's keys stay as they are.
struct TakenSlotCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> othersKeys;  // written into fltsim.2 meanwhile
  bool overwrite;
  std::int32_t slot;
  std::int32_t texture;
};

void PrintTo(const TakenSlotCase& c, std::ostream* os) { *os << c.name; }

class VariationEntrySlotTaken : public VariationEntry,
                                public ::testing::WithParamInterface<TakenSlotCase> {};

TEST_P(VariationEntrySlotTaken, MovesTheEntryToTheNextFreeSlot) {
  const TakenSlotCase& c = GetParam();
  const std::string before =
      "[fltsim.0]\r\nsim=k38tc\r\n\r\n[fltsim.1]\r\ntitle=x\r\n" +
      std::string(c.overwrite ? "\r\n[fltsim.2]\r\nui_variation=K-38 Quorvane\r\n" : "");
  test::WriteBytes("Aircraft.cfg", before);
  UseSlot(2);  // as the check chose it
  OverwriteVariation = c.overwrite;
  {
    TIniFile other("Aircraft.cfg");
    for (const auto& [key, value] : c.othersKeys) other.WriteString("fltsim.2", key, value);
  }
  const std::string othersFile = test::ReadBytes("Aircraft.cfg");

  WriteVariationEntry(window);
  EXPECT_EQ(VariationSlot, c.slot) << "the rest of the run goes where the entry went";
  EXPECT_EQ(TextureSlot, c.texture);
  EXPECT_EQ(OverwriteVariation, c.overwrite && c.slot == 2);
  const TIniFile ini("Aircraft.cfg");
  for (const auto& [key, value] : test::EntryRows(c.texture)) {
    EXPECT_EQ(ini.ReadString("fltsim." + std::to_string(c.slot), key, "<missing>"), value) << key;
  }
  if (c.slot != 2) {
    std::string ours = test::ExpectedSection(c.slot, "\r\n");
    const std::string texture = "\r\ntexture=" + std::to_string(c.slot) + "\r\n";
    ours.replace(ours.find(texture), texture.size(),
                 "\r\ntexture=" + std::to_string(c.texture) + "\r\n");
    EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), othersFile + "\r\n" + ours)
        << "the other's section as it wrote it, ours whole after it";
  }
  EXPECT_EQ(window.GaugeSteps().back(), 36);
}

const std::vector<std::pair<std::string, std::string>> kOtherLivery = {
    {"title", "Other"}, {"texture", "2"}, {"ui_variation", "Other"}};

INSTANTIATE_TEST_SUITE_P(
    Rows, VariationEntrySlotTaken,
    ::testing::Values(
        TakenSlotCase{"another_livery_took_it", kOtherLivery, false, 3, 3},
        TakenSlotCase{"its_first_key_is_enough", {{"title", "Other"}}, false, 3, 3},
        TakenSlotCase{
            "and_named_the_next_folder", {{"title", "Other"}, {"texture", "3"}}, false, 3, 4},
        TakenSlotCase{"a_copy_of_this_installer_took_it",
                      {{"title", "Tollamar K-38 Quorvane"}, {"ui_variation", "K-38 Quorvane"}},
                      false,
                      3,
                      3},
        TakenSlotCase{"an_overwrite_stays_in_its_section", {{"title", "Older"}}, true, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoSlotCase {
  const char* name;
  std::int32_t variationSlot;
  std::int32_t textureSlot;
};

void PrintTo(const NoSlotCase& c, std::ostream* os) { *os << c.name; }

class VariationEntryWithoutSlot : public VariationEntry,
                                  public ::testing::WithParamInterface<NoSlotCase> {};

TEST_P(VariationEntryWithoutSlot, IsAnInternalErrorAndWritesNothing) {
  const std::string before = "[fltsim.0]\r\ntitle=Tollamar K-38\r\nsim=k38tc\r\ntexture=\r\n";
  test::WriteBytes("Aircraft.cfg", before);
  VariationSlot = GetParam().variationSlot;
  TextureSlot = GetParam().textureSlot;
  EXPECT_THROW(WriteVariationEntry(window), std::logic_error);
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), before)
      << "the aircraft's own section stays as it was";
  EXPECT_TRUE(window.GaugeSteps().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, VariationEntryWithoutSlot,
                         ::testing::Values(NoSlotCase{"nothing_chosen", 0, 0},
                                           NoSlotCase{"slot_0_with_a_texture", 0, 1},
                                           NoSlotCase{"texture_0", 1, 0},
                                           NoSlotCase{"negative", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k38
