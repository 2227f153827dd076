// The parsed copy on a file system that keeps file times in whole seconds (ext2 with 128-byte
// inodes, on a loop disk of the test's own): a change of the same size made within the second of
// the read before it leaves the file's identity exactly as it was, so only the copy's raciness
// makes the next read see it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "LoopDisk.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38 {
namespace {

namespace fs = std::filesystem;

struct Times {
  ino_t inode;
  off_t size;
  timespec modified;
  timespec changed;
  bool operator==(const Times& o) const {
    return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

Times TimesOf(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return {st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Waits for the start of the next second, so that a few quick steps all fall within one.
void StartOfASecond() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::this_thread::sleep_for(std::chrono::nanoseconds(1'000'000'000 - now.tv_nsec + 1'000'000));
}

TEST(IniCacheCoarseTimes, ASameSizeChangeWithinTheSecondOfTheReadIsSeen) {
  test::ScratchFolder folder;
  test::LoopDisk::Layout layout;
  layout.format = {"-t", "ext2", "-I", "128"};
  std::string refusal;
  const std::unique_ptr<test::LoopDisk> disk =
      test::LoopDisk::Make(folder.path() / "coarse", layout, refusal);
  if (!disk) {
    if (test::LoopDisksRequired()) FAIL() << "a loop disk is needed here: " << refusal;
    GTEST_SKIP() << "no loop disk: " << refusal;
  }
  const fs::path config = disk->Root() / "Aircraft.cfg";
  int sameIdentity = 0;
  for (int round = 0; round < 3; ++round) {
    StartOfASecond();
    test::WriteBytes(config, "[fltsim.0]\nsim=k38tc\n");
    const Times read = TimesOf(config);
    EXPECT_EQ(TIniFile(config).ReadString("fltsim.0", "sim", ""), "k38tc");
    test::WriteBytes(config, "[fltsim.0]\nsim=abc12\n");
    EXPECT_EQ(read.changed.tv_nsec, 0) << "the file system keeps whole seconds";
    if (TimesOf(config) == read) ++sameIdentity;
    EXPECT_EQ(TIniFile(config).ReadString("fltsim.0", "sim", ""), "abc12")
        << "round " << round << ": the change must be seen though size and times are unchanged";
  }
  EXPECT_GT(sameIdentity, 0) << "no round left the identity unchanged, so none tested the case";
}

}  // namespace
}  // namespace k38
