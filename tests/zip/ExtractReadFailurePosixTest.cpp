// An archive that can no longer be read while an entry's data is being read: it is cut short
// under the library, so the system's reads come back short. The entry is refused as unreadable,
// not as damaged, whichever decoder reads it, and leaves no file. POSIX: Windows does not let a
// file another process holds open be cut.

#include "ExtractFixture.h"

namespace k38::test {
namespace {

class ReadFailureTest : public ExtractFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ReadFailureTest, AnArchiveCutShortMidEntryIsUnreadableNotDamaged) {
  // Random bytes, so a deflated entry is as long as a stored one: both are read in many blocks.
  Prepare(MakeZip({{"entry.bin", RandomBytes(std::size_t{2} * 1024 * 1024, 3), GetParam()}}));
  // By the fourth call the first blocks are read and written; every later read comes back short.
  bool cut = false;
  host.onPump = [&](int pump) {
    if (pump < 4 || cut) return;
    fs::resize_file(dir / "files.zip", std::size_t{64} * 1024);
    cut = true;
  };
  EXPECT_EQ(zm.Extract(), 0);
  ASSERT_TRUE(cut);
  ASSERT_EQ(zm.ErrorTexts().size(), 1u);
  EXPECT_EQ(zm.ErrorTexts()[0], "\"entry.bin\" was not unpacked: the archive could not be read.");
  EXPECT_TRUE(FileNames(dest).empty()) << "nothing of the entry stays behind";
  EXPECT_TRUE(Leftovers(dest).empty());
}

INSTANTIATE_TEST_SUITE_P(StoredAndDeflated, ReadFailureTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Deflated" : "Stored"; });

}  // namespace
}  // namespace k38::test
