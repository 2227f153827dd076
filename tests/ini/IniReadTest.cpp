// Reading through TIniFile, as the platform's profile functions read: names match without regard
// to case, values are trimmed and unquoted, comments and empty headers hold no keys, duplicates
// resolve to the first. Every row runs on the 8-bit file and on its UTF-16 save.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "EncodingRows.h"
#include "IniReadRows.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38 {
namespace {

using test::Encoding;
using test::kNul;
using test::ReadCase;

class IniRead : public ::testing::TestWithParam<std::tuple<ReadCase, Encoding>> {};

TEST_P(IniRead, ReturnsTheValueAsTheProfileServiceWould) {
  const auto& [c, encoding] = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", test::AsFile(c.file, encoding));
  const TIniFile ini("Aircraft.cfg");
  const std::string got = ini.ReadString(c.section, c.key, "<default>");
  EXPECT_EQ(got, c.expected.value_or("<default>"));
}

INSTANTIATE_TEST_SUITE_P(Rows, IniRead,
                         ::testing::ValuesIn(test::WithEncodings(test::IniReadRows())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  test::Suffix(std::get<1>(info.param));
                         });

struct PresenceCase {
  const char* name;
  std::string file;
  const char* section;
  bool present;
  bool eightBitOnly = false;
};

void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.name; }

class IniPresence : public ::testing::TestWithParam<std::tuple<PresenceCase, Encoding>> {};

TEST_P(IniPresence, CountsOnlySectionsWithKeys) {
  const auto& [c, encoding] = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", test::AsFile(c.file, encoding));
  EXPECT_EQ(TIniFile("Aircraft.cfg").SectionExists(c.section), c.present);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IniPresence,
    ::testing::ValuesIn(test::WithEncodings(std::vector<PresenceCase>{
        PresenceCase{"with_key", "[fltsim.3]\nk=v\n", "fltsim.3", true},
        PresenceCase{"empty_value_is_a_key", "[fltsim.3]\nk=\n", "fltsim.3", true},
        PresenceCase{"other_case", "[FLTSIM.3]\nk=v\n", "fltsim.3", true},
        PresenceCase{"empty_header", "[fltsim.3]\n[fltsim.4]\nk=v\n", "fltsim.3", false},
        PresenceCase{"only_comments", "[s]\n; k=v\n// k=v\n\n", "s", false},
        PresenceCase{"text_without_equals", "[s]\njust text\n", "s", false},
        PresenceCase{"absent", "[t]\nk=v\n", "s", false},
        PresenceCase{"first_header_empty", "[s]\n[t]\nx=1\n[s]\nk=v\n", "s", false},
        PresenceCase{"empty_file", "", "s", false},
        PresenceCase{"name_only_line_alone", "[s]\nk\n", "s", false},
        PresenceCase{"name_only_line_and_a_key", "[s]\nk\nj=1\n", "s", true},
        PresenceCase{"header_ends_at_its_last_bracket", "[s] // [v2]\nk=v\n", "s", false},
        PresenceCase{"key_hidden_behind_nul", "[s]\n" + kNul + "k=v\n", "s", false},
        PresenceCase{"blanks_of_every_kind_trimmed", "[\f s \x1A]\r\nk=v\r\n", "s", true}})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + test::Suffix(std::get<1>(info.param));
    });

TEST(IniReadFile, MissingFileAndFolderReadAsEmpty) {
  test::ScratchFolder folder;
  EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.0", "sim", ""), "")
      << "a missing file reads as empty text";
  std::filesystem::create_directory("Aircraft.cfg");
  EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.0", "sim", ""), "")
      << "a folder named like the file reads as empty text";
  EXPECT_FALSE(TIniFile("Aircraft.cfg").SectionExists("fltsim.0"));
}

TEST(IniReadFile, OpeningTouchesNoFile) {
  test::ScratchFolder folder;
  { TIniFile ini("Aircraft.cfg"); }
  EXPECT_FALSE(std::filesystem::exists("Aircraft.cfg")) << "open and release must not create it";
}

}  // namespace
}  // namespace k38
