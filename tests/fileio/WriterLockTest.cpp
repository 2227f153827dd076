// The writers' lock on every system: held while the object lives, its file gone afterwards.
// (This system's own cases: WriterLockPosixTest.cpp or WriterLockWin32Test.cpp.)

#include <gtest/gtest.h>

#include <filesystem>

#include "FileLock.h"
#include "ScratchFolder.h"
#include "WriterLockProbe.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;

TEST(WriterLock, IsHeldWhileTheObjectLivesAndLeavesNoFile) {
  test::ScratchFolder scratch;
  const Folder folder = Here();
  {
    FileError error;
    const FileLock lock = FileLock::Acquire(folder, kLock, error);
    ASSERT_FALSE(error) << error.Message();
    EXPECT_TRUE(LockedByOther(kLock)) << "a second writer has to wait";
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(kLock))) << "released: the lock file is gone";
}

}  // namespace
}  // namespace k38::fileio
