// The temporary file on POSIX: both ways, links at the target's name, the usual permissions of
// a new file and a folder that cannot be written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "StaleTempFiles.h"
#include "TempFileWay.h"

namespace k38::fileio::test {

std::vector<Way> PlatformWays() { return {Way{"Unnamed", false}, Way{"NamedFallback", true}}; }
int ThisProcessId() { return static_cast<int>(::getpid()); }

namespace {

using k38::test::ReadFile;
using k38::test::WriteFile;

TEST_P(TempFileWay, ReplaceAsReplacesALinkItselfNotItsTarget) {
  WriteFile(dir / "elsewhere", "kept");
  fs::create_symlink(dir / "elsewhere", dir / "a.bmp");
  TempFile temp = Written("new");
  ASSERT_FALSE(temp.ReplaceAs("a.bmp"));
  EXPECT_FALSE(fs::is_symlink(dir / "a.bmp"));
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "new");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "kept");
}

// Every name goes through the folder's descriptor, never through its path: the folder (or the
// one above it) moved while it is open, names still reach it, where its path reaches nothing.
TEST_P(TempFileWay, NamesStayInTheOpenedFolderThoughItIsMoved) {
  fs::create_directories(dir / "aircraft" / "texture.1");
  FileError error;
  const Folder texture = Folder::Open(dir / "aircraft" / "texture.1", error);
  ASSERT_FALSE(error) << error.Message();
  fs::rename(dir / "aircraft", dir / "moved");
  const fs::path now = dir / "moved" / "texture.1";
  WriteFile(now / "k38_t.bmp", "old");
  WriteFile(now / "k38_l.bmp", "old");
  TempFile temp = TempFile::Create(texture, ".t-", error);
  ASSERT_FALSE(error) << error.Message();
  ASSERT_FALSE(temp.Contents().WriteAll("new", 3));
  ASSERT_FALSE(temp.ReplaceAs("k38_t.bmp"));
  EXPECT_EQ(ReadFile(now / "k38_t.bmp"), "new");
  EXPECT_TRUE(texture.Has("k38_l.bmp"));
  bool created = false;
  texture.OpenChild("sub", created, error);
  EXPECT_FALSE(error) << error.Message();
  EXPECT_TRUE(created && fs::is_directory(now / "sub"));
  std::vector<std::string> names = texture.Names(error);
  std::sort(names.begin(), names.end());
  EXPECT_FALSE(error) << error.Message();
  EXPECT_EQ(names, (std::vector<std::string>{"k38_l.bmp", "k38_t.bmp", "sub"}));
  EXPECT_FALSE(texture.RemoveFile("k38_l.bmp"));
  EXPECT_FALSE(fs::exists(now / "k38_l.bmp"));
  EXPECT_FALSE(fs::exists(dir / "aircraft")) << "nothing is made at the old path";
}

TEST_P(TempFileWay, RemoveFileLeavesALinkAndItsTarget) {
  WriteFile(dir / "elsewhere", "kept");
  fs::create_symlink(dir / "elsewhere", dir / ".t-4000000000-link");
  EXPECT_TRUE(folder.RemoveFile(".t-4000000000-link").IsNotRegularFile());
  EXPECT_EQ(RemoveStaleTempFiles(folder, ".t-"), 0) << "a link of our naming is not ours";
  EXPECT_TRUE(fs::is_symlink(dir / ".t-4000000000-link"));
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "kept");
}

TEST_P(TempFileWay, ANewFileGetsTheUsualPermissions) {
  const mode_t mask = ::umask(022);
  TempFile temp = Written("new");
  ::umask(mask);
  ASSERT_FALSE(temp.ReplaceAs("c.bmp"));
  EXPECT_EQ(fs::status(dir / "c.bmp").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
}

// Workers make temporary files at the same time; reading the umask must not change it for the
// others, or one of them takes the 0 it was set to and makes a file everyone may write.
TEST_P(TempFileWay, FilesMadeAtOnceAllGetTheUsualPermissions) {
  const mode_t mask = ::umask(022);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        FileError error;
        TempFile temp = TempFile::Create(folder, ".t-", error);
        if (error || temp.ReplaceAs("f" + std::to_string(t) + "-" + std::to_string(i))) {
          ++wrong;
          continue;
        }
        struct stat st {};
        const std::string name = "f" + std::to_string(t) + "-" + std::to_string(i);
        if (::stat((dir / name).c_str(), &st) != 0 || (st.st_mode & 07777) != 0644) ++wrong;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  ::umask(mask);
  EXPECT_EQ(wrong.load(), 0);
}

TEST(TempFileAsUser, AFolderThatCannotBeWrittenGivesTheSystemsReason) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser writes every folder; the ctest entry "
                    "fileio.refusals_as_ordinary_user runs this as nobody";
  }
  k38::test::ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  FileError error;
  const Folder folder = Folder::Open(dir.path(), error);
  TempFile::Create(folder, ".t-", error);
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_TRUE(error.Is(std::errc::permission_denied)) << error.Message();
}

}  // namespace
}  // namespace k38::fileio::test
