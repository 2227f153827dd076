// The writers' lock and the clean-up of what killed writers leave: the lock file is there only
// while the lock is held, a planted link or special file is refused, and only temporary files of
// our naming whose process is gone are removed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "FileLock.h"
#include "Folder.h"
#include "ScratchFolder.h"
#include "StaleTempFiles.h"
#include "WriterLockProbe.h"

namespace k38::fileio {

bool LockedByOther(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return busy;
}

namespace {

namespace fs = std::filesystem;

const std::string kPrefix = ".Aircraft.cfg.tmp-";

TEST(WriterLock, TakesOverTheFileOfADeadHolderAndRemovesIt) {
  test::ScratchFolder scratch;
  test::WriteBytes(kLock, "");  // its holder was killed: the system released the lock
  const Folder folder = Here();
  FileError error;
  FileLock lock = FileLock::Acquire(folder, kLock, error);
  ASSERT_FALSE(error) << error.Message();
  lock.Release();
  EXPECT_FALSE(fs::exists(fs::symlink_status(kLock)));
}

struct PlantedName {
  const char* name;
  std::function<void()> plant;  // puts something at the lock file's name
  bool removed;                 // nobody's lock: removed and the lock taken on a file of ours
};

void PrintTo(const PlantedName& c, std::ostream* os) { *os << c.name; }

class PlantedLockName : public ::testing::TestWithParam<PlantedName> {};

TEST_P(PlantedLockName, IsRemovedOrRefusedNeverFollowedNorWaitedOn) {
  const PlantedName& c = GetParam();
  test::ScratchFolder scratch;
  fs::create_directory("elsewhere");
  test::WriteBytes("elsewhere/kept", "what a link names");
  c.plant();
  const Folder folder = Here();
  FileError error;
  FileLock lock = FileLock::Acquire(folder, kLock, error);
  EXPECT_EQ(!error, c.removed) << error.Message();
  EXPECT_EQ(lock.IsHeld(), c.removed);
  EXPECT_EQ(test::ReadBytes("elsewhere/kept"), "what a link names") << "a link's target stays";
  EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere"), fs::directory_iterator()), 1)
      << "nothing is made through a link";
  if (c.removed) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kLock))) << "our own lock file is there";
    EXPECT_TRUE(LockedByOther(kLock));
    lock.Release();
    EXPECT_FALSE(fs::exists(fs::symlink_status(kLock))) << "and gone once released";
  } else {
    EXPECT_TRUE(fs::exists(fs::symlink_status(kLock))) << "what cannot be removed stays";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlantedLockName,
    ::testing::Values(
        PlantedName{"link_to_a_file_out_of_the_folder",
                    [] { fs::create_symlink("elsewhere/kept", kLock); }, true},
        PlantedName{"dangling_link", [] { fs::create_symlink("elsewhere/made", kLock); }, true},
        PlantedName{"link_to_a_folder", [] { fs::create_directory_symlink("elsewhere", kLock); },
                    true},
        PlantedName{"fifo", [] { ASSERT_EQ(::mkfifo(kLock.c_str(), 0644), 0); }, true},
        PlantedName{"folder", [] { fs::create_directory(kLock); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Something planted where the folder may not be written: it cannot be removed, so the lock is
// refused (and the writer with it), as it was before anything was removed.
TEST(WriterLockAsUser, APlantedLinkThatCannotBeRemovedRefusesTheLock) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser writes every folder; the ctest entry "
                    "fileio.refusals_as_ordinary_user runs this as nobody";
  }
  test::ScratchFolder scratch;
  fs::create_symlink("elsewhere/made", kLock);
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
  const Folder folder = Here();
  FileError error;
  const FileLock lock = FileLock::Acquire(folder, kLock, error);
  fs::permissions(".", fs::perms::owner_all);
  EXPECT_TRUE(error);
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(kLock)));
}

// A plain file this user may not open may be another user's live lock: never removed.
TEST(WriterLockAsUser, AFileThatCannotBeOpenedRefusesTheLockAndStays) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser opens every file; the ctest entry "
                    "fileio.refusals_as_ordinary_user runs this as nobody";
  }
  test::ScratchFolder scratch;
  test::WriteBytes(kLock, "");
  fs::permissions(kLock, fs::perms::none);
  const Folder folder = Here();
  FileError error;
  const FileLock lock = FileLock::Acquire(folder, kLock, error);
  EXPECT_TRUE(error.Is(std::errc::permission_denied)) << error.Message();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kLock)));
}

// The id of a process that has ended and been reaped.
std::string DeadProcessId() {
  const pid_t pid = ::fork();
  if (pid == 0) std::_Exit(0);
  ::waitpid(pid, nullptr, 0);
  return std::to_string(pid);
}

struct Leftover {
  const char* name;
  std::function<std::string(const std::string& dead)> make;  // makes it, returns its name
  bool removed;
};

void PrintTo(const Leftover& c, std::ostream* os) { *os << c.name; }

std::string File(const std::string& name) {
  test::WriteBytes(name, "partial");
  return name;
}

class StaleTempFile : public ::testing::TestWithParam<Leftover> {};

TEST_P(StaleTempFile, IsRemovedOnlyWhenOursAndItsProcessIsGone) {
  test::ScratchFolder scratch;
  const Leftover& c = GetParam();
  const std::string name = c.make(DeadProcessId());
  const Folder folder = Here();
  EXPECT_EQ(RemoveStaleTempFiles(folder, kPrefix), c.removed ? 1 : 0);
  EXPECT_EQ(!fs::exists(fs::symlink_status(name)), c.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StaleTempFile,
    ::testing::Values(
        Leftover{"named_fallback_of_a_dead_process",
                 [](const std::string& dead) { return File(kPrefix + dead + "-Ab3xYz"); }, true},
        Leftover{"named_unnamed_file_of_a_dead_process",
                 [](const std::string& dead) { return File(kPrefix + dead + "-1234567"); }, true},
        Leftover{"this_process",
                 [](const std::string&) {
                   return File(kPrefix + std::to_string(::getpid()) + "-Ab3xYz");
                 },
                 false},
        Leftover{"a_running_process",
                 [](const std::string&) {
                   return File(kPrefix + std::to_string(::getppid()) + "-Ab3xYz");
                 },
                 false},
        Leftover{"another_files_prefix",
                 [](const std::string& dead) { return File(".Other.cfg.tmp-" + dead + "-Ab3x"); },
                 false},
        Leftover{"no_random_part", [](const std::string& dead) { return File(kPrefix + dead); },
                 false},
        Leftover{"not_a_process_id",
                 [](const std::string&) { return File(kPrefix + "backup-Ab3xYz"); }, false},
        Leftover{"process_id_zero", [](const std::string&) { return File(kPrefix + "0-Ab3x"); },
                 false},
        Leftover{"a_folder_of_that_name",
                 [](const std::string& dead) {
                   fs::create_directory(kPrefix + dead + "-dir");
                   return kPrefix + dead + "-dir";
                 },
                 false},
        Leftover{"a_link_of_that_name",
                 [](const std::string& dead) {
                   test::WriteBytes("kept", "x");
                   fs::create_symlink("kept", kPrefix + dead + "-link");
                   return kPrefix + dead + "-link";
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k38::fileio
