// The writers' lock on every system: held while the object lives, its file gone afterwards, and
// waited for only as the wait says. (This system's own cases: WriterLockPosixTest.cpp or
// WriterLockWin32Test.cpp.) A lock held by another object of this process excludes as one held by
// another process does, on both systems, so the holders here are objects of the test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "FileLock.h"
#include "ScratchFolder.h"
#include "WriterLockProbe.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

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

class WriterLockWait : public ::testing::Test {
 protected:
  void SetUp() override {
    FileError error;
    holder = FileLock::Acquire(folder, kLock, error);
    ASSERT_FALSE(error) << error.Message();
  }
  test::ScratchFolder scratch;
  const Folder folder = Here();
  FileLock holder;
  int calls = 0;
};

TEST_F(WriterLockWait, ALockHeldAllTheTimeEndsTheWaitAtTheLimit) {
  LockWait wait{milliseconds(100), [&] { return ++calls > 0; }};
  FileError error;
  const FileLock lock = FileLock::Acquire(folder, kLock, error, wait);
  EXPECT_TRUE(error.Is(std::errc::timed_out)) << error.Message();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_GT(calls, 1) << "the caller was called while it waited";
  EXPECT_TRUE(holder.IsHeld()) << "the holder keeps its lock and its file";
  EXPECT_TRUE(LockedByOther(kLock));
}

TEST_F(WriterLockWait, TheCallerEndsTheWaitAtOnce) {
  LockWait wait{milliseconds(60'000), [&] { return ++calls < 3; }};
  FileError error;
  const FileLock lock = FileLock::Acquire(folder, kLock, error, wait);
  EXPECT_TRUE(error.Is(std::errc::operation_canceled)) << error.Message();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_EQ(calls, 3) << "the wait ends on the first no";
}

TEST_F(WriterLockWait, ALockLetGoIsTaken) {
  LockWait wait{milliseconds(60'000), [&] {
                  if (++calls == 3) holder.Release();
                  return true;
                }};
  FileError error;
  const FileLock lock = FileLock::Acquire(folder, kLock, error, wait);
  EXPECT_FALSE(error) << error.Message();
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_EQ(calls, 3);
}

// Each holder keeps the lock for less than the limit, and all of them together for much longer:
// writers taking turns are waited for, however many there are.
TEST_F(WriterLockWait, HoldersTakingTurnsDoNotRunOutTheLimit) {
  constexpr int kTurns = 8;
  const milliseconds limit(40);
  LockWait wait{limit, [&] {
                  if (++calls > kTurns) {
                    holder.Release();
                    return true;
                  }
                  std::this_thread::sleep_for(limit / 2);
                  holder.Release();
                  FileError failed;
                  holder = FileLock::Acquire(folder, kLock, failed);  // the next writer's turn
                  return !failed;
                }};
  FileError error;
  const FileLock lock = FileLock::Acquire(folder, kLock, error, wait);
  EXPECT_FALSE(error) << error.Message();
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_GT(calls, kTurns);
}

}  // namespace
}  // namespace k38::fileio
