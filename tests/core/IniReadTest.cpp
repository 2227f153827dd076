// Reading through TIniFile: names match without regard to case, values are trimmed and unquoted,
// comments and empty headers hold no keys, duplicates resolve to the first.

#include <gtest/gtest.h>

#include <string>

#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38 {
namespace {

struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: the default comes back
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, ReturnsTheValueAsTheProfileServiceWould) {
  const ReadCase& c = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", c.file);
  const TIniFile ini("Aircraft.cfg");
  const std::string got = ini.ReadString(c.section, c.key, "<default>");
  EXPECT_EQ(got, c.expected ? c.expected : "<default>");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[fltsim.0]\nsim=k38tc\n", "fltsim.0", "sim", "k38tc"},
        ReadCase{"header_and_key_case", "[FLTSIM.0]\nSim=K38TC\n", "fltsim.0", "sim", "K38TC"},
        ReadCase{"missing_key", "[fltsim.0]\ntitle=x\n", "fltsim.0", "sim", nullptr},
        ReadCase{"missing_section", "[fltsim.1]\nsim=x\n", "fltsim.0", "sim", nullptr},
        ReadCase{"empty_value", "[fltsim.0]\nsim=\n", "fltsim.0", "sim", ""},
        ReadCase{"blanks_trimmed", "[ fltsim.0 ]\n \t sim \t=\t k38tc \t\r\n", "fltsim.0", "sim",
                 "k38tc"},
        ReadCase{"double_quotes_dropped", "[s]\nui_variation=\"K-38 Quorvane\"\n", "s",
                 "ui_variation", "K-38 Quorvane"},
        ReadCase{"single_quotes_dropped", "[s]\nk='v w'\n", "s", "k", "v w"},
        ReadCase{"only_one_pair_dropped", "[s]\nk=\"\"v\"\"\n", "s", "k", "\"v\""},
        ReadCase{"unbalanced_quote_kept", "[s]\nk=\"K-38 Quorvane\n", "s", "k", "\"K-38 Quorvane"},
        ReadCase{"mismatched_quotes_kept", "[s]\nk=\"v'\n", "s", "k", "\"v'"},
        ReadCase{"blank_inside_quotes_kept", "[s]\nk=\" Blanco\"\n", "s", "k", " Blanco"},
        ReadCase{"inline_slash_comment_is_value", "[s]\nk=v // note\n", "s", "k", "v // note"},
        ReadCase{"inline_semicolon_is_value", "[s]\nk=2048;\n", "s", "k", "2048;"},
        ReadCase{"semicolon_line_is_comment", "[s]\n;k=old\nk=new\n", "s", "k", "new"},
        ReadCase{"slash_line_is_comment", "[s]\n//k=old\nk=new\n", "s", "k", "new"},
        ReadCase{"first_duplicate_key", "[s]\nk=first\nk=second\n", "s", "k", "first"},
        ReadCase{"first_duplicate_header", "[s]\nk=first\n[t]\nx=1\n[S]\nk=second\n", "s", "k",
                 "first"},
        ReadCase{"key_only_in_second_header", "[s]\na=1\n[s]\nk=second\n", "s", "k", nullptr},
        ReadCase{"bom_does_not_hide_first_section", "\xEF\xBB\xBF[fltsim.0]\r\nsim=k38tc\r\n",
                 "fltsim.0", "sim", "k38tc"},
        ReadCase{"header_comment_ignored", "[fuel]   // tanks\nk=v\n", "fuel", "k", "v"},
        ReadCase{"no_final_line_break", "[s]\nk=v", "s", "k", "v"},
        ReadCase{"cr_only_breaks", "[s]\rk=v\r", "s", "k", "v"},
        ReadCase{"equals_in_value", "[s]\nk=a=b\n", "s", "k", "a=b"},
        ReadCase{"value_case_kept", "[s]\nk=K38TC\n", "S", "K", "K38TC"},
        ReadCase{"key_before_any_header", "k=v\n[s]\n", "s", "k", nullptr},
        ReadCase{"unclosed_header_is_not_a_section", "[s\nk=v\n", "s", "k", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct PresenceCase {
  const char* name;
  std::string file;
  const char* section;
  bool present;
};

void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.name; }

class IniPresence : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(IniPresence, CountsOnlySectionsWithKeys) {
  const PresenceCase& c = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", c.file);
  EXPECT_EQ(TIniFile("Aircraft.cfg").SectionExists(c.section), c.present);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IniPresence,
    ::testing::Values(PresenceCase{"with_key", "[fltsim.3]\nk=v\n", "fltsim.3", true},
                      PresenceCase{"empty_value_is_a_key", "[fltsim.3]\nk=\n", "fltsim.3", true},
                      PresenceCase{"other_case", "[FLTSIM.3]\nk=v\n", "fltsim.3", true},
                      PresenceCase{"empty_header", "[fltsim.3]\n[fltsim.4]\nk=v\n", "fltsim.3",
                                   false},
                      PresenceCase{"only_comments", "[s]\n; k=v\n// k=v\n\n", "s", false},
                      PresenceCase{"text_without_equals", "[s]\njust text\n", "s", false},
                      PresenceCase{"absent", "[t]\nk=v\n", "s", false},
                      PresenceCase{"first_header_empty", "[s]\n[t]\nx=1\n[s]\nk=v\n", "s", false},
                      PresenceCase{"empty_file", "", "s", false}),
    [](const auto& info) { return std::string(info.param.name); });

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
