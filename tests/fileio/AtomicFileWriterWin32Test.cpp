// The atomic writer on Windows: a successful write keeps the attributes a user set on the old
// file, and a file that another program holds open without sharing is refused, not half-replaced.

#include <gtest/gtest.h>
#include <windows.h>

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

TEST(AtomicFileWriterOnWindows, KeepsTheAttributesOfTheOldFile) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kOld);
  ASSERT_TRUE(
      ::SetFileAttributesW(L"Aircraft.cfg", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_FALSE(ReplaceFileContents("Aircraft.cfg", kNew));
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), kNew);
  EXPECT_EQ(
      ::GetFileAttributesW(L"Aircraft.cfg") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
      static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE))
      << "the new file is hidden as the old one was";
}

TEST(AtomicFileWriterOnWindows, AFileHeldWithoutSharingIsRefusedAndKept) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kOld);
  const HANDLE held = ::CreateFileW(L"Aircraft.cfg", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::error_code error = ReplaceFileContents("Aircraft.cfg", kNew);
  ::CloseHandle(held);
  EXPECT_TRUE(error) << "another program's exclusive hold refuses the write";
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), kOld);
  EXPECT_EQ(EntriesIn("."), 1) << "the temporary file is removed";
}

}  // namespace
}  // namespace k38::fileio
