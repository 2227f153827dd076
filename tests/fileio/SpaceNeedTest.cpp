// The room a run of new files takes: whole allocation units and a record each, less what the old
// files they replace give back, once for each old file, and nothing for one with other names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "FreeSpace.h"
#include "ScratchFolder.h"
#include "SpaceNeed.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;

TEST(SpaceNeed, AFileTakesWholeUnitsAndARecord) {
  EXPECT_EQ(RoomForFile(0, 4096), kFileRecordAllowance) << "an empty file still has its record";
  EXPECT_EQ(RoomForFile(1, 4096), 4096 + kFileRecordAllowance);
  EXPECT_EQ(RoomForFile(4096, 4096), 4096 + kFileRecordAllowance);
  EXPECT_EQ(RoomForFile(4097, 4096), 8192 + kFileRecordAllowance);
  EXPECT_EQ(RoomForFile(1, 65536), 65536 + kFileRecordAllowance);
}

class SpaceNeedInAFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    FileError error;
    folder = Folder::Open(".", error);
    ASSERT_FALSE(error) << error.Message();
    unit = AllocationUnitOf(folder);
    test::WriteBytes("old.bmp", std::string(3 * unit, 'o'));
    ASSERT_TRUE(ReplaceableFile(folder, "old.bmp", oldRoom, oldIdentity));
    ASSERT_GE(oldRoom, 3 * unit) << "what the old file holds on the disk";
    ASSERT_LT(oldRoom, RoomForFile(3 * unit, unit)) << "no more than a new one would take";
  }
  test::ScratchFolder scratch;
  Folder folder;
  std::uint64_t unit = 0;
  std::uint64_t oldRoom = 0;
  FileIdentity oldIdentity;
};

TEST_F(SpaceNeedInAFolder, AReplacedFileGivesItsRoomBackOnce) {
  SpaceEstimate estimate(folder);
  estimate.Add("old.bmp", 3 * unit, true);
  estimate.Add("old.bmp", 3 * unit, true);  // a second entry of the same name
  estimate.Add("new.bmp", unit, true);
  const std::uint64_t three = RoomForFile(3 * unit, unit);
  const std::uint64_t one = RoomForFile(unit, unit);
  EXPECT_EQ(estimate.Need().allAtOnce, three + three + one);
  EXPECT_EQ(estimate.Need().inTurn, (three - oldRoom) + three + one + three)
      << "the growth, and the largest new file while its old one is there";
}

TEST_F(SpaceNeedInAFolder, NothingIsGivenBackWithoutReplacingNorByAFileWithOtherNames) {
  SpaceEstimate kept(folder);
  kept.Add("old.bmp", 3 * unit, false);
  EXPECT_EQ(kept.Need().inTurn, 2 * RoomForFile(3 * unit, unit)) << "an old file that is kept";

  std::error_code error;
  fs::create_hard_link("old.bmp", "other-name.bmp", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  std::uint64_t room = 0;
  FileIdentity identity;
  EXPECT_FALSE(ReplaceableFile(folder, "old.bmp", room, identity))
      << "its data stays under its other name";
}

TEST_F(SpaceNeedInAFolder, OnlyARegularFileIsReplaceable) {
  fs::create_directory("folder.bmp");
  std::uint64_t room = 0;
  FileIdentity identity;
  EXPECT_FALSE(ReplaceableFile(folder, "folder.bmp", room, identity));
  EXPECT_FALSE(ReplaceableFile(folder, "missing.bmp", room, identity));
}

}  // namespace
}  // namespace k38::fileio
