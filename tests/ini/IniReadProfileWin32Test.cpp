// The read table checked against its reference: the same bytes read by the system's own profile
// function, GetPrivateProfileStringA. Left out: the rows that record a choice of our engine rather
// than the system's reading (engineChoice), and the rows where wine's profile code, which these
// tests run on, is known to read otherwise than the table says (each with what wine returns).

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "EncodingRows.h"
#include "IniReadRows.h"
#include "ScratchFolder.h"

namespace k38 {
namespace {

using test::Encoding;

const std::set<std::string> kWineReadsOtherwise = {
    "name_only_line_reads_empty",                  // wine: the key is absent (the default)
    "name_only_line_hides_a_later_value",          // wine: the default, neither "" nor "v"
    "utf16_beyond_latin1_reads_as_question_mark",  // wine: "\x80??" (the euro sign in code page
                                                   // 1252, the ANSI code page it runs with)
    "utf16_odd_last_byte_ignored",                 // wine: "v?"
    // Big-endian files wine reads as the table says, except where it reads little-endian ones
    // otherwise too, and in the same way.
    "utf16_big_endian_beyond_latin1_reads_as_question_mark",  // wine: "\x80??"
    "utf16_big_endian_odd_last_byte_ignored",                 // wine: "v?"
};

std::vector<test::ReadCase> SystemRows() {
  std::vector<test::ReadCase> rows;
  for (const test::ReadCase& row : test::IniReadRows()) {
    if (!row.engineChoice && !kWineReadsOtherwise.contains(row.name)) rows.push_back(row);
  }
  return rows;
}

class IniReadByTheSystem : public ::testing::TestWithParam<std::tuple<test::ReadCase, Encoding>> {};

TEST_P(IniReadByTheSystem, ReturnsWhatTheTableSays) {
  const auto& [c, encoding] = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", test::AsFile(c.file, encoding));
  // A name without a folder would be looked for in the Windows folder.
  const std::string path = std::filesystem::absolute("Aircraft.cfg").string();
  std::string value(4096, '\0');
  const DWORD length = ::GetPrivateProfileStringA(c.section, c.key, "<default>", value.data(),
                                                  static_cast<DWORD>(value.size()), path.c_str());
  value.resize(length);
  EXPECT_EQ(value, c.expected.value_or("<default>"));
}

INSTANTIATE_TEST_SUITE_P(Rows, IniReadByTheSystem,
                         ::testing::ValuesIn(test::WithEncodings(SystemRows())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  test::Suffix(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace k38
