// The atomic writer: a write that fails at any point leaves the old file whole and no temporary
// file behind. (Permissions and links: AtomicFileWriterPosixTest.cpp.)

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "AtomicFileWriter.h"
#include "AtomicFileWriterTestText.h"
#include "ScratchFolder.h"

namespace k38::fileio {
namespace {

using test::EntriesIn;
using test::kNew;
using test::kOld;

// A writer that accepts `limit` bytes in all, then fails as a full disk would.
FileWriteCalls FailingAtByte(std::size_t limit) {
  FileWriteCalls calls = FileWriteCalls::Standard();
  calls.write = [limit](File& file, std::string_view bytes) {
    if (FileError failed = file.WriteAll(bytes.data(), std::min(bytes.size(), limit))) {
      return failed;
    }
    return bytes.size() <= limit ? FileError()
                                 : FileError(std::make_error_code(std::errc::no_space_on_device));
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
      calls.flush = [](File&) { return FileError(std::make_error_code(std::errc::io_error)); };
    } else {
      calls.replace = [](TempFile&, const std::string&) {
        return FileError(std::make_error_code(std::errc::device_or_resource_busy));
      };
    }
    EXPECT_TRUE(ReplaceFileContents("Aircraft.cfg", kNew, calls)) << failing;
    EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), kOld) << failing;
    EXPECT_EQ(EntriesIn("."), 1) << failing << ": the temporary file is removed";
  }
}

}  // namespace
}  // namespace k38::fileio
