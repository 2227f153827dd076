// The one text codec: UTF-8 both ways, and the three code pages to and from UTF-8.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "CodePages.h"
#include "Printable.h"
#include "Utf8.h"

namespace k38::text {
namespace {

struct Utf8Case {
  const char* label;
  std::string bytes;
  std::optional<char32_t> code;  // nothing: no well-formed sequence starts there
  Surrogates surrogates = Surrogates::Refused;
};
std::ostream& operator<<(std::ostream& o, const Utf8Case& c) { return o << c.label; }

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesAndEncodesBack) {
  const Utf8Case& c = GetParam();
  const std::optional<DecodedCodePoint> decoded = DecodeUtf8At(c.bytes, 0, c.surrogates);
  ASSERT_EQ(decoded.has_value(), c.code.has_value()) << "whether the sequence is well-formed";
  const bool surrogate = c.code && *c.code >= 0xD800 && *c.code <= 0xDFFF;
  EXPECT_EQ(IsValidUtf8(c.bytes), c.code.has_value() && !surrogate)
      << "the check takes what decodes, and never a surrogate";
  if (!decoded) return;
  EXPECT_EQ(decoded->code, *c.code);
  EXPECT_EQ(decoded->length, c.bytes.size()) << "the whole sequence is taken";
  std::string encoded;
  AppendUtf8(encoded, *c.code);
  EXPECT_EQ(encoded, c.bytes) << "the way back gives the same bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Test,
    ::testing::Values(Utf8Case{"Ascii", "A", U'A'}, Utf8Case{"Nul", std::string(1, '\0'), U'\0'},
                      Utf8Case{"TwoBytes", "\xC3\xBC", 0xFC},
                      Utf8Case{"ThreeBytes", "\xE2\x82\xAC", 0x20AC},
                      Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", 0x1F600},
                      Utf8Case{"Highest", "\xF4\x8F\xBF\xBF", 0x10FFFF},
                      Utf8Case{"PastHighest", "\xF4\x90\x80\x80", std::nullopt},
                      Utf8Case{"OverlongTwoBytes", "\xC0\xAF", std::nullopt},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", std::nullopt},
                      Utf8Case{"OverlongFourBytes", "\xF0\x80\x80\xAF", std::nullopt},
                      Utf8Case{"SurrogateRefused", "\xED\xA0\x80", std::nullopt},
                      // The INI engine keeps a lone surrogate of a UTF-16 file this way.
                      Utf8Case{"SurrogateAccepted", "\xED\xA0\x80", 0xD800, Surrogates::Accepted},
                      Utf8Case{"CutShort", "\xE2\x82", std::nullopt},
                      Utf8Case{"LoneContinuationByte", "\x80", std::nullopt},
                      Utf8Case{"ContinuationMissing", "\xC3\x41", std::nullopt},
                      Utf8Case{"NeverALead", "\xFF", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

struct PageCase {
  const char* label;
  CodePage page;
  std::string bytes;
  std::string utf8;
};
std::ostream& operator<<(std::ostream& o, const PageCase& c) { return o << c.label; }

class CodePageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(CodePageTest, BothWays) {
  const PageCase& c = GetParam();
  EXPECT_EQ(CodePageToUtf8(c.page, c.bytes), c.utf8);
  EXPECT_EQ(Utf8ToCodePage(c.page, c.utf8), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, CodePageTest,
    ::testing::Values(
        // Below 0x80 every page is ASCII, controls included, so the name checks still see them.
        PageCase{"Cp437LowerHalf", CodePage::Cp437, std::string("\0A\x1F\x7F", 4),
                 std::string("\0A\x1F\x7F", 4)},
        PageCase{"Cp437Umlaut", CodePage::Cp437, "M\x81ller", "M\xC3\xBCller"},
        PageCase{"Cp437BoxDrawing", CodePage::Cp437, "\xCE", "\xE2\x95\xAC"},
        PageCase{"Cp437Yen", CodePage::Cp437, "\x9D", "\xC2\xA5"},
        PageCase{"Cp437Alpha", CodePage::Cp437, "\xE0", "\xCE\xB1"},
        PageCase{"Cp850LowerHalf", CodePage::Cp850, std::string("\0A\x1F\x7F", 4),
                 std::string("\0A\x1F\x7F", 4)},
        PageCase{"Cp850Umlaut", CodePage::Cp850, "M\x81ller", "M\xC3\xBCller"},
        PageCase{"Cp850OSlash", CodePage::Cp850, "\x9D", "\xC3\x98"},
        PageCase{"Cp850DotlessI", CodePage::Cp850, "\xD5", "\xC4\xB1"},
        PageCase{"Cp850DoubleLowLine", CodePage::Cp850, "\xF2", "\xE2\x80\x97"},
        PageCase{"Windows1252LowerHalf", CodePage::Windows1252, std::string("\0A\x1F\x7F", 4),
                 std::string("\0A\x1F\x7F", 4)},
        PageCase{"Windows1252Euro", CodePage::Windows1252, "\x80", "\xE2\x82\xAC"},
        PageCase{"Windows1252YDiaeresis", CodePage::Windows1252, "\x9F", "\xC5\xB8"},
        PageCase{"Windows1252UnusedByte", CodePage::Windows1252, "\x81", "\xC2\x81"},
        PageCase{"Windows1252Umlaut", CodePage::Windows1252, "M\xFCller", "M\xC3\xBCller"}),
    [](const auto& info) { return std::string(info.param.label); });

struct MissingCase {
  const char* label;
  CodePage page;
  std::string utf8;
};
std::ostream& operator<<(std::ostream& o, const MissingCase& c) { return o << c.label; }

class NotInCodePageTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(NotInCodePageTest, GivesNothing) {
  EXPECT_EQ(Utf8ToCodePage(GetParam().page, GetParam().utf8), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, NotInCodePageTest,
    ::testing::Values(MissingCase{"OSlashNotIn437", CodePage::Cp437, "\xC3\x98"},
                      MissingCase{"EuroNotIn850", CodePage::Cp850, "\xE2\x82\xAC"},
                      MissingCase{"BoxDrawingNotIn1252", CodePage::Windows1252, "\xE2\x95\xAC"},
                      MissingCase{"JapaneseInNone", CodePage::Cp437, "\xE6\x97\xA5"},
                      MissingCase{"BrokenUtf8", CodePage::Windows1252, "a\xFF"},
                      MissingCase{"SurrogateForm", CodePage::Cp850, "\xED\xA0\x80"}),
    [](const auto& info) { return std::string(info.param.label); });

class WholeCodePageTest : public ::testing::TestWithParam<CodePage> {};

TEST_P(WholeCodePageTest, EveryUpperByteIsOneCharacterAndComesBack) {
  std::set<std::string> seen;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = CodePageToUtf8(GetParam(), byte);
    EXPECT_TRUE(IsValidUtf8(utf8) && utf8.size() >= 2) << "byte " << b;
    EXPECT_TRUE(seen.insert(utf8).second) << "byte " << b << " repeats an earlier character";
    EXPECT_EQ(Utf8ToCodePage(GetParam(), utf8), byte) << "byte " << b;
  }
}

std::string PageName(const ::testing::TestParamInfo<CodePage>& info) {
  switch (info.param) {
    case CodePage::Cp437:
      return "Cp437";
    case CodePage::Cp850:
      return "Cp850";
    case CodePage::Windows1252:
      break;
  }
  return "Windows1252";
}

INSTANTIATE_TEST_SUITE_P(Pages, WholeCodePageTest,
                         ::testing::Values(CodePage::Cp437, CodePage::Cp850, CodePage::Windows1252),
                         PageName);

struct PrintableCase {
  const char* label;
  std::string text;
  std::string shown;
};
std::ostream& operator<<(std::ostream& o, const PrintableCase& c) { return o << c.label; }

class PrintableTest : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, ControlsWrittenOutTheRestKept) {
  EXPECT_EQ(Printable(GetParam().text), GetParam().shown);
  EXPECT_EQ(Printable(GetParam().shown), GetParam().shown)
      << "what is shown once is shown the same again";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTest,
    ::testing::Values(PrintableCase{"Nul", std::string("te\0st", 5), "te\\x00st"},
                      PrintableCase{"LineBreaksAndTab", "a\r\n\tb", "a\\x0D\\x0A\\x09b"},
                      PrintableCase{"EscapeAndDelete", "\x1B[2J\x7F", "\\x1B[2J\\x7F"},
                      PrintableCase{"C1Controls", "\xC2\x80\xC2\x85\xC2\x9F",
                                    "\\u0080\\u0085\\u009F"},
                      // The neighbours of the C1 controls in UTF-8 are letters and spaces.
                      PrintableCase{"NoBreakSpaceAndLetters", "\xC2\xA0\xC3\xA9\xE6\x97\xA5",
                                    "\xC2\xA0\xC3\xA9\xE6\x97\xA5"},
                      PrintableCase{"BackslashKept", "a\\x00", "a\\x00"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Quoted, PutsThePrintableTextInQuotes) {
  EXPECT_EQ(Quoted(std::string("a\0b", 3)), "\"a\\x00b\"");
}

}  // namespace
}  // namespace k38::text
