// Entries that are not what they look like: folders that hold data, names with control
// characters, names flagged as UTF-8 that are not, and special files. Each is refused (or its name
// read as it was meant), counts as an error of the run, and the first is told once after it.

#include "ExtractFixture.h"

namespace k38::test {
namespace {

constexpr std::uint32_t kFolderMode = 0040755;

struct HostileCase {
  const char* label;
  FixtureEntry entry;
  std::vector<std::string> files;  // what lands beside "good.txt"
  std::string refusal;             // part of the error's text; empty: no error
};
std::ostream& operator<<(std::ostream& o, const HostileCase& c) { return o << c.label; }

class HostileEntryTest : public ExtractFixture,
                         public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileEntryTest, IsRefusedAndToldOrReadAsMeant) {
  const HostileCase& c = GetParam();
  Prepare(MakeZip({c.entry, {"good.txt", "good"}}));
  const int unpacked = zm.Extract();

  std::vector<std::string> want = c.files;
  want.push_back("good.txt");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(FileNames(dest), want);
  EXPECT_EQ(unpacked, static_cast<int>(want.size()));
  if (c.refusal.empty()) {
    EXPECT_FALSE(zm.HadErrors()) << zm.ErrorTexts().front();
    EXPECT_TRUE(host.shown.empty());
    return;
  }
  ASSERT_EQ(zm.ErrorTexts().size(), 1u) << "the entry counts as an error of the run";
  EXPECT_NE(zm.ErrorTexts()[0].find(c.refusal), std::string::npos) << zm.ErrorTexts()[0];
  ASSERT_EQ(host.shown.size(), 1u) << "the failure is told once, in the component's own box";
  EXPECT_EQ(host.shown[0].rfind("Could not unpack ", 0), 0u) << host.shown[0];
  EXPECT_NE(host.shown[0].find(c.refusal), std::string::npos) << host.shown[0];
}

const char* const kSpecial = "it is a special file (a pipe, a device or a socket)";
const char* const kNotAllowed = "a character that is not allowed";

INSTANTIATE_TEST_SUITE_P(
    Entries, HostileEntryTest,
    ::testing::Values(
        HostileCase{
            "FolderNameWithData", {"tex/", "data"}, {}, "marked as a folder but holds data"},
        HostileCase{"BackslashFolderNameWithData", {"tex\\", "data"}, {}, "holds data"},
        HostileCase{
            "UnixFolderModeWithData", {"tex", "data", false, kFolderMode}, {}, "holds data"},
        HostileCase{
            "DosFolderAttributeWithData", {"tex", "data", false, 0, 0, 0x10}, {}, "holds data"},
        HostileCase{"EmptyFolderIsNoError", {"tex/", ""}, {}, ""},
        HostileCase{"Newline", {"a\nb.txt", "x"}, {}, kNotAllowed},
        HostileCase{"Escape", {"\x1b[2Jx.txt", "x"}, {}, kNotAllowed},
        HostileCase{"Bell", {"ding\a.txt", "x"}, {}, kNotAllowed},
        HostileCase{"Tab", {"a\tb.txt", "x"}, {}, kNotAllowed},
        HostileCase{"Delete", {"a\x7f.txt", "x"}, {}, kNotAllowed},
        // A lone continuation byte under the UTF-8 flag: the DOS code page, where 0x81 is "ü".
        HostileCase{"InvalidUtf8ReadAsCp437",
                    {"M\x81ller.txt", "x", false, 0100644, 0x0800},
                    {"M\xc3\xbcller.txt"},
                    ""},
        HostileCase{"ValidUtf8Kept",
                    {"M\xc3\xbcller.txt", "x", false, 0100644, 0x0800},
                    {"M\xc3\xbcller.txt"},
                    ""},
        HostileCase{"Fifo", {"pipe.txt", "x", false, 0010644}, {}, kSpecial},
        HostileCase{"CharacterDevice", {"tty.txt", "x", false, 0020644}, {}, kSpecial},
        HostileCase{"BlockDevice", {"disk.txt", "x", false, 0060644}, {}, kSpecial},
        HostileCase{"Socket", {"sock.txt", "x", false, 0140644}, {}, kSpecial}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExtractFixture, TheFirstFailureIsToldOnceWithTheNumberOfTheRest) {
  Prepare(MakeZip(
      {{"good.txt", "good"}, {"one\n.txt", "x"}, {"two\n.txt", "x"}, {"three\n.txt", "x"}}));
  EXPECT_EQ(zm.Extract(), 1);
  EXPECT_EQ(zm.ErrorTexts().size(), 3u) << "every failure is kept";
  EXPECT_EQ(host.shown,
            (std::vector<std::string>{
                "Could not unpack one\\x0A.txt: its name holds a character that is not allowed "
                "(a control character or ':'). 2 more entries were not unpacked."}));
}

}  // namespace
}  // namespace k38::test
