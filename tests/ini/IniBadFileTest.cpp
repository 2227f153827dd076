// Files no tool should have written: reads keep to the rules, writes keep every byte they do not
// change.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38 {
namespace {

std::string Garbage(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct BadFileCase {
  const char* name;
  std::string bytes;
  const char* expectedSim;  // what "sim" of "fltsim.0" reads as
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class IniBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(IniBadFile, ReadsByTheRulesAndWritesKeepEveryOtherByte) {
  const BadFileCase& c = GetParam();
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", c.bytes);
  TIniFile ini("Aircraft.cfg");
  EXPECT_EQ(ini.ReadString("fltsim.0", "sim", ""), c.expectedSim);
  EXPECT_FALSE(ini.SectionExists("fltsim.999"));

  ini.WriteString("fltsim.999", "title", "added");
  const std::string after = test::ReadBytes("Aircraft.cfg");
  EXPECT_EQ(after.substr(0, c.bytes.size()), c.bytes)
      << "the new section only follows the old bytes";
  EXPECT_EQ(ini.ReadString("fltsim.999", "title", ""), "added");
  EXPECT_EQ(ini.ReadString("fltsim.0", "sim", ""), c.expectedSim) << "the old value still reads";
}

const std::string kLongLine(1 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Rows, IniBadFile,
    ::testing::Values(
        BadFileCase{"binary_garbage", Garbage(std::size_t{64} * 1024, 1), ""},
        BadFileCase{"garbage_then_section", Garbage(4096, 2) + "\n[fltsim.0]\nsim=k38tc\n",
                    "k38tc"},
        BadFileCase{"nul_bytes_around_lines",
                    std::string("\0\0\n[fltsim.0]\nsim=k38tc\n\0x=\0\n", 26), "k38tc"},
        BadFileCase{"very_long_line_before", kLongLine + "\n[fltsim.0]\nsim=k38tc\n", "k38tc"},
        BadFileCase{"very_long_value", "[fltsim.0]\nsim=" + kLongLine + "\n", kLongLine.c_str()},
        BadFileCase{"no_final_line_break", "[fltsim.0]\r\nsim=k38tc", "k38tc"},
        BadFileCase{"mixed_line_breaks", "[fltsim.0]\nsim=k38tc\r\n\r[x]\r\ny=1\n", "k38tc"},
        BadFileCase{"only_line_breaks", "\r\n\n\r\r\n", ""},
        BadFileCase{"utf16_header_without_keys", std::string("\xFF\xFE[\0f\0]\0", 8), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k38
