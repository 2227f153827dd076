// The failing disk's rule for a failed write-out is Linux's: each open file description that was
// open when the write-out failed reports the error once, and one opened later only while no one
// has seen it. The unzip library's tests rely on it to catch a flush whose error another thread
// already took; a second description of the file is opened here through its /proc entry.

#include <gtest/gtest.h>

#include <string>

#include "FailingDisk.h"
#include "File.h"
#include "Folder.h"
#include "ScratchFolder.h"
#include "TempFile.h"

namespace k38::fileio {
namespace {

File AnotherDescription(TempFile& of) {
  FileError error;
  File file =
      File::OpenForReading("/proc/self/fd/" + std::to_string(of.Contents().Native()), error);
  EXPECT_FALSE(error) << error.Message();
  return file;
}

struct Files {
  test::ScratchFolder scratch;
  FileError error;
  Folder folder = Folder::Open(".", error);
  TempFile Written(const std::string& data) {
    TempFile temp = TempFile::Create(folder, ".t-", error);
    EXPECT_FALSE(error) << error.Message();
    EXPECT_FALSE(temp.Contents().WriteAll(data.data(), data.size()));
    return temp;
  }
};

TEST(FailingDiskPosix, AFailedWriteOutIsReportedOnceToEachDescriptionOpenAtTheTime) {
  Files files;
  test::FailingDisk disk;
  disk.FailWriteOutOfFilesHolding("BAD");
  TempFile written = files.Written("");
  File before = AnotherDescription(written);
  ASSERT_FALSE(written.Contents().WriteAll("BAD data", 8));
  disk.WriteBackNow();

  EXPECT_TRUE(written.Contents().FlushData().Is(std::errc::io_error)) << "the writer's flush";
  EXPECT_FALSE(written.Contents().FlushData()) << "reported once to a description";
  EXPECT_TRUE(before.Flush().Is(std::errc::io_error)) << "open at the time: it sees it too";
  EXPECT_FALSE(before.Flush());
  File after = AnotherDescription(written);
  EXPECT_FALSE(after.Flush()) << "opened once the error was seen: it never learns of it";
}

TEST(FailingDiskPosix, AnErrorNoOneHasSeenReachesADescriptionOpenedLater) {
  Files files;
  test::FailingDisk disk;
  disk.FailWriteOutOfFilesHolding("BAD");
  TempFile written = files.Written("BAD data");
  written.Contents().StartWriteback(0, 0);
  File later = AnotherDescription(written);
  EXPECT_TRUE(later.Flush().Is(std::errc::io_error)) << "the error was still unseen";
  EXPECT_TRUE(written.Contents().FlushData().Is(std::errc::io_error)) << "open at the time";

  TempFile sound = files.Written("good data");
  EXPECT_FALSE(sound.Contents().FlushData()) << "another file's write-out is its own";
  EXPECT_EQ(disk.ReportedErrors(), 2);
}

}  // namespace
}  // namespace k38::fileio
