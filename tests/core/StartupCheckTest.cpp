// The start-up check: the three checks in order (only the first failure is told), the scan for the
// slot, and the overwrite question with its three answers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeMainWindow.h"
#include "PipesAndDevices.h"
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

// What stands at a path: a FIFO must never block the check, a device is never read as the file, a
// file too large is refused by its size (sparse here, so the test costs no disk).
enum class Entry { Missing, Folder, File, Fifo, Device, TooLargeFile };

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
  switch (kind) {
    case Entry::Missing:
      break;
    case Entry::Folder:
      std::filesystem::create_directory(path);
      break;
    case Entry::File:
      test::WriteBytes(path, bytes);
      break;
    case Entry::Fifo:
      if (!test::MakeFifo(path)) GTEST_SKIP() << "this system has no FIFOs in folders";
      break;
    case Entry::Device:
      if (!test::MakeNullDevice(path)) {
        GTEST_SKIP() << "device nodes need the superuser (and POSIX: Windows has reserved names)";
      }
      break;
    case Entry::TooLargeFile:
      test::WriteBytes(path, bytes);
      std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
      break;
  }
}

class FailedCheck : public ::testing::TestWithParam<FailedCheckCase> {};

TEST_P(FailedCheck, TellsOnceAndSwitchesInstallOff) {
  const FailedCheckCase& c = GetParam();
  test::ScratchFolder folder;
  Make("k38-plov-data", c.dataFolder, "not a folder");
  Make("Aircraft.cfg", c.config, c.file);
  if (IsSkipped()) return;
  VariationSlot = 99;
  OverwriteVariation = true;

  FakeMainWindow window;
  RunStartupCheck(window);
  const std::vector<FakeMainWindow::Call> expected = {{Op::ShowMessage, c.message, 0},
                                                      {Op::SetStatus, c.status, 0},
                                                      {Op::SetInstallEnabled, {}, 0}};
  EXPECT_EQ(window.calls, expected) << "one message, one status text, Install off, in that order";
  EXPECT_EQ(VariationSlot, 0) << "a failed check leaves no slot";
  EXPECT_EQ(TextureSlot, 0);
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
                    "[fltsim.0]\nsim = \"k38tc // old\" \n", WrongFile("k38tc // old"), kWrongFileStatus},
    FailedCheckCase{"config_that_is_a_fifo", Entry::Folder, Entry::Fifo, "",
                    kNoFileMessage, kNoFileStatus},
    FailedCheckCase{"config_that_is_a_device", Entry::Folder, Entry::Device, "",
                    kNoFileMessage, kNoFileStatus},
    FailedCheckCase{"config_of_1_gib_is_too_large", Entry::Folder, Entry::TooLargeFile, kFltsim0,
                    "Aircraft.cfg is too large", "Aircraft.cfg is too large"},
    FailedCheckCase{"header_ends_at_its_last_bracket", Entry::Folder, Entry::File,
                    "[fltsim.0] // aircraft [v2]\nsim=k38tc\n", WrongFile(""), kWrongFileStatus},
    FailedCheckCase{"utf16_file_is_read", Entry::Folder, Entry::File,
                    std::string("\xFF\xFE[\0f\0l\0t\0s\0i\0m\0.\0000\0]\0\n\0s\0i\0m\0=\0K\0\n\0", 36),
                    WrongFile("K"), kWrongFileStatus},
    FailedCheckCase{"utf16_big_endian_file_is_read", Entry::Folder, Entry::File,
                    std::string("\xFE\xFF\0[\0f\0l\0t\0s\0i\0m\0.\0" "0\0]\0\n\0s\0i\0m\0=\0K\0\n", 36),
                    WrongFile("K"), kWrongFileStatus}),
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
             {}, false, 1, false},
    ScanCase{"ctrl_z_after_the_identity", "[fltsim.0]\r\nsim=k38tc\x1A", {}, false, 1, false},
    ScanCase{"name_only_section_is_free", kFltsim0 + "[fltsim.1]\nui_variation\n", {}, false, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- Failures no check foresees: they end the check as a failed check does. ---

struct UnforeseenCase {
  const char* name;
  std::function<void()> thrower;  // runs where the window would ask the question
  std::string text;               // what the message box and the status line say
};

void PrintTo(const UnforeseenCase& c, std::ostream* os) { *os << c.name; }

class WindowThatThrows : public FakeMainWindow {
 public:
  explicit WindowThatThrows(std::function<void()> thrower) : thrower_(std::move(thrower)) {}
  Answer Ask(const std::string& text) override {
    FakeMainWindow::Ask(text);
    thrower_();
    return Answer::Yes;
  }

 private:
  std::function<void()> thrower_;
};

class UnforeseenFailure : public ::testing::TestWithParam<UnforeseenCase> {};

TEST_P(UnforeseenFailure, SwitchesInstallOffAndLeavesNoSlot) {
  const UnforeseenCase& c = GetParam();
  test::ScratchFolder folder;
  std::filesystem::create_directory("k38-plov-data");
  test::WriteBytes("Aircraft.cfg", kOursAt2);
  WindowThatThrows window(c.thrower);
  RunStartupCheck(window);
  const std::vector<FakeMainWindow::Call> expected = {{Op::Ask, kQuestion, 0},
                                                      {Op::ShowMessage, c.text, 0},
                                                      {Op::SetStatus, c.text, 0},
                                                      {Op::SetInstallEnabled, {}, 0}};
  EXPECT_EQ(window.calls, expected) << "the cause in one line, in the box and the status line";
  EXPECT_EQ(VariationSlot, 0) << "Install must never write the slot a failed check leaves";
  EXPECT_EQ(TextureSlot, 0);
  EXPECT_FALSE(OverwriteVariation);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, UnforeseenFailure, ::testing::Values(
    UnforeseenCase{"out_of_memory", [] { throw std::bad_alloc(); },
                   "Error: not enough memory to check Aircraft.cfg"},
    UnforeseenCase{"text_with_line_breaks_is_one_line",
                   [] { throw std::runtime_error("record 7 (expected 1000)\n)\r\n"); },
                   "Error: Aircraft.cfg could not be checked (record 7 (expected 1000) ))"},
    UnforeseenCase{"not_a_std_exception", [] { throw 42; },
                   "Error: Aircraft.cfg could not be checked"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The failed check's own message box runs out of memory: Install still goes off.
class WindowWithoutMemory : public FakeMainWindow {
 public:
  void ShowMessage(const std::string& text) override {
    FakeMainWindow::ShowMessage(text);
    throw std::bad_alloc();
  }
};

TEST(StartupCheckFailure, InstallGoesOffEvenWhenNoMessageCanBeShown) {
  test::ScratchFolder folder;
  WindowWithoutMemory window;
  RunStartupCheck(window);
  EXPECT_FALSE(window.installEnabled);
  EXPECT_EQ(VariationSlot, 0);
}

// --- The texture folder: never one that another section's "texture" names, nor a name taken by
// something that cannot hold files; the folder of a section being overwritten is its own. ---

struct TextureCase {
  const char* name;
  std::string sections;              // after fltsim.0
  std::vector<const char*> folders;  // on disk before the check
  std::vector<Answer> answers;
  std::int32_t slot;
  std::int32_t texture;
  std::vector<const char*> files = {};  // plain files on disk before the check
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }

class TextureChoice : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureChoice, TakesAFolderNoOtherLiveryUses) {
  const TextureCase& c = GetParam();
  test::ScratchFolder folder;
  std::filesystem::create_directory("k38-plov-data");
  test::WriteBytes("Aircraft.cfg", kFltsim0 + c.sections);
  for (const char* name : c.folders) std::filesystem::create_directory(name);
  for (const char* name : c.files) test::WriteBytes(name, "not a folder");
  FakeMainWindow window;
  window.answers.assign(c.answers.begin(), c.answers.end());
  RunStartupCheck(window);
  EXPECT_TRUE(window.installEnabled);
  EXPECT_EQ(VariationSlot, c.slot) << "the section is chosen as before";
  EXPECT_EQ(TextureSlot, c.texture);
}

const std::string kTexture3At1 = "[fltsim.1]\ntitle=a\ntexture=3\n";
const std::string kSlot3Free = kTexture3At1 + "[fltsim.2]\ntitle=b\n";
// Ours in fltsim.3, renumbered to texture.4 when it was installed, since fltsim.1 names texture.3.
std::string OursRenumbered(const std::string& texture = "4") {
  return kSlot3Free + "[fltsim.3]\ntitle=ours\ntexture=" + texture + "\nui_variation=" + kOurs +
         "\n";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, TextureChoice, ::testing::Values(
    TextureCase{"no_texture_keys", Variation(1) + Variation(2), {}, {}, 3, 3},
    TextureCase{"named_by_another_section", kSlot3Free, {}, {}, 3, 4},
    TextureCase{"named_and_on_disk", kSlot3Free, {"texture.3"}, {}, 3, 4},
    TextureCase{"named_with_blanks_around", "[fltsim.1]\ntexture= 3 \n[fltsim.2]\ntitle=b\n",
                {"texture.3"}, {}, 3, 4},
    TextureCase{"named_in_quotes", "[fltsim.1]\ntexture=\"3\"\n[fltsim.2]\ntitle=b\n", {}, {}, 3, 4},
    TextureCase{"named_with_a_trailing_dot", "[fltsim.1]\ntexture=3.\n[fltsim.2]\ntitle=b\n", {}, {}, 3, 4},
    TextureCase{"next_one_on_disk_is_skipped", kSlot3Free, {"texture.3", "texture.4"}, {}, 3, 5},
    TextureCase{"next_one_named_too", "[fltsim.1]\ntexture=3\n[fltsim.2]\ntexture=4\n", {}, {}, 3, 5},
    TextureCase{"leading_zero_names_another_folder", "[fltsim.1]\ntexture=03\n[fltsim.2]\ntitle=b\n",
                {}, {}, 3, 3},
    TextureCase{"skin_claims_no_number", "[fltsim.1]\ntexture=skin\n[fltsim.2]\ntitle=b\n",
                {"texture.skin"}, {}, 3, 3},
    TextureCase{"left_over_folder_nobody_names_is_used", Variation(1) + Variation(2), {"texture.3"}, {}, 3, 3},
    TextureCase{"own_section_when_overwriting_does_not_count",
                "[fltsim.1]\ntexture=1\nui_variation=K-38 Quorvane\n", {"texture.1"}, {Answer::Yes}, 1, 1},
    TextureCase{"overwriting_a_slot_another_names",
                "[fltsim.1]\ntexture=1\nui_variation=K-38 Quorvane\n[fltsim.2]\ntexture=1\n",
                {"texture.1"}, {Answer::Yes}, 1, 2},
    TextureCase{"named_by_a_section_of_another_kind", "[fltsim.1]\ntitle=a\n[extra]\nTEXTURE=2\n",
                {}, {}, 2, 3},
    TextureCase{"overwriting_keeps_the_renumbered_folder", OursRenumbered(),
                {"texture.3", "texture.4"}, {Answer::Yes}, 3, 4},
    TextureCase{"overwriting_keeps_the_renumbered_folder_when_gone", OursRenumbered(),
                {"texture.3"}, {Answer::Yes}, 3, 4},
    TextureCase{"overwriting_a_renumbered_folder_another_names_too",
                OursRenumbered() + "[fltsim.4]\ntexture=4\n", {"texture.3", "texture.4"},
                {Answer::Yes}, 3, 5},
    TextureCase{"overwriting_a_folder_not_named_by_a_number", OursRenumbered("skin"),
                {"texture.3", "texture.skin"}, {Answer::Yes}, 3, 4},
    TextureCase{"declining_leaves_the_renumbered_folder_to_its_section", OursRenumbered(),
                {"texture.3", "texture.4"}, {Answer::No}, 4, 5},
    TextureCase{"file_in_the_way_of_the_slot", Variation(1) + Variation(2), {}, {}, 3, 4,
                {"texture.3"}},
    TextureCase{"files_in_the_way_of_the_next_ones_too", Variation(1) + Variation(2), {}, {}, 3, 5,
                {"texture.3", "texture.4"}},
    TextureCase{"file_in_the_way_of_the_renumbered_folder", OursRenumbered(), {"texture.3"},
                {Answer::Yes}, 3, 5, {"texture.4"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace k38
