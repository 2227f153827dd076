// What extractions killed mid-entry leave behind, where the temporary file has a name (no unnamed
// files on the file system): the next extraction into that folder removes it, and nothing else,
// so debris never piles up.
// Each killed run is a forked child that unpacks through the library's inside with the named way
// forced, and takes SIGKILL once its first block is written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "Extractor.h"
#include "Process.h"
#include "TempFile.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

int32_t KillAtFirstBlock(UnzCallbackData* d, void*) {
  if (d->kind == UNZ_CB_PROGRESS && d->entryDone > 0) ::raise(SIGKILL);
  return UNZ_REPLY_CONTINUE;
}

class StaleTempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent has named files before it forks: each child must still name its own by its own
    // process id, or its debris would pass for the parent's.
    ASSERT_EQ(fileio::CurrentProcessId(), static_cast<std::uint64_t>(::getpid()));
    fs::create_directory(dest);
    std::mt19937 gen(5);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(gen());
    WriteFile(archive, MakeZip({{"k38_t.bmp", noise}}));
  }
  void TearDown() override { fileio::TempFile::ForceNamedForTesting(false); }

  UnzExecRecord Record(UnzCallback callback) const {
    return EveryEntryRecord(archivePath, destination, UNZ_OPT_OVERWRITE, callback);
  }

  // One extraction killed with SIGKILL in a child; true when it died that way.
  bool KilledRun() const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      fileio::TempFile::ForceNamedForTesting(true);
      const UnzExecRecord r = Record(&KillAtFirstBlock);
      unz::RunExtraction(r);
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  ScratchDir dir;
  fs::path dest = dir / "texture.1";
  fs::path archive = dir / "files.zip";
  std::string archivePath = archive.string();
  std::string destination = dest.string();
};

TEST_F(StaleTempFiles, TheNextRunRemovesWhatKilledRunsLeft) {
  std::vector<std::string> left;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(KilledRun());
    const std::vector<std::string> now = Leftovers(dest);
    ASSERT_EQ(now.size(), 1u)
        << "each killed run removed what the one before left, and left its own";
    EXPECT_TRUE(left.empty() || now != left);
    left = now;
  }

  // Of our naming but not stale: a running process's file (the test runner's parent), and a
  // folder. Not of our naming: a name without a process id.
  const std::string running = ".k38unz-" + std::to_string(::getppid()) + "-Xq3z9a";
  WriteFile(dest / running, "in use");
  fs::create_directory(dest / ".k38unz-999999999-dir");
  WriteFile(dest / ".k38unz-notes", "mine");

  const UnzExecRecord r = Record(nullptr);
  EXPECT_EQ(unz::RunExtraction(r), 1);
  std::vector<std::string> kept{".k38unz-999999999-dir", running, ".k38unz-notes"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Leftovers(dest), kept) << "only the dead process's file went";
  EXPECT_TRUE(fs::is_regular_file(dest / "k38_t.bmp"));
}

}  // namespace
}  // namespace k38::test
