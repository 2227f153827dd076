// The temporary file on POSIX: both ways, links at the target's name, the usual permissions of
// a new file and a folder that cannot be written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

TEST_P(TempFileWay, ANewFileGetsTheUsualPermissions) {
  const mode_t mask = ::umask(022);
  TempFile temp = Written("new");
  ::umask(mask);
  ASSERT_FALSE(temp.ReplaceAs("c.bmp"));
  EXPECT_EQ(fs::status(dir / "c.bmp").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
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
