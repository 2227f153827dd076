// The temporary file on Windows: named only, UTF-8 names reach the disk as the same characters,
// and a target that another program holds open without sharing keeps its contents.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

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
