// Writing through TIniFile: one write changes one line, adds one line to its section, or adds the
// section at the end; every other byte stays as it was. Every row runs on the 8-bit file and on its
// UTF-16 saves of both byte orders, whose bytes must stay UTF-16 of their order.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "EncodingRows.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38 {
namespace {

using test::Encoding;

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  std::string value;
  std::string after;
  bool eightBitOnly = false;  // the row's bytes mean something only in an 8-bit file
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWrite : public ::testing::TestWithParam<std::tuple<WriteCase, Encoding>> {};

TEST_P(IniWrite, ChangesOnlyTheExpectedBytes) {
  const auto& [c, encoding] = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", test::AsFile(c.before, encoding));
  {
    TIniFile ini("Aircraft.cfg");
    ini.WriteString(c.section, c.key, c.value);
  }
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), test::AsFile(c.after, encoding));
}

const auto kRowName = [](const auto& info) {
  return std::string(std::get<0>(info.param).name) + test::Suffix(std::get<1>(info.param));
};

const std::string kBom = "\xEF\xBB\xBF";
const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Replace, IniWrite,
    ::testing::ValuesIn(test::WithEncodings(std::vector<WriteCase>{
        WriteCase{"keeps_spacing", "[s]\nk = old\nz=1\n", "s", "k", "new", "[s]\nk = new\nz=1\n"},
        WriteCase{"keeps_tab_alignment", "[s]\ntitle\t\t=\told\r\n", "s", "title", "new",
                  "[s]\ntitle\t\t=\tnew\r\n"},
        WriteCase{"empty_value_leaves_nothing_after_equals", "[s]\nk = old\n", "s", "k", "",
                  "[s]\nk =\n"},
        WriteCase{"value_into_empty_key", "[s]\nk=\n", "s", "k", "v", "[s]\nk=v\n"},
        WriteCase{"quoted_and_commented_value_replaced_whole", "[s]\nk = \"old\" ; note\n", "s",
                  "k", "new", "[s]\nk = new\n"},
        WriteCase{"key_and_section_in_other_case", "[FLTSIM.0]\nSim=x\n", "fltsim.0", "sim",
                  "k38tc", "[FLTSIM.0]\nSim=k38tc\n"},
        WriteCase{"last_line_without_break_stays_so", "[s]\r\nk=old", "s", "k", "new",
                  "[s]\r\nk=new"},
        WriteCase{"first_duplicate_key_only", "[s]\nk=1\nk=2\n", "s", "k", "x", "[s]\nk=x\nk=2\n"},
        WriteCase{"first_duplicate_header_only", "[s]\nk=1\n[t]\n[s]\nk=2\n", "s", "k", "x",
                  "[s]\nk=x\n[t]\n[s]\nk=2\n"},
        WriteCase{"bom_kept", kBom + "[s]\nk=1\n", "s", "k", "2", kBom + "[s]\nk=2\n", true},
        WriteCase{"eight_bit_bytes_kept", "[s]\n// \xA9 1999\nk=\xE9t\xE9\n", "s", "k", "\x96",
                  "[s]\n// \xA9 1999\nk=\x96\n"},
        // The platform's reading, where a first version of the engine differed from it.
        WriteCase{"name_only_line_gets_the_value", "[s]\nk\nz=1\n", "s", "k", "v",
                  "[s]\nk=v\nz=1\n"},
        WriteCase{"name_only_line_keeps_its_indent_and_break", "[s]\r\n  K \t\r\nk=hidden\r\n", "s",
                  "k", "v", "[s]\r\n  K=v\r\nk=hidden\r\n"},
        WriteCase{"text_hidden_behind_nul_goes_with_the_value", "[s]\nk=x" + kNul + "y\nz=1\n", "s",
                  "k", "new", "[s]\nk=new\nz=1\n"},
        WriteCase{"vertical_tab_and_form_feed_are_blanks", "[\vs\f]\n\vk\f=\fold\v\n", "s", "k",
                  "new", "[\vs\f]\n\vk\f=\fnew\n"},
        WriteCase{"ctrl_z_after_the_value_is_a_blank", "[fltsim.0]\r\nsim=old\x1A", "fltsim.0",
                  "sim", "k38tc", "[fltsim.0]\r\nsim=k38tc"}})),
    kRowName);

