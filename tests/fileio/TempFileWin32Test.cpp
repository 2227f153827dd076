// The temporary file on Windows: named only, UTF-8 names reach the disk as the same characters,
// a target that another program holds open is waited for and then kept, and a read-only one is
// replaced only when asked, as NTFS would have it (wine, run as root, replaces it regardless: the
// seam below the file layer refuses as NTFS does).

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "HeldFile_win32.h"
#include "SystemCallSeam_win32.h"
#include "TempFileWay.h"

namespace k38::fileio::test {

std::vector<Way> PlatformWays() { return {Way{"Named", true}}; }
int ThisProcessId() { return static_cast<int>(::GetCurrentProcessId()); }

namespace {

using k38::test::ReadFile;
using k38::test::WriteFile;

TEST_P(TempFileWay, AUtf8NameIsTheSameNameOnTheDisk) {
  TempFile temp = Written("new");
  const std::string name = "\xc3\x96lfarbe \xe2\x80\x93 K-38.bmp";  // "Ölfarbe – K-38.bmp"
  ASSERT_FALSE(temp.ReplaceAs(name));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
  EXPECT_TRUE(fs::exists(dir.path() / L"\u00d6lfarbe \u2013 K-38.bmp"));
}

TEST_P(TempFileWay, AFolderNamedInUtf8IsCreatedOnce) {
  bool created = false;
  FileError error;
  const std::string name = "texture.\xc3\xa9t\xc3\xa9";  // "texture.été"
  const Folder child = folder.OpenChild(name, created, error);
  ASSERT_FALSE(error) << error.Message();
  EXPECT_TRUE(created);
  EXPECT_TRUE(fs::is_directory(dir.path() / L"texture.\u00e9t\u00e9"));
  folder.OpenChild(name, created, error);
  EXPECT_FALSE(error) << error.Message();
  EXPECT_FALSE(created) << "an existing folder is opened, not made again";
}

TEST_P(TempFileWay, ReplaceAsFailsOnAHeldTargetAndKeepsIt) {
  WriteFile(dir / "a.bmp", "old");
  const HANDLE held = ::CreateFileW((dir.path() / "a.bmp").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TempFile temp = Written("new");
  const FileError error = temp.ReplaceAs("a.bmp");
  ::CloseHandle(held);
  EXPECT_TRUE(error) << "the rename cannot replace a file in use";
  EXPECT_FALSE(error.Message().empty());
  temp = TempFile();
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.bmp"}) << "no debris";
}

using namespace std::chrono_literals;

// The attributes a user sets; wine marks every file for the archive, so that one is left out.
DWORD AttributesOf(const fs::path& path) {
  return ::GetFileAttributesW(path.c_str()) &
         (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// Another program that lets go within moments (a scanner, an indexer) is waited for, however it
// shares the file.
TEST_P(TempFileWay, ATargetHeldBrieflyByAnotherProgramIsReplacedOnceLetGo) {
  for (const DWORD share :
       {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE(share);
    WriteFile(dir / "a.bmp", "old");
    TempFile temp = Written("new");
    k38::test::HeldFile held(dir / "a.bmp", share, 300ms);
    const FileError error = temp.ReplaceAs("a.bmp");
    EXPECT_FALSE(error) << error.Message();
    EXPECT_EQ(ReadFile(dir / "a.bmp"), "new");
  }
}

TEST_P(TempFileWay, ATargetHeldLongerIsKeptAndSaidToBeInUse) {
  WriteFile(dir / "a.bmp", "old");
  TempFile temp = Written("new");
  k38::test::HeldFile held(dir / "a.bmp", 0);
  const FileError error = temp.ReplaceAs("a.bmp");
  held.Release();
  EXPECT_TRUE(error.Is(std::errc::device_or_resource_busy)) << error.Message();
  temp = TempFile();
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.bmp"}) << "no debris";
}

TEST_P(TempFileWay, AReadOnlyTargetIsReplacedOnlyWhenAskedAndTakesTheNewAttributes) {
  k38::test::SystemCallSeam seam;
  seam.RefuseReplacingReadOnlyFiles(true);
  WriteFile(dir / "a.bmp", "old");
  ASSERT_TRUE(::SetFileAttributesW((dir / "a.bmp").c_str(), FILE_ATTRIBUTE_READONLY));

  TempFile refused = Written("new");
  const FileError error = refused.ReplaceAs("a.bmp");
  EXPECT_TRUE(error.IsReadOnly()) << error.Message();
  refused = TempFile();
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "old");
  EXPECT_EQ(AttributesOf(dir / "a.bmp"), DWORD{FILE_ATTRIBUTE_READONLY});

  TempFile replacing = Written("new");
  replacing.GiveAttributesWhenNamed({.hidden = true, .archive = true});
  ASSERT_FALSE(replacing.ReplaceAs("a.bmp", true));
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "new");
  EXPECT_EQ(AttributesOf(dir / "a.bmp"), DWORD{FILE_ATTRIBUTE_HIDDEN})
      << "the attributes given, not the old file's";

  TempFile readOnly = Written("newer");
  readOnly.GiveAttributesWhenNamed({.readOnly = true});
  ASSERT_FALSE(readOnly.ReplaceAs("a.bmp", true));
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "newer");
  EXPECT_EQ(AttributesOf(dir / "a.bmp"), DWORD{FILE_ATTRIBUTE_READONLY});
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.bmp"}) << "no debris";
}

TEST_P(TempFileWay, AReadOnlyTargetInUseStaysReadOnly) {
  k38::test::SystemCallSeam seam;
  seam.RefuseReplacingReadOnlyFiles(true);
  WriteFile(dir / "a.bmp", "old");
  ASSERT_TRUE(::SetFileAttributesW((dir / "a.bmp").c_str(), FILE_ATTRIBUTE_READONLY));
  TempFile temp = Written("new");
  k38::test::HeldFile held(dir / "a.bmp", FILE_SHARE_READ);
  const FileError error = temp.ReplaceAs("a.bmp", true);
  held.Release();
  EXPECT_TRUE(error.Is(std::errc::device_or_resource_busy)) << error.Message();
  EXPECT_EQ(AttributesOf(dir / "a.bmp"), DWORD{FILE_ATTRIBUTE_READONLY})
      << "the attribute is cleared only for the replacement itself";
  EXPECT_EQ(ReadFile(dir / "a.bmp"), "old");
}

TEST(FileOnWindows, ADeviceNameIsNotARegularFile) {
  FileError error;
  File::OpenForReading("NUL", error);
  EXPECT_TRUE(error.IsNotRegularFile()) << error.Message();
}

TEST(FileOnWindows, AMissingFileIsTheNoSuchFileCondition) {
  k38::test::ScratchDir dir;
  FileError error;
  File::OpenForReading(dir / "absent.cfg", error);
  EXPECT_TRUE(error.Is(std::errc::no_such_file_or_directory)) << error.Message();
  EXPECT_EQ(error.Message(), std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
}  // namespace k38::fileio::test
