// The start-up check: the three checks in order (only the first failure is told), the scan for the
// slot, and the overwrite question with its three answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FakeMainWindow.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "StartupCheck.h"

namespace k38 {
namespace {

using test::FakeMainWindow;
using Op = FakeMainWindow::Op;

constexpr const char* kQuestion =
    "This variation is already installed (K-38 Quorvane)! Overwrite it?";
constexpr const char* kNoFolderMessage = "Error: Cant find Folder : ...\\k38-plov-data !!!";
constexpr const char* kNoFolderStatus = "Error-Cant find Folder: ...\\k38-plov-data !";
constexpr const char* kNoFileMessage = "Error: Cant find Aircraft.cfg file !!!";
constexpr const char* kNoFileStatus = "Error-Cant find Aircraft.cfg file!";
constexpr const char* kWrongFileStatus = "Error-Wrong Aircraft.cfg file !!!";

enum class Entry { Missing, Folder, File };

const std::string kFltsim0 = "[fltsim.0]\nsim=k38tc\n";
std::string Variation(int n, const std::string& uiVariation = "Other livery") {
  return "[fltsim." + std::to_string(n) + "]\ntitle=t" + std::to_string(n) +
         "\nui_variation=" + uiVariation + "\n";
}
const std::string kOurs = "K-38 Quorvane";

// --- The three checks: each failure alone, and together (only the first is told). ---

struct FailedCheckCase {
  const char* name;
  Entry dataFolder;
  Entry config;
  std::string file;  // when config is a File
  std::string message;
  std::string status;
};

void PrintTo(const FailedCheckCase& c, std::ostream* os) { *os << c.name; }

std::string WrongFile(const std::string& found) {
  return "Error: Wrong Aircraft.cfg file (need \"k38tc\" but found \"" + found + "\" !)";
}

void Make(const std::filesystem::path& path, Entry kind, const std::string& bytes) {
  if (kind == Entry::Folder) std::filesystem::create_directory(path);
  if (kind == Entry::File) test::WriteBytes(path, bytes);
}

class FailedCheck : public ::testing::TestWithParam<FailedCheckCase> {};

TEST_P(FailedCheck, TellsOnceAndSwitchesInstallOff) {
  const FailedCheckCase& c = GetParam();
  test::ScratchFolder folder;
  Make("k38-plov-data", c.dataFolder, "not a folder");
  Make("Aircraft.cfg", c.config, c.file);
  VariationSlot = 99;
  OverwriteVariation = true;

  FakeMainWindow window;
  RunStartupCheck(window);
  const std::vector<FakeMainWindow::Call> expected = {
      {Op::ShowMessage, c.message, 0}, {Op::SetStatus, c.status, 0}, {Op::SetInstallEnabled, {}, 0}};
  EXPECT_EQ(window.calls, expected) << "one message, one status text, Install off, in that order";
  EXPECT_EQ(VariationSlot, 0) << "a failed check leaves no slot";
  EXPECT_FALSE(OverwriteVariation) << "set to no at the very start";
}

const std::string kWrongSim = "[fltsim.0]\nsim=abc\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, FailedCheck, ::testing::Values(
    FailedCheckCase{"nothing_there_tells_only_the_folder", Entry::Missing, Entry::Missing, "",
                    kNoFolderMessage, kNoFolderStatus},
    FailedCheckCase{"all_failing_tells_only_the_folder", Entry::Missing, Entry::File, kWrongSim,
                    kNoFolderMessage, kNoFolderStatus},
    FailedCheckCase{"data_folder_that_is_a_file", Entry::File, Entry::File, kFltsim0,
                    kNoFolderMessage, kNoFolderStatus},
    FailedCheckCase{"no_config_file", Entry::Folder, Entry::Missing, "",
                    kNoFileMessage, kNoFileStatus},
    FailedCheckCase{"config_that_is_a_folder", Entry::Folder, Entry::Folder, "",
                    kNoFileMessage, kNoFileStatus},
    FailedCheckCase{"wrong_aircraft_quotes_the_value", Entry::Folder, Entry::File, kWrongSim,
                    WrongFile("abc"), kWrongFileStatus},
    FailedCheckCase{"no_sim_key_gives_empty_quotes", Entry::Folder, Entry::File, "[fltsim.0]\ntitle=x\n",
                    WrongFile(""), kWrongFileStatus},
    FailedCheckCase{"empty_file_is_a_wrong_file", Entry::Folder, Entry::File, "",
                    WrongFile(""), kWrongFileStatus},
    FailedCheckCase{"identity_compared_with_case", Entry::Folder, Entry::File, "[fltsim.0]\nsim=K38TC\n",
                    WrongFile("K38TC"), kWrongFileStatus},
    FailedCheckCase{"value_read_as_the_file_has_it", Entry::Folder, Entry::File,
                    "[fltsim.0]\nsim = \"k38tc // old\" \n", WrongFile("k38tc // old"), kWrongFileStatus}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- The scan for the slot and the overwrite question. ---

struct ScanCase {
  const char* name;
  std::string file;
  std::vector<Answer> answers;
  bool asked;
  std::int32_t slot;
  bool overwrite;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, ChoosesTheSlot) {
  const ScanCase& c = GetParam();
  test::ScratchFolder folder;
  std::filesystem::create_directory("k38-plov-data");
  test::WriteBytes("Aircraft.cfg", c.file);
  VariationSlot = 99;
  OverwriteVariation = true;

  FakeMainWindow window;
  window.answers.assign(c.answers.begin(), c.answers.end());
  RunStartupCheck(window);

  std::vector<FakeMainWindow::Call> expected;
  if (c.asked) expected = {{Op::Ask, kQuestion, 0}};
  EXPECT_EQ(window.calls, expected)
      << "on success nothing but the question: status and Install stay as they were";
  EXPECT_EQ(VariationSlot, c.slot);
  EXPECT_EQ(OverwriteVariation, c.overwrite) << "set to yes only on a Yes to the question";
  EXPECT_EQ(window.unansweredQuestions, 0);
}

const std::string kFour = kFltsim0 + Variation(1) + Variation(2) + Variation(3);
const std::string kOursAt2 = kFltsim0 + Variation(1) + Variation(2, kOurs) + Variation(3);
const std::string kOursAt1And3 =
    kFltsim0 + Variation(1, kOurs) + Variation(2) + Variation(3, kOurs) + Variation(4);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, Scan, ::testing::Values(
    ScanCase{"four_sections_none_ours",            kFour,        {},               false, 4, false},
    ScanCase{"ours_at_2_yes",                      kOursAt2,     {Answer::Yes},    true,  2, true},
    ScanCase{"ours_at_2_no",                       kOursAt2,     {Answer::No},     true,  4, false},
    ScanCase{"ours_at_2_cancel_counts_as_no",      kOursAt2,     {Answer::Cancel}, true,  4, false},
    ScanCase{"ours_at_1_and_3_yes_takes_the_last", kOursAt1And3, {Answer::Yes},    true,  3, true},
    ScanCase{"ours_at_1_and_3_no",                 kOursAt1And3, {Answer::No},     true,  5, false},
    ScanCase{"only_fltsim_0",                      kFltsim0,     {},               false, 1, false},
    ScanCase{"gap_at_1",                kFltsim0 + Variation(2, kOurs),            {}, false, 1, false},
    ScanCase{"empty_header_at_1",       kFltsim0 + "[fltsim.1]\n" + Variation(2, kOurs), {}, false, 1, false},
    ScanCase{"ours_after_a_gap_not_found", kFltsim0 + Variation(1) + Variation(3, kOurs), {}, false, 2, false},
    ScanCase{"ui_variation_other_case_does_not_match", kFltsim0 + Variation(1, "k-38 quorvane"), {}, false, 2, false},
    ScanCase{"quoted_identity_matches", "[FLTSIM.0]\nSim = \"k38tc\"\n" + Variation(1, "\"K-38 Quorvane\""),
             {Answer::Yes}, true, 1, true},
    ScanCase{"header_and_key_case_still_match", kFltsim0 + "[FltSim.1]\nUI_Variation=K-38 Quorvane\n",
             {Answer::Yes}, true, 1, true},
    ScanCase{"commented_out_section_is_free", kFltsim0 + "[fltsim.1]\n;ui_variation=K-38 Quorvane\n",
             {}, false, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace k38
