// The temporary file beside a target, both ways: unnamed (O_TMPFILE) and named (the fallback for
// file systems without unnamed files, reached here through the test switch).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempFile.h"
#include "ZipTestSupport.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Way {
  const char* name;
  bool forceNamed;
};

class TempFileWay : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    TempFile::ForceNamedForTesting(GetParam().forceNamed);
    FileError error;
    folder = Folder::Open(dir.path(), error);
    ASSERT_FALSE(error) << error.Message();
  }
  void TearDown() override { TempFile::ForceNamedForTesting(false); }

  TempFile Written(const std::string& bytes) {
    FileError error;
    TempFile temp = TempFile::Create(folder, ".t-", error);
    EXPECT_FALSE(error) << error.Message();
    EXPECT_FALSE(temp.Contents().WriteAll(bytes.data(), bytes.size()));
    EXPECT_FALSE(temp.Contents().Flush());
    return temp;
  }

  test::ScratchDir dir;
  Folder folder;
};

TEST_P(TempFileWay, HasANameOnlyOnTheFallback) {
  TempFile temp = Written("new");
  EXPECT_EQ(temp.IsUnnamed(), !GetParam().forceNamed);
  const std::vector<std::string> names = Names(dir.path());
  if (GetParam().forceNamed) {
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".t-" + std::to_string(::getpid()) + "-", 0), 0u)
        << "the process id in the name tells a stale file from a live one: " << names[0];
  } else {
    EXPECT_TRUE(names.empty()) << "an unnamed file is invisible while it is written";
  }
}

TEST_P(TempFileWay, DroppedWithoutANameLeavesNothing) {
  { TempFile temp = Written("partial"); }
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST_P(TempFileWay, ReplaceAsReplacesTheOldFileWhole) {
  WriteFile(dir / "Aircraft.cfg", "old");
  TempFile temp = Written("new");
  ASSERT_FALSE(temp.ReplaceAs("Aircraft.cfg"));
  EXPECT_EQ(ReadFile(dir / "Aircraft.cfg"), "new");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"Aircraft.cfg"}) << "no debris";
}

TEST_P(TempFileWay, ReplaceAsReplacesALinkItselfNotItsTarget) {
  WriteFile(dir / "elsewhere", "kept");
  fs::create_symlink(dir / "elsewhere", dir / "a.bmp");
  TempFile temp = Written("new");
  ASSERT_FALSE(temp.ReplaceAs("a.bmp"));
  EXPECT_FALSE(fs::is_symlink(dir / "a.bmp"));
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "new");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "kept");
}

TEST_P(TempFileWay, LinkAsNeverReplaces) {
  WriteFile(dir / "a.bmp", "old");
  TempFile temp = Written("new");
  bool existed = false;
  ASSERT_FALSE(temp.LinkAs("a.bmp", existed));
  EXPECT_TRUE(existed);
  temp = TempFile();
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.bmp"}) << "the new file is dropped";
}

TEST_P(TempFileWay, LinkAsTakesAFreeName) {
  TempFile temp = Written("new");
  bool existed = true;
  ASSERT_FALSE(temp.LinkAs("b.bmp", existed));
  EXPECT_FALSE(existed);
  temp = TempFile();
  EXPECT_EQ(ReadFile(dir / "b.bmp"), "new");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"b.bmp"});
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

INSTANTIATE_TEST_SUITE_P(Ways, TempFileWay,
                         ::testing::Values(Way{"Unnamed", false}, Way{"NamedFallback", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TempFileAsUser, AFolderThatCannotBeWrittenGivesTheSystemsReason) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "the superuser writes every folder; the ctest entry "
                    "fileio.refusals_as_ordinary_user runs this as nobody";
  }
  test::ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  FileError error;
  const Folder folder = Folder::Open(dir.path(), error);
  TempFile::Create(folder, ".t-", error);
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_TRUE(error.Is(std::errc::permission_denied)) << error.Message();
}

}  // namespace
}  // namespace k38::fileio