INSTANTIATE_TEST_SUITE_P(
    AddKey, IniWrite,
    ::testing::ValuesIn(test::WithEncodings(std::vector<WriteCase>{
        WriteCase{"after_last_key_before_blank_and_banner", "[s]\na=1\n\n; banner\n[t]\nx=1\n", "s",
                  "k", "v", "[s]\na=1\nk=v\n\n; banner\n[t]\nx=1\n"},
        WriteCase{"after_header_of_empty_section", "[s]\n[t]\nx=1\n", "s", "k", "v",
                  "[s]\nk=v\n[t]\nx=1\n"},
        WriteCase{"commented_key_is_not_the_key", "[s]\n;k=old\n", "s", "k", "v",
                  "[s]\nk=v\n;k=old\n"},
        WriteCase{"empty_value_written_as_key_equals", "[s]\na=1\n", "s", "k", "",
                  "[s]\na=1\nk=\n"},
        WriteCase{"takes_the_break_of_the_line_it_follows", "[s]\na=1\r\n[t]\nx=1\n", "s", "k", "v",
                  "[s]\na=1\r\nk=v\r\n[t]\nx=1\n"},
        WriteCase{"after_last_line_without_break", "[s]\r\na=1", "s", "k", "v",
                  "[s]\r\na=1\r\nk=v"},
        WriteCase{"into_first_of_duplicate_headers", "[s]\na=1\n[s]\nb=2\n", "s", "k", "v",
                  "[s]\na=1\nk=v\n[s]\nb=2\n"},
        WriteCase{"name_only_line_is_not_the_last_key", "[s]\na=1\nnote\n", "s", "k", "v",
                  "[s]\na=1\nk=v\nnote\n"},
        WriteCase{"key_hidden_behind_nul_is_not_the_key", "[s]\n" + kNul + "k=old\n", "s", "k", "v",
                  "[s]\nk=v\n" + kNul + "k=old\n"}})),
    kRowName);

INSTANTIATE_TEST_SUITE_P(
    AddSection, IniWrite,
    ::testing::ValuesIn(test::WithEncodings(std::vector<WriteCase>{
        WriteCase{"at_end_after_a_blank_line", "[s]\na=1\n", "t", "k", "v",
                  "[s]\na=1\n\n[t]\nk=v\n"},
        WriteCase{"no_second_blank_line", "[s]\na=1\n\n", "t", "k", "v", "[s]\na=1\n\n[t]\nk=v\n"},
        WriteCase{"crlf_file", "[s]\r\na=1\r\n", "t", "k", "v", "[s]\r\na=1\r\n\r\n[t]\r\nk=v\r\n"},
        WriteCase{"file_without_final_break_keeps_ending_so", "[s]\r\na=1", "t", "k", "v",
                  "[s]\r\na=1\r\n\r\n[t]\r\nk=v"},
        WriteCase{"mixed_breaks_follow_the_last_line", "[s]\na=1\n[u]\r\nb=2\r\n", "t", "k", "v",
                  "[s]\na=1\n[u]\r\nb=2\r\n\r\n[t]\r\nk=v\r\n"},
        WriteCase{"empty_file", "", "t", "k", "v", "[t]\r\nk=v\r\n"},
        WriteCase{"bom_only", kBom, "t", "k", "v", kBom + "[t]\r\nk=v\r\n", true},
        WriteCase{"only_lf_file_without_break_uses_lf", "x=1\ny=2", "t", "k", "v",
                  "x=1\ny=2\n\n[t]\nk=v"},
        WriteCase{"section_named_like_a_key_elsewhere", "[s]\nt=1\n", "t", "k", "v",
                  "[s]\nt=1\n\n[t]\nk=v\n"},
        WriteCase{"header_with_a_bracket_after_it_is_another_section",
                  "[fltsim.1] // repaint [v2]\r\nk=v\r\n", "fltsim.1", "k", "x",
                  "[fltsim.1] // repaint [v2]\r\nk=v\r\n\r\n[fltsim.1]\r\nk=x\r\n"},
        WriteCase{"ctrl_z_line_at_the_end_stays", "[s]\r\na=1\r\n\x1A", "t", "k", "v",
                  "[s]\r\na=1\r\n\x1A\r\n\r\n[t]\r\nk=v"}})),
    kRowName);

INSTANTIATE_TEST_SUITE_P(
    ValueStaysOnItsLine, IniWrite,
    ::testing::ValuesIn(test::WithEncodings(std::vector<WriteCase>{
        WriteCase{"trailing_crlf_dropped", "[s]\nk=old\n", "s", "k", "v\r\n", "[s]\nk=v\n"},
        WriteCase{"trailing_breaks_dropped", "[s]\nk=old\n", "s", "k", "v\n\r\n\n", "[s]\nk=v\n"},
        WriteCase{"inner_breaks_become_blanks", "[s]\nk=old\n", "s", "k", "a\r\n[t]\nb\rc",
                  "[s]\nk=a [t] b c\n"},
        WriteCase{"only_breaks_is_empty", "[s]\nk=old\n", "s", "k", "\r\n", "[s]\nk=\n"},
        WriteCase{"nul_ends_the_value", "[s]\nk=old\n", "s", "k", std::string("a\0b", 3),
                  "[s]\nk=a\n"}})),
    kRowName);

