// The atomic writer on POSIX: a successful write keeps the old file's permission bits, gives a
// new file the usual ones and writes through symbolic links.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "AtomicFileWriter.h"
#include "AtomicFileWriterTestText.h"
#include "ScratchFolder.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;

using test::EntriesIn;
using test::kNew;
using test::kOld;

TEST(AtomicFileWriter, KeepsPermissionBits) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kOld);
  ::chmod("Aircraft.cfg", 0640);
  ASSERT_FALSE(ReplaceFileContents("Aircraft.cfg", kNew));
  struct stat st {};
  ASSERT_EQ(::stat("Aircraft.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the new file keeps the old one's permissions";
}

TEST(AtomicFileWriter, WritesThroughASymbolicLink) {
  test::ScratchFolder folder;
  fs::create_directory("real");
  test::WriteBytes("real/target.cfg", kOld);
  fs::create_symlink("real/target.cfg", "Aircraft.cfg");
  ASSERT_FALSE(ReplaceFileContents("Aircraft.cfg", kNew));
  EXPECT_TRUE(fs::is_symlink("Aircraft.cfg")) << "the link is not replaced by a file";
  EXPECT_EQ(test::ReadBytes("real/target.cfg"), kNew) << "its target gets the new contents";
  EXPECT_EQ(EntriesIn("real"), 1) << "the temporary file was made beside the target";
}

TEST(AtomicFileWriter, NewFileGetsTheUsualPermissions) {
  test::ScratchFolder folder;
  const mode_t mask = ::umask(022);
  ASSERT_FALSE(ReplaceFileContents("Aircraft.cfg", kNew));
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat("Aircraft.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "a created file is 0666 less the umask, not 0600";
}

}  // namespace
}  // namespace k38::fileio
