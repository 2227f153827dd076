// Real configuration files: reading changes nothing, installing into a new slot only adds the
// livery's section, and overwriting a section changes only the entry's own key lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EntryRows.h"
#include "FakeMainWindow.h"
#include "LineDiff.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "StartupCheck.h"
#include "TIniFile.h"
#include "VariationEntry.h"

namespace k38 {
namespace {

namespace fs = std::filesystem;
using test::FakeMainWindow;

struct CorpusFile {
  fs::path path;  // empty: the corpus is absent
};

void PrintTo(const CorpusFile& file, std::ostream* os) { *os << file.path.filename().string(); }

std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> files;
  const fs::path folder = fs::path(K38_CORPUS_DIR) / "aircraft-cfg";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".cfg") files.push_back({entry.path()});
  }
  std::sort(files.begin(), files.end(),
            [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  if (files.empty()) files.emplace_back();  // one row that skips
  return files;
}

// --- A reading of the lines independent of the engine, to judge its edits by. ---

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  const std::size_t close = line.rfind(']');
  if (!line.starts_with('[') || close == std::string_view::npos) return std::nullopt;
  return Lower(Trim(line.substr(1, close - 1)));
}

std::optional<std::string> KeyName(std::string_view line) {
  line = Trim(line);
  const std::size_t equals = line.find('=');
  if (line.starts_with(';') || line.starts_with("//") || line.starts_with('[') ||
      equals == std::string_view::npos || Trim(line.substr(0, equals)).empty()) {
    return std::nullopt;
  }
  return Lower(Trim(line.substr(0, equals)));
}

std::string LineBreakOf(std::string_view line) {
  if (line.ends_with("\r\n")) return "\r\n";
  return line.ends_with('\n') ? "\n" : "";
}

// Line indices [first, last) of the body of the first section named `name`.
std::pair<std::size_t, std::size_t> BodyOf(const std::vector<std::string_view>& lines,
                                           const std::string& name) {
  std::size_t i = 0;
  while (i < lines.size() && HeaderName(lines[i]) != name) ++i;
  if (i == lines.size()) return {i, i};
  std::size_t end = i + 1;
  while (end < lines.size() && !HeaderName(lines[end])) ++end;
  return {i + 1, end};
}

std::vector<std::string> HeaderNames(std::string_view bytes) {
  std::vector<std::string> names;
  for (const auto line : test::SplitLines(bytes)) {
    if (auto name = HeaderName(line)) names.push_back(*name);
  }
  return names;
}

// A line added after a last line without a break gives that line one. When nothing else in it
// changed, that is no change of ours to judge: drop the pair from the diff.
void ForgiveRegainedBreak(test::LineDiff& diff, std::string_view original) {
  const auto oldLines = test::SplitLines(original);
  if (original.ends_with('\n') || diff.removed.empty() ||
      diff.removed.back().index != oldLines.size() - 1) {
    return;
  }
  const std::string_view last = diff.removed.back().text;
  const auto regained = std::find_if(diff.added.begin(), diff.added.end(), [&](const auto& line) {
    return line.text.starts_with(last) && LineBreakOf(line.text) == line.text.substr(last.size());
  });
  if (regained == diff.added.end()) return;
  diff.added.erase(regained);
  diff.removed.pop_back();
}

// What a new slot adds to each real file, stated per file: the free slot, the bytes between the
// file's old end and the new header (a break for a last line without one, a blank line unless
// the file ends in one), the break of the new lines and whether the file goes on ending in one.
struct NewSlotExpectation {
  int slot;
  std::string gap;
  std::string lineBreak;
  bool finalBreak;
};

