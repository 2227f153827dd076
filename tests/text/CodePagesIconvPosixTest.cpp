// The code pages' tables against the C library's conversion, byte by byte: a wrong character in a
// table would rename a file or spoil a password without any other test noticing.

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "CodePages.h"

namespace k38::text {
namespace {

// What iconv makes of one byte of `charset`, or nothing when it refuses the byte.
std::optional<std::string> IconvToUtf8(const char* charset, char byte) {
  const iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {byte};
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(out, sizeof out - outLeft);
}

struct Charset {
  CodePage page;
  const char* name;
};
std::ostream& operator<<(std::ostream& o, const Charset& c) { return o << c.name; }

class CodePageIconvTest : public ::testing::TestWithParam<Charset> {};

TEST_P(CodePageIconvTest, EveryByteAsTheCLibraryConvertsIt) {
  ASSERT_NE(IconvToUtf8(GetParam().name, 'A'), std::nullopt)
      << "the C library has no converter for " << GetParam().name;
  int compared = 0;
  for (int b = 0; b <= 0xFF; ++b) {
    const char byte = static_cast<char>(b);
    const std::optional<std::string> want = IconvToUtf8(GetParam().name, byte);
    if (!want) continue;  // a byte the C library leaves undefined (five of Windows-1252)
    EXPECT_EQ(CodePageToUtf8(GetParam().page, std::string(1, byte)), *want) << "byte " << b;
    ++compared;
  }
  EXPECT_GE(compared, 251);
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageIconvTest,
                         ::testing::Values(Charset{CodePage::Cp437, "IBM437"},
                                           Charset{CodePage::Cp850, "IBM850"},
                                           Charset{CodePage::Windows1252, "CP1252"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k38::text
