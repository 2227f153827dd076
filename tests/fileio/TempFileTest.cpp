// The temporary file beside a target, in each way the system has: unnamed (O_TMPFILE) and named
// (the fallback for file systems without unnamed files, reached here through the test switch);
// only named on Windows. And what the folder it is made in guarantees.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "StaleTempFiles.h"
#include "TempFileWay.h"

namespace k38::fileio::test {
namespace {

using k38::test::ReadFile;
using k38::test::WriteFile;

TEST_P(TempFileWay, HasANameOnlyOnTheFallback) {
  TempFile temp = Written("new");
  EXPECT_EQ(temp.IsUnnamed(), !GetParam().forceNamed);
  const std::vector<std::string> names = Names(dir.path());
  if (GetParam().forceNamed) {
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".t-" + std::to_string(ThisProcessId()) + "-", 0), 0u)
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

// A batch of files closes each under a hidden name of ours until the batch is on the disk; then
// each is named as an open one would be, and a dropped one leaves nothing.
TEST_P(TempFileWay, AHiddenFileIsNamedLaterOrRemoved) {
  enum class Then { LinkFree, LinkTaken, Replace, Drop };
  struct Case {
    Then then;
    std::vector<std::string> names;
    const char* contents;  // of a.bmp
  };
  const Case cases[] = {
      {Then::LinkFree, {"a.bmp"}, "new"},
      {Then::LinkTaken, {"a.bmp"}, "old"},
      {Then::Replace, {"a.bmp"}, "new"},
      {Then::Drop, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.then));
    for (const std::string& name : Names(dir.path())) fs::remove(dir / name);  // folder stays open
    if (c.then == Then::LinkTaken || c.then == Then::Replace) WriteFile(dir / "a.bmp", "old");
    TempFile temp = Written("new");
    ASSERT_FALSE(temp.CloseHidden());
    const std::string prefix = ".t-" + std::to_string(ThisProcessId()) + "-";
    std::size_t hidden = 0;
    for (const std::string& name : Names(dir.path())) hidden += name.rfind(prefix, 0) == 0;
    EXPECT_EQ(hidden, 1u) << "hidden under a name a later run can judge";
    bool existed = false;
    switch (c.then) {
      case Then::LinkFree:
      case Then::LinkTaken:
        ASSERT_FALSE(temp.LinkAs("a.bmp", existed));
        EXPECT_EQ(existed, c.then == Then::LinkTaken);
        break;
      case Then::Replace:
        ASSERT_FALSE(temp.ReplaceAs("a.bmp"));
        break;
      case Then::Drop:
        break;
    }
    temp = TempFile();
    EXPECT_EQ(Names(dir.path()), c.names);
    if (c.contents != nullptr) {
      EXPECT_EQ(ReadFile(dir / "a.bmp"), c.contents);
    }
  }
}

// What a run killed mid-entry leaves is removed by the next run, and nothing else: the process
// id in the name is one that cannot run.
TEST_P(TempFileWay, OnlyStaleFilesOfOurNamingAreRemoved) {
  const std::string gone = ".t-4000000000-abcdef";
  WriteFile(dir / gone, "left by a killed run");
  fs::create_directory(dir / ".t-4000000001-folder");
  WriteFile(dir / (".t-" + std::to_string(ThisProcessId()) + "-mine00"), "being written");
  WriteFile(dir / ".x-4000000000-other", "another naming");
  EXPECT_EQ(RemoveStaleTempFiles(folder, ".t-"), 1);
  std::vector<std::string> kept = {".t-" + std::to_string(ThisProcessId()) + "-mine00",
                                   ".t-4000000001-folder", ".x-4000000000-other"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(dir.path()), kept) << "a running process's file, a folder, another naming";
}

INSTANTIATE_TEST_SUITE_P(Ways, TempFileWay, ::testing::ValuesIn(PlatformWays()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace k38::fileio::test
