// Entries that land on one file: the later replaces the earlier, the count is of the files the
// run left, and one box tells how many entries were replaced, so the publisher sees the mistake.

#include "ExtractFixture.h"
#include "FileNames.h"

namespace k38::test {
namespace {

bool Windows() { return fileio::SystemNameRules() == fileio::NameRules::Windows; }

struct SameNameCase {
  const char* label;
  std::vector<FixtureEntry> entries;
  std::size_t files;                  // what the destination holds afterwards
  std::vector<std::string> replaced;  // the component's box about replaced entries, if any
  int errors = 0;
};
std::ostream& operator<<(std::ostream& o, const SameNameCase& c) { return o << c.label; }

class SameNameFilesTest : public ExtractFixture,
                          public ::testing::WithParamInterface<SameNameCase> {};

TEST_P(SameNameFilesTest, CountsTheFilesLeft) {
  const SameNameCase& c = GetParam();
  std::string zip = MakeZip(c.entries);
  // A later "b/a.txt" whose data fails its CRC: the last byte of its stored data.
  if (const std::size_t at = zip.find("b/a.txt"); c.errors > 0) zip[at + 7 + 2] ^= 0x01;
  Prepare(zip);
  EXPECT_EQ(zm.Extract(), static_cast<int>(c.files)) << "the count is of the files left";
  EXPECT_EQ(FileNames(dest).size(), c.files);
  std::vector<std::string> replaced;
  for (const std::string& text : host.shown) {
    if (text.find("replaced by") != std::string::npos) replaced.push_back(text);
  }
  EXPECT_EQ(replaced, c.replaced);
  EXPECT_EQ(static_cast<int>(zm.ErrorTexts().size()), c.errors)
      << "a replaced entry is no error of the run";
}

// 71 entries with 61 names: each of the first ten again in a folder, which unpacking flat drops.
std::vector<FixtureEntry> SixtyOneNames() {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 61; ++i) entries.push_back({"f" + std::to_string(i) + ".bmp", "first"});
  for (int i = 0; i < 10; ++i) {
    entries.push_back({"again/f" + std::to_string(i) + ".bmp", "second", true});
  }
  return entries;
}

const std::string kSeventyOne =
    "10 entries were replaced by later entries of the same name, the first \"f0.bmp\" by "
    "\"again/f0.bmp\".";
const std::string kCaseOnly =
    "2 entries were replaced by later entries of the same name, the first \"Panel.CFG\" by "
    "\"tex/panel.cfg\".";

INSTANTIATE_TEST_SUITE_P(
    Archives, SameNameFilesTest,
    ::testing::Values(
        SameNameCase{"DistinctNames", {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}, 3, {}},
        SameNameCase{"SeventyOneEntriesSixtyOneNames", SixtyOneNames(), 61, {kSeventyOne}},
        SameNameCase{"SamePathTwice",
                     {{"panel.cfg", "first copy"}, {"panel.cfg", "second copy"}},
                     1,
                     {"1 entry was replaced by a later entry of the same name: \"panel.cfg\" by "
                      "\"panel.cfg\"."}},
        // One file on Windows, three on a file system that tells case apart.
        SameNameCase{"CaseOnly",
                     {{"Panel.CFG", "1"}, {"tex/panel.cfg", "2"}, {"PANEL.cfg", "3"}},
                     Windows() ? 1u : 3u,
                     Windows() ? std::vector<std::string>{kCaseOnly} : std::vector<std::string>{}},
        // A later entry that fails leaves the earlier one's file, which then counts.
        SameNameCase{"ALaterEntryThatFailsReplacesNothing",
                     {{"a.txt", "alpha"}, {"b/a.txt", "beta"}},
                     1,
                     {},
                     1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace k38::test