const std::map<std::string, NewSlotExpectation>& NewSlotExpectations() {
  static const std::map<std::string, NewSlotExpectation> expectations = {
      {"01-b777-300er-p3d", {3, "\r\n", "\r\n", true}},
      {"02-c208b-fsx-cp1252", {7, "\r\n", "\r\n", true}},
      {"03-e190-fsx", {1, "\r\n", "\r\n", true}},
      {"04-b737-800-fsx-dup-section", {4, "\r\n", "\r\n", true}},
      {"05-c208b-fsx-spanish", {5, "\r\n", "\r\n", true}},
      {"06-a320-ai-115-liveries", {115, "\n", "\n", true}},
      {"07-c172-p3d-cp1252", {7, "\n", "\n", true}},
      {"08-a36-p3d-single", {1, "", "\n", true}},
      {"09-dr1050-fsx-mixed-eol", {7, "\r\n", "\r\n", true}},
      {"10-hampden-fsx", {1, "\r\n", "\r\n", true}},
      {"11-swift-fsx", {2, "\r\n\r\n", "\r\n", false}},
      {"12-a318-fsx-tab-aligned", {3, "", "\n", true}},
      {"13-bae146-msfs-inline-comments", {11, "\n\n", "\n", false}},
      {"14-baron-msfs-unordered", {7, "", "\n", true}},
      {"15-kingair-msfs-reversed", {3, "\n", "\n", true}},
      {"16-c337-msfs", {9, "\n", "\n", true}},
      {"17-goose-msfs", {6, "\n", "\n", true}},
      {"18-dc3-livery-msfs-capkeys", {1, "\n", "\n", true}},
      {"19-c310r-msfs", {8, "\n\n", "\n", false}},
      {"20-a320neo-msfs-crlf", {4, "", "\r\n", true}},
      {"21-c17-msfs-23-liveries", {23, "\n", "\n", true}},
      {"22-uh60-msfs", {14, "\n\n", "\n", false}},
      {"23-b407-msfs-empty-section", {8, "\n", "\n", true}},
      {"24-b747-livery-msfs-lrm", {1, "", "\n", true}},
      {"25-b787-livery-msfs-nbsp", {1, "\n", "\n", true}},
      {"26-c208-livery-msfs-long-line", {7, "\r\n\r\n", "\r\n", false}},
      {"27-a388-ai-msfs", {1, "\n\n", "\n", false}},
  };
  return expectations;
}

class Corpus : public ::testing::TestWithParam<CorpusFile> {
 protected:
  void SetUp() override {
    if (GetParam().path.empty()) GTEST_SKIP() << "no corpus at " << K38_CORPUS_DIR;
    original = test::ReadBytes(GetParam().path);
    fs::create_directory("k38-plov-data");
    test::WriteBytes("Aircraft.cfg", original);
    window.description = test::kDescriptionText;
    const auto found = NewSlotExpectations().find(GetParam().path.stem().string());
    ASSERT_NE(found, NewSlotExpectations().end())
        << "a corpus file without its stated expectation: add its row";
    expected = found->second;
  }

  test::ScratchFolder folder;
  FakeMainWindow window;
  std::string original;
  NewSlotExpectation expected;
};

TEST_P(Corpus, StartupCheckChangesNothing) {
  RunStartupCheck(window);
  EXPECT_EQ(window.status, "Error-Wrong Aircraft.cfg file !!!") << "no file here is ours";
  EXPECT_FALSE(window.installEnabled);
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), original) << "reading keeps the file byte-identical";
}

TEST_P(Corpus, InstallIntoANewSlotOnlyAddsItsSection) {
  // Make it our aircraft: one line changes or, where fltsim.0 has no "sim", one is added.
  TIniFile("./Aircraft.cfg").WriteString("fltsim.0", "sim", "k38tc");
  const std::string staged = test::ReadBytes("Aircraft.cfg");
  test::LineDiff simDiff = test::DiffLines(original, staged);
  ForgiveRegainedBreak(simDiff, original);
  ASSERT_EQ(simDiff.added.size(), 1u) << "one sim line in fltsim.0";
  EXPECT_EQ(KeyName(simDiff.added[0].text), "sim");
  if (!simDiff.removed.empty()) {
    ASSERT_EQ(simDiff.removed.size(), 1u);
    EXPECT_EQ(KeyName(simDiff.removed[0].text), "sim");
    EXPECT_EQ(LineBreakOf(simDiff.added[0].text), LineBreakOf(simDiff.removed[0].text))
        << "the line keeps its break";
  }

  RunStartupCheck(window);
  EXPECT_TRUE(window.calls.empty())
      << "no message and no question for a file with no livery of ours";
  ASSERT_EQ(VariationSlot, expected.slot);
  ASSERT_EQ(TextureSlot, expected.slot) << "no texture folder is in the way in a fresh folder";
  WriteVariationEntry(window);

  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"),
            staged + expected.gap +
                test::ExpectedSection(expected.slot, expected.lineBreak, expected.finalBreak))
      << "the old bytes, then the new section at the end in the file's own line breaks";
}

