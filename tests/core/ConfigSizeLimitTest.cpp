// One size limit for the start-up check and the entry writer: the check refuses, with its own
// text and before anything is written, a file that would not take the sixteen keys, and the keys
// fit in the room it leaves. The files are padded with NULs by resizing them, so a refusal costs
// no disk.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeMainWindow.h"
#include "IniDocument.h"
#include "IniEncoding.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "StartupCheck.h"
#include "VariationEntry.h"

namespace k38 {
namespace {

using test::FakeMainWindow;
using Op = FakeMainWindow::Op;

const std::string kAircraft = "[fltsim.0]\r\nsim=k38tc\r\n";

std::string InEncoding(const std::string& text, bool utf16) {
  // The byte order mark as UTF-8, so that it becomes FF FE.
  return utf16 ? ini::Utf8ToUtf16("\xEF\xBB\xBF" + text, ini::FileEncoding::Utf16Le) : text;
}

struct SizeCase {
  const char* name;
  std::size_t size;  // of the whole file
  bool utf16;
  bool accepted;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ConfigSizeLimit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ConfigSizeLimit, TheCheckRefusesAFileWithoutRoomForTheEntry) {
  const SizeCase& c = GetParam();
  test::ScratchFolder folder;
  std::filesystem::create_directory("k38-plov-data");
  test::WriteBytes("Aircraft.cfg", InEncoding(kAircraft, c.utf16));
  std::filesystem::resize_file("Aircraft.cfg", c.size);

  FakeMainWindow window;
  RunStartupCheck(window);
  if (c.accepted) {
    EXPECT_TRUE(window.Texts(Op::ShowMessage).empty());
    EXPECT_EQ(VariationSlot, 1);
    return;
  }
  EXPECT_EQ(window.Texts(Op::ShowMessage), std::vector<std::string>{"Aircraft.cfg is too large"})
      << "a file the entry could not be written into is refused by the check, unread";
  EXPECT_EQ(VariationSlot, 0);
  EXPECT_FALSE(window.installEnabled);
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigSizeLimit,
    ::testing::Values(SizeCase{"at_the_read_limit", ini::kMaxReadBytes, false, true},
                      SizeCase{"one_byte_over_the_read_limit", ini::kMaxReadBytes + 1, false,
                               false},
                      SizeCase{"300_bytes_under_64_mib", 64 * kMiB - 300, false, false},
                      SizeCase{"10_bytes_under_64_mib", 64 * kMiB - 10, false, false},
                      SizeCase{"utf16_10_bytes_under_64_mib", 64 * kMiB - 10, true, false},
                      SizeCase{"exactly_64_mib", 64 * kMiB, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What the check leaves is enough for the entry: measured on the largest form it takes, a new
// section in a UTF-16 file.
TEST(ConfigSizeLimitRoom, HoldsTheWholeEntryInEitherEncoding) {
  for (const bool utf16 : {false, true}) {
    test::ScratchFolder folder;
    test::WriteBytes("Aircraft.cfg", InEncoding(kAircraft, utf16));
    const auto before = std::filesystem::file_size("Aircraft.cfg");
    FakeMainWindow window;
    window.description = std::string(170, 'd') + "\r\n";  // a little longer than the real one
    VariationSlot = TextureSlot = 2'000'000'000;          // the longest numbers
    OverwriteVariation = false;
    WriteVariationEntry(window);
    const auto grown = std::filesystem::file_size("Aircraft.cfg") - before;
    EXPECT_LE(grown, ini::kRoomForWrites) << (utf16 ? "UTF-16" : "8-bit");
  }
}

}  // namespace
}  // namespace k38
