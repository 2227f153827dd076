// The unpacking rules that need POSIX: links at a name or on the way, and a write the system
// refuses part-way (a file size limit).

#include <sys/resource.h>

#include <csignal>

#include "ExtractFixture.h"

namespace k38::test {
namespace {

using RulesTest = ExtractFixture;

TEST_F(RulesTest, ALinkAtTheNameIsReplacedNeverFollowed) {
  WriteFile(dir / "outside" / "victim.txt", "victim");
  fs::create_symlink("../outside/victim.txt", dest / "a.txt");
  fs::create_symlink("../outside/absent.txt", dest / "b.txt");
  Prepare(MakeZip({{"a.txt", "alpha"}, {"b.txt", "beta"}}));
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_FALSE(fs::is_symlink(dest / "a.txt")) << "the link itself is replaced";
  EXPECT_EQ(ReadFile(dest / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(dir / "outside" / "victim.txt"), "victim") << "its target is untouched";
  EXPECT_FALSE(fs::exists(dir / "outside" / "absent.txt")) << "a dangling link is not followed";
}

TEST_F(RulesTest, ALinkIsKeptWithoutOverwriteAndStillNotFollowed) {
  fs::create_symlink("../outside/absent.txt", dest / "a.txt");
  Prepare(MakeZip({{"a.txt", "alpha"}}));
  zm.ExtrOptions().Exclude(ExtrOverWrite);
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_TRUE(fs::is_symlink(dest / "a.txt"));
  EXPECT_FALSE(fs::exists(dir / "outside" / "absent.txt"));
}

TEST_F(RulesTest, ARefusedWriteLeavesTheOldFile) {
  WriteFile(dest / "big.bin", "old");
  Prepare(
      MakeZip({{"big.bin", RandomBytes(std::size_t{256} * 1024, 1), true}, {"small.txt", "s"}}));
  // A file size limit makes the write fail part-way, as a full disk would (and works as root).
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = rlim_t{100} * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const int count = zm.Extract();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ReadFile(dest / "big.bin"), "old");
  EXPECT_EQ(ReadFile(dest / "small.txt"), "s");
  EXPECT_TRUE(Leftovers(dest).empty());
  EXPECT_TRUE(zm.HadErrors());
}

TEST_F(RulesTest, DirNamesRecreatesFoldersInsideOnly) {
  fs::create_symlink("../outside", dest / "linked");
  Prepare(MakeZip({{"tex/sub/a.bmp", "A"}, {"../../up.txt", "U"}, {"linked/evil.txt", "E"}}));
  zm.ExtrOptions().Include(ExtrDirNames);
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_EQ(ReadFile(dest / "tex" / "sub" / "a.bmp"), "A");
  EXPECT_EQ(ReadFile(dest / "up.txt"), "U") << "climbing elements are dropped";
  EXPECT_TRUE(fs::is_empty(dir / "outside")) << "a linked folder is refused, not followed";
  EXPECT_EQ(zm.ErrorTexts().size(), 1u);
}

}  // namespace
}  // namespace k38::test
