// The atomic writer: a write that fails at any point leaves the old file whole and no temporary
// file behind; a successful one keeps the old file's permissions and writes through links.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "AtomicFileWriter.h"
#include "ScratchFolder.h"

namespace k38::ini {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "[fltsim.0]\r\nsim=k38tc\r\n; kept for years\r\n";
const std::string kNew = "[fltsim.0]\r\nsim=k38tc\r\n; kept for years\r\n\r\n[fltsim.1]\r\nk=v\r\n";

int EntriesIn(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// A writer that accepts `limit` bytes in all, then fails as a full disk would.
FileWriteCalls FailingAtByte(std::size_t limit) {
  FileWriteCalls calls = FileWriteCalls::Standard();
  calls.write = [limit](fileio::File& file, std::string_view bytes) {
    if (fileio::FileError failed = file.WriteAll(bytes.data(), std::min(bytes.size(), limit))) {
      return failed;
    }
    return bytes.size() <= limit
               ? fileio::FileError()
               : fileio::FileError(std::make_error_code(std::errc::no_space_on_device));
  };
  return calls;
}

class FailAtByte : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FailAtByte, LeavesTheOriginalUnchanged) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kOld);
  const std::error_code error =
      ReplaceFileContents("Aircraft.cfg", kNew, FailingAtByte(GetParam()));
  EXPECT_TRUE(error) << "the failure is reported";
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), kOld) << "the old file stays whole";
  EXPECT_EQ(EntriesIn("."), 1) << "the temporary file is removed";
}

INSTANTIATE_TEST_SUITE_P(Bytes, FailAtByte,
                         ::testing::Values(0, 1, kOld.size() / 2, kOld.size(), kNew.size() - 1));

TEST(AtomicFileWriter, FailedFlushOrRenameLeavesTheOriginal) {
  for (const char* failing : {"fsync", "rename"}) {
    test::ScratchFolder folder;
    test::WriteBytes("Aircraft.cfg", kOld);
    FileWriteCalls calls = FileWriteCalls::Standard();
    if (std::string(failing) == "fsync") {
      calls.flush = [](fileio::File&) {
        return fileio::FileError(std::make_error_code(std::errc::io_error));
      };
    } else {
      calls.replace = [](fileio::TempFile&, const std::string&) {
        return fileio::FileError(std::make_error_code(std::errc::device_or_resource_busy));
      };
    }
    EXPECT_TRUE(ReplaceFileContents("Aircraft.cfg", kNew, calls)) << failing;
    EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), kOld) << failing;
    EXPECT_EQ(EntriesIn("."), 1) << failing << ": the temporary file is removed";
  }
}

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
}  // namespace k38::ini
