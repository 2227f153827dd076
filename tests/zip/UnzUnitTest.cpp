// The unzip library's name rules (which entries a pattern selects, where a stored name lands) and
// the forms a typed password is tried in.

#include <gtest/gtest.h>

#include "PasswordVariants.h"
#include "PatternMatch.h"
#include "TargetName.h"

namespace k38::unz {
namespace {

struct PatternCase {
  const char* label;
  const char* name;
  const char* pattern;
  bool matches;
};
std::ostream& operator<<(std::ostream& o, const PatternCase& c) { return o << c.label; }

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, Matches) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches)
      << "\"" << c.name << "\" against \"" << c.pattern << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PatternTest,
    ::testing::Values(PatternCase{"StarDotStarMatchesDotted", "file.with.dots.txt", "*.*", true},
                      // The DOS meaning: "*.*" is every file, names without a dot included.
                      PatternCase{"StarDotStarMatchesNoDot", "README", "*.*", true},
                      PatternCase{"StarDotStarMatchesTrailingDot", "trailingdot.", "*.*", true},
                      PatternCase{"StarDotStarMatchesInFolder", "tex/LICENSE", "*.*", true},
                      PatternCase{"PrefixDotStarMatchesBareName", "panel", "panel.*", true},
                      PatternCase{"PrefixDotStarMatchesExtension", "panel.cfg", "panel.*", true},
                      PatternCase{"ExtensionSelects", "tex/a.bmp", "*.bmp", true},
                      PatternCase{"ExtensionRejects", "tex/a.dds", "*.bmp", false},
                      PatternCase{"CaseIgnored", "TEX/A.BMP", "*.bmp", true},
                      PatternCase{"QuestionMarkOneChar", "a1.bmp", "a?.bmp", true},
                      PatternCase{"QuestionMarkNotZero", "a.bmp", "a?.bmp", false},
                      PatternCase{"PlainNameMatchesLastElement", "tex/sub/b.bmp", "b.bmp", true},
                      PatternCase{"PathPatternMatchesWholeName", "tex/sub/b.bmp", "tex/*", true},
                      PatternCase{"PathPatternRejectsOtherFolder", "docs/b.bmp", "tex/*", false},
                      PatternCase{"BackslashIsASeparator", "tex\\sub\\b.bmp", "tex/sub/*", true},
                      PatternCase{"ManyStarsWithoutItsLastLetter",
                                  "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
                                  "*a*a*a*a*a*a*a*a*a*a*a*c", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PatternTest, NoPatternsMeansEverything) {
  EXPECT_TRUE(MatchesAnyPattern("anything", {}));
  EXPECT_FALSE(MatchesAnyPattern("a.dds", {"*.bmp", "*.cfg"}));
  EXPECT_TRUE(MatchesAnyPattern("a.cfg", {"*.bmp", "*.cfg"}));
}

struct NameCase {
  const char* label;
  std::string stored;
  bool keepFolders;
  bool ok;
  std::string file;
  std::vector<std::string> folders;
  fileio::NameRules rules = fileio::NameRules::Posix;
};
std::ostream& operator<<(std::ostream& o, const NameCase& c) { return o << c.label; }

class TargetNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(TargetNameTest, LandsInsideTheDestination) {
  const NameCase& c = GetParam();
  TargetName t = MakeTargetName(c.stored, c.keepFolders, c.rules);
  ASSERT_EQ(t.ok, c.ok) << t.refusal;
  if (!c.ok) {
    EXPECT_FALSE(t.refusal.empty()) << "a refusal says why";
    return;
  }
  EXPECT_EQ(t.file, c.file);
  EXPECT_EQ(t.folders, c.folders);
}

INSTANTIATE_TEST_SUITE_P(
    Flat, TargetNameTest,
    ::testing::Values(
        NameCase{"Plain", "a.bmp", false, true, "a.bmp", {}},
        NameCase{"FoldersDropped", "tex/sub/b.bmp", false, true, "b.bmp", {}},
        NameCase{"DotDotDropped", "../../evil.txt", false, true, "evil.txt", {}},
        NameCase{"AbsoluteDropped", "/etc/evil.txt", false, true, "evil.txt", {}},
        NameCase{"UncDropped", "//server/share/evil.txt", false, true, "evil.txt", {}},
        NameCase{"BackslashSplits", "C:\\Windows\\evil.txt", false, true, "evil.txt", {}},
        NameCase{"EmptyRefused", "", false, false, "", {}},
        NameCase{"DotRefused", ".", false, false, "", {}},
        NameCase{"DotDotRefused", "sub/..", false, false, "", {}},
        NameCase{"TrailingSlashRefused", "sub/", false, false, "", {}},
        NameCase{"ColonRefused", "good.txt:stream", false, false, "", {}},
        NameCase{"DriveRelativeRefused", "C:evil.txt", false, false, "", {}},
        NameCase{"NulRefused", std::string("te\0t", 4), false, false, "", {}},
        NameCase{"NewlineRefused", "a\nb.txt", false, false, "", {}},
        NameCase{"EscapeRefused", "\x1b[31mred.txt", false, false, "", {}},
        NameCase{"BellRefused", "ding\a.txt", false, false, "", {}},
        NameCase{"TabRefused", "a\tb.txt", false, false, "", {}},
        NameCase{"DeleteRefused", "a\x7f.txt", false, false, "", {}},
        NameCase{"HighBytesKept", "M\xc3\xbcller.txt", false, true, "M\xc3\xbcller.txt", {}},
        NameCase{"SpacesKept", "trailing space ", false, true, "trailing space ", {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Under Windows' rules the names Windows cannot hold are refused; names that only look like them
// are kept. (The rules of the running system are the default; these rows name theirs.)
constexpr auto kWindows = fileio::NameRules::Windows;
INSTANTIATE_TEST_SUITE_P(
    WindowsNames, TargetNameTest,
    ::testing::Values(
        NameCase{"LessThanRefused", "a<b.bmp", false, false, "", {}, kWindows},
        NameCase{"GreaterThanRefused", "a>b.bmp", false, false, "", {}, kWindows},
        NameCase{"QuoteRefused", "say \"hi\".txt", false, false, "", {}, kWindows},
        NameCase{"PipeRefused", "a|b.txt", false, false, "", {}, kWindows},
        NameCase{"QuestionMarkRefused", "why?.txt", false, false, "", {}, kWindows},
        NameCase{"StarRefused", "*.bmp", false, false, "", {}, kWindows},
        NameCase{"ControlCharacterRefused", "a\x01b.txt", false, false, "", {}, kWindows},
        NameCase{"TabRefused", "a\tb.txt", false, false, "", {}, kWindows},
        NameCase{"DelRefused", "a\x7f.txt", false, false, "", {}, kWindows},
        NameCase{"TrailingDotRefused", "readme.", false, false, "", {}, kWindows},
        NameCase{"TrailingSpaceRefused", "trailing space ", false, false, "", {}, kWindows},
        NameCase{"DeviceRefused", "CON", false, false, "", {}, kWindows},
        NameCase{"DeviceWithExtensionRefused", "nul.txt", false, false, "", {}, kWindows},
        NameCase{"DeviceInAnyCaseRefused", "Aux.Bmp", false, false, "", {}, kWindows},
        NameCase{"DeviceBeforeSpacesRefused", "prn .txt", false, false, "", {}, kWindows},
        NameCase{"NumberedDeviceRefused", "com1.bmp", false, false, "", {}, kWindows},
        NameCase{"PrinterPortRefused", "LPT9", false, false, "", {}, kWindows},
        NameCase{"ConsoleInputRefused", "conin$", false, false, "", {}, kWindows},
        NameCase{"DeviceFolderRefused", "aux/x.txt", true, false, "", {}, kWindows},
        NameCase{"TrailingDotFolderRefused", "tex./x.txt", true, false, "", {}, kWindows},
        NameCase{"StarFolderRefused", "*/x.txt", true, false, "", {}, kWindows},
        NameCase{"DeviceFolderDroppedWhenFlat", "aux/x.txt", false, true, "x.txt", {}, kWindows},
        NameCase{"LongerThanADeviceKept", "CONSOLE.txt", false, true, "CONSOLE.txt", {}, kWindows},
        NameCase{"DeviceNumberTenKept", "COM10.bmp", false, true, "COM10.bmp", {}, kWindows},
        NameCase{"DevicePrefixKept", "nul_map.bmp", false, true, "nul_map.bmp", {}, kWindows},
        NameCase{"DeviceAfterTheDotKept", "map.con", false, true, "map.con", {}, kWindows},
        NameCase{"InnerDotsKept", "k38.tail.bmp", false, true, "k38.tail.bmp", {}, kWindows},
        NameCase{"Utf8Kept", "\xc3\x96lfarbe.bmp", false, true, "\xc3\x96lfarbe.bmp", {}, kWindows},
        NameCase{"LeadingSpaceKept", " read me.txt", false, true, " read me.txt", {}, kWindows},
        NameCase{"ColonRefusedToo", "good.txt:stream", false, false, "", {}, kWindows},
        NameCase{"DeviceKeptUnderPosixRules", "nul.txt", false, true, "nul.txt", {}},
        NameCase{"AngleKeptUnderPosixRules", "a<b.bmp", false, true, "a<b.bmp", {}},
        NameCase{"TrailingDotKeptUnderPosixRules", "readme.", false, true, "readme.", {}}),
    [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    WithFolders, TargetNameTest,
    ::testing::Values(NameCase{"FoldersKept", "tex/sub/b.bmp", true, true, "b.bmp", {"tex", "sub"}},
                      NameCase{
                          "ClimbingDropped", "a/../../b/c.txt", true, true, "c.txt", {"a", "b"}},
                      NameCase{"RootDropped", "/etc/x.txt", true, true, "x.txt", {"etc"}},
                      NameCase{"DriveRefused", "C:\\Windows\\x.txt", true, false, "", {}},
                      NameCase{"ControlInFolderRefused", "a\nb/x.txt", true, false, "", {}}),
    [](const auto& info) { return std::string(info.param.label); });

struct VariantCase {
  const char* label;
  std::string typed;
  std::vector<std::string> forms;
};
std::ostream& operator<<(std::ostream& o, const VariantCase& c) { return o << c.label; }

class PasswordVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(PasswordVariantTest, TypedThenCp437ThenCp850ThenWindows1252) {
  EXPECT_EQ(PasswordVariants(GetParam().typed), GetParam().forms);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PasswordVariantTest,
    ::testing::Values(
        VariantCase{"AsciiHasOneForm", "secret", {"secret"}},
        VariantCase{
            "UmlautInAllThree", "M\xc3\xbcller", {"M\xc3\xbcller", "M\x81ller", "M\xfcller"}},
        // Western Europe's DOS letters that 437 lacks.
        VariantCase{
            "OSlashIn850And1252", "\xc3\x98rsted", {"\xc3\x98rsted", "\x9drsted", "\xd8rsted"}},
        VariantCase{"DotlessIOnlyIn850", "\xc4\xb1", {"\xc4\xb1", "\xd5"}},
        VariantCase{"EuroOnlyInWindows1252", "\xe2\x82\xac", {"\xe2\x82\xac", "\x80"}},
        VariantCase{"BoxDrawingOnlyInCp437", "\xe2\x95\xac", {"\xe2\x95\xac", "\xce"}},
        VariantCase{"NotInEitherPage", "\xe6\x97\xa5", {"\xe6\x97\xa5"}},
        VariantCase{"BrokenUtf8KeptAsTyped", "a\xff", {"a\xff"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace k38::unz