// UTF-16 files with bytes an 8-bit row cannot make: characters beyond Latin-1 and an odd last
// byte stay as they were; the value written is the program's 8-bit text, saved as UTF-16 of the
// file's byte order. The bytes are written little-endian; the big-endian row swaps each pair.
class IniWriteUtf16 : public ::testing::TestWithParam<Encoding> {
 protected:
  std::string InOrder(std::string littleEndian) const {
    if (GetParam() == Encoding::Utf16Be) {
      for (std::size_t i = 0; i + 1 < littleEndian.size(); i += 2) {
        std::swap(littleEndian[i], littleEndian[i + 1]);
      }
    }
    return littleEndian;
  }
};

TEST_P(IniWriteUtf16, KeepsEveryCodeUnitItDoesNotChange) {
  test::ScratchFolder folder;
  const std::string euroAndFace("\xAC\x20\x3D\xD8\x00\xDE", 6);
  const std::string head = std::string("\xFF\xFE[\0s\0]\0\r\0\n\0", 12);
  const std::string keep = std::string("a\0=\0", 4) + euroAndFace + std::string("\r\0\n\0", 4);
  test::WriteBytes("Aircraft.cfg", InOrder(head + keep + std::string("k\0=\0o\0\r\0\n\0X", 11)));
  TIniFile("Aircraft.cfg").WriteString("s", "k", "\xE9");
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"),
            InOrder(head + keep + std::string("k\0=\0\xE9\0\r\0\n\0X", 11)))
      << "only the value's code unit changes; the odd byte stays at the end";
  TIniFile("Aircraft.cfg").WriteString("t", "k", "v");
  EXPECT_EQ(
      test::ReadBytes("Aircraft.cfg"),
      InOrder(head + keep +
              std::string("k\0=\0\xE9\0\r\0\n\0\r\0\n\0[\0t\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0X", 35)))
      << "a new section is UTF-16 of the same byte order too";
  EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("s", "a", ""), "??")
      << "the characters beyond Latin-1 read as the platform's conversion gives them";
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, IniWriteUtf16,
                         ::testing::Values(Encoding::Utf16, Encoding::Utf16Be),
                         [](const auto& info) {
                           return info.param == Encoding::Utf16 ? "little_endian" : "big_endian";
                         });

// The section of a write chosen when the write is made, from the file as it is then.
TEST(IniWriteChosenSection, SeesTheFileAsItIsAndWritesWhereItSays) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", "[s.1]\r\nk=v\r\n");
  TIniFile ini("Aircraft.cfg");
  TIniFile("Aircraft.cfg").WriteString("s.2", "k", "v");  // another writer, after our last read
  const std::string section = ini.WriteStringInChosenSection(
      [] { return TIniFile("Aircraft.cfg").SectionExists("s.2") ? "s.3" : "s.2"; }, "k", "mine");
  EXPECT_EQ(section, "s.3");
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"),
            "[s.1]\r\nk=v\r\n\r\n[s.2]\r\nk=v\r\n\r\n[s.3]\r\nk=mine\r\n");
}

TEST(IniWriteChosenSection, AChoiceThatFailsWritesNothing) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", "[s.1]\r\nk=v\r\n");
  TIniFile ini("Aircraft.cfg");
  EXPECT_THROW(ini.WriteStringInChosenSection(
                   []() -> std::string { throw std::length_error("no room"); }, "k", "v"),
               std::length_error);
  EXPECT_THROW(ini.WriteStringInChosenSection([] { return std::string("a]b"); }, "k", "v"),
               EIniFileException)
      << "a section that cannot be written is refused";
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), "[s.1]\r\nk=v\r\n");
}

TEST(IniWriteThenRead, EmptyHeaderBecomesPresent) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", "[fltsim.3]\n[fltsim.4]\nk=v\n");
  TIniFile ini("Aircraft.cfg");
  EXPECT_FALSE(ini.SectionExists("fltsim.3"));
  ini.WriteString("fltsim.3", "title", "x");
  EXPECT_TRUE(ini.SectionExists("fltsim.3")) << "after a write into it the section is present";
  EXPECT_EQ(ini.ReadString("fltsim.3", "title", ""), "x");
}

TEST(IniWriteThenRead, EmptyValueKeepsTheKey) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", "[s]\nk=v\n");
  TIniFile ini("Aircraft.cfg");
  ini.WriteString("s", "k", "");
  EXPECT_EQ(ini.ReadString("s", "k", "<gone>"), "") << "an empty write never deletes the key";
  EXPECT_TRUE(ini.SectionExists("s"));
}

TEST(IniWriteThenRead, MissingFileIsCreated) {
  test::ScratchFolder folder;
  TIniFile("Aircraft.cfg").WriteString("s", "k", "v");
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), "[s]\r\nk=v\r\n");
}

TEST(IniWriteThenRead, ReleaseAddsNothing) {
  test::ScratchFolder folder;
  const std::string before = "; tuned for years\r\n[s]\r\nk = v \r\n";
  test::WriteBytes("Aircraft.cfg", before);
  {
    TIniFile ini("Aircraft.cfg");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
    ini.UpdateFile();
  }
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), before) << "reads and release keep the file as it was";
}

}  // namespace
}  // namespace k38
