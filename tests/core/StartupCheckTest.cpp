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

constexpr const char* kQuestion = "This variation is already installed (K-38 Quorvane)! Overwrite it?";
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

struct CheckCase {
  const char* name;
  Entry dataFolder;
  Entry config;
  std::string file;  // when config is a File
  std::vector<Answer> answers;
  // Expected:
  std::optional<std::string> message;  // with its status; nullopt: success
  std::string status;
  bool asked;
  std::int32_t slot;
  bool overwrite;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

std::string WrongFile(const std::string& found) {
  return "Error: Wrong Aircraft.cfg file (need \"k38tc\" but found \"" + found + "\" !)";
}

void Make(const std::filesystem::path& path, Entry kind, const std::string& bytes) {
  if (kind == Entry::Folder) std::filesystem::create_directory(path);
  if (kind == Entry::File) test::WriteBytes(path, bytes);
}

class StartupCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(StartupCheck, FollowsTheChecksAndTheScan) {
  const CheckCase& c = GetParam();
  test::ScratchFolder folder;
  Make("k38-plov-data", c.dataFolder, "not a folder");
  Make("Aircraft.cfg", c.config, c.file);
  VariationSlot = 99;
  OverwriteVariation = true;

  FakeMainWindow window;
  window.answers.assign(c.answers.begin(), c.answers.end());
  RunStartupCheck(window);

  std::vector<FakeMainWindow::Call> expected;
  if (c.message) {
    expected = {{Op::ShowMessage, *c.message}, {Op::SetStatus, c.status}, {Op::SetInstallEnabled, {}, 0}};
  } else if (c.asked) {
    expected = {{Op::Ask, kQuestion}};
  }
  EXPECT_EQ(window.calls, expected) << "messages, status, Install and the question, in order";
  EXPECT_EQ(VariationSlot, c.slot);
  EXPECT_EQ(OverwriteVariation, c.overwrite) << "set to yes only on a Yes to the question";
  EXPECT_EQ(window.unansweredQuestions, 0);
}

const std::string kFour = kFltsim0 + Variation(1) + Variation(2) + Variation(3);
const std::string kOursAt2 = kFltsim0 + Variation(1) + Variation(2, kOurs) + Variation(3);
const std::string kOursAt1And3 =
    kFltsim0 + Variation(1, kOurs) + Variation(2) + Variation(3, kOurs) + Variation(4);

INSTANTIATE_TEST_SUITE_P(
    Checks, StartupCheck,
    ::testing::Values(
        CheckCase{"nothing_there_tells_only_the_folder", Entry::Missing, Entry::Missing, "", {},
                  kNoFolderMessage, kNoFolderStatus, false, 0, false},
        CheckCase{"all_checks_failing_tells_only_the_folder", Entry::Missing, Entry::File,
                  "[fltsim.0]\nsim=abc\n", {}, kNoFolderMessage, kNoFolderStatus, false, 0, false},
        CheckCase{"data_folder_that_is_a_file", Entry::File, Entry::File, kFour, {},
                  kNoFolderMessage, kNoFolderStatus, false, 0, false},
        CheckCase{"no_config_file", Entry::Folder, Entry::Missing, "", {}, kNoFileMessage,
                  kNoFileStatus, false, 0, false},
        CheckCase{"config_that_is_a_folder", Entry::Folder, Entry::Folder, "", {}, kNoFileMessage,
                  kNoFileStatus, false, 0, false},
        CheckCase{"wrong_aircraft_quotes_the_value", Entry::Folder, Entry::File,
                  "[fltsim.0]\nsim=abc\n", {}, WrongFile("abc"), kWrongFileStatus, false, 0, false},
        CheckCase{"no_sim_key_gives_empty_quotes", Entry::Folder, Entry::File,
                  "[fltsim.0]\ntitle=x\n", {}, WrongFile(""), kWrongFileStatus, false, 0, false},
        CheckCase{"empty_file_is_a_wrong_file", Entry::Folder, Entry::File, "", {}, WrongFile(""),
                  kWrongFileStatus, false, 0, false},
        CheckCase{"identity_compared_with_case", Entry::Folder, Entry::File,
                  "[fltsim.0]\nsim=K38TC\n", {}, WrongFile("K38TC"), kWrongFileStatus, false, 0,
                  false},
        CheckCase{"quoted_identity_matches", Entry::Folder, Entry::File,
                  "[FLTSIM.0]\nSim = \"k38tc\"\n", {}, std::nullopt, "", false, 1, false},
        CheckCase{"four_sections_none_ours", Entry::Folder, Entry::File, kFour, {}, std::nullopt,
                  "", false, 4, false},
        CheckCase{"ours_at_2_yes", Entry::Folder, Entry::File, kOursAt2, {Answer::Yes},
                  std::nullopt, "", true, 2, true},
        CheckCase{"ours_at_2_no", Entry::Folder, Entry::File, kOursAt2, {Answer::No},
                  std::nullopt, "", true, 4, false},
        CheckCase{"ours_at_2_cancel_counts_as_no", Entry::Folder, Entry::File, kOursAt2,
                  {Answer::Cancel}, std::nullopt, "", true, 4, false},
        CheckCase{"ours_at_1_and_3_yes_takes_the_last", Entry::Folder, Entry::File, kOursAt1And3,
                  {Answer::Yes}, std::nullopt, "", true, 3, true},
        CheckCase{"ours_at_1_and_3_no", Entry::Folder, Entry::File, kOursAt1And3, {Answer::No},
                  std::nullopt, "", true, 5, false},
        CheckCase{"gap_at_1", Entry::Folder, Entry::File, kFltsim0 + Variation(2, kOurs), {},
                  std::nullopt, "", false, 1, false},
        CheckCase{"empty_header_at_1", Entry::Folder, Entry::File,
                  kFltsim0 + "[fltsim.1]\n" + Variation(2, kOurs), {}, std::nullopt, "", false, 1,
                  false},
        CheckCase{"ours_after_a_gap_not_found", Entry::Folder, Entry::File,
                  kFltsim0 + Variation(1) + Variation(3, kOurs), {}, std::nullopt, "", false, 2,
                  false},
        CheckCase{"ui_variation_other_case_does_not_match", Entry::Folder, Entry::File,
                  kFltsim0 + Variation(1, "k-38 quorvane"), {}, std::nullopt, "", false, 2, false},
        CheckCase{"key_and_header_case_still_match", Entry::Folder, Entry::File,
                  kFltsim0 + "[FltSim.1]\nUI_Variation=K-38 Quorvane\n", {Answer::Yes},
                  std::nullopt, "", true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k38