TEST_P(Corpus, OverwriteChangesOnlyTheEntryKeys) {
  // The last one before the free slot and every fltsim header that appears twice; never fltsim.0,
  // the aircraft's own section, which the entry writer refuses.
  std::set<int> targets;
  if (expected.slot > 1) targets.insert(expected.slot - 1);
  const auto names = HeaderNames(original);
  for (const auto& name : names) {
    if (name.starts_with("fltsim.") && std::count(names.begin(), names.end(), name) > 1) {
      if (const int slot = std::stoi(name.substr(7)); slot > 0) targets.insert(slot);
    }
  }

  for (const int slot : targets) {
    SCOPED_TRACE("fltsim." + std::to_string(slot));
    test::WriteBytes("Aircraft.cfg", original);
    VariationSlot = TextureSlot = slot;
    OverwriteVariation = true;
    WriteVariationEntry(window);
    const std::string after = test::ReadBytes("Aircraft.cfg");

    const std::string section = "fltsim." + std::to_string(slot);
    const auto oldLines = test::SplitLines(original);
    const auto newLines = test::SplitLines(after);
    const auto [oldFirst, oldEnd] = BodyOf(oldLines, section);
    const auto [newFirst, newEnd] = BodyOf(newLines, section);
    const auto rows = test::EntryRows(slot);
    const auto isEntryKey = [&](const std::optional<std::string>& key) {
      return key && std::any_of(rows.begin(), rows.end(),
                                [&](const auto& row) { return row.first == *key; });
    };

    test::LineDiff diff = test::DiffLines(original, after);
    ForgiveRegainedBreak(diff, original);
    for (const auto& line : diff.removed) {
      EXPECT_TRUE(line.index >= oldFirst && line.index < oldEnd && isEntryKey(KeyName(line.text)))
          << "only entry keys of the first " << section << " may change; line " << line.index
          << ": " << line.text;
    }
    for (const auto& line : diff.added) {
      EXPECT_TRUE(line.index >= newFirst && line.index < newEnd && isEntryKey(KeyName(line.text)))
          << "new lines are entry keys inside the section; line " << line.index << ": "
          << line.text;
    }
    // A replaced line keeps its name, its spacing before "=" and its break.
    for (const auto& gone : diff.removed) {
      const auto key = KeyName(gone.text);
      const auto match = std::find_if(diff.added.begin(), diff.added.end(),
                                      [&](const auto& line) { return KeyName(line.text) == key; });
      ASSERT_NE(match, diff.added.end()) << "a replaced key line is still there: " << gone.text;
      const std::string_view keep = gone.text.substr(0, gone.text.find('=') + 1);
      EXPECT_TRUE(match->text.starts_with(keep)) << gone.text << " became " << match->text;
      if (gone.index + 1 < oldLines.size() || original.ends_with('\n')) {
        EXPECT_EQ(LineBreakOf(match->text), LineBreakOf(gone.text)) << gone.text;
      }
    }

    const TIniFile ini("Aircraft.cfg");
    for (const auto& [key, value] : rows) {
      EXPECT_EQ(ini.ReadString(section, key, "<missing>"), value) << key;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()), [](const auto& info) {
  std::string name = info.param.path.stem().string();
  if (name.empty()) return std::string("absent");
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return "f" + name;
});

}  // namespace
}  // namespace k38
