// What a folder object holds on Windows beyond what both systems hold: the folder itself cannot
// be renamed or removed while it is open, and names go to the native layer as they are, without
// Win32's rewriting (which is why the unpacker refuses such names before they get here).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Folder.h"
#include "TempFile.h"
#include "ZipTestSupport.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;

TEST(FolderOnWindows, AnOpenFolderCannotBeRenamedOrRemoved) {
  test::ScratchDir dir;
  fs::create_directory(dir / "texture.1");
  FileError error;
  {
    const Folder folder = Folder::Open(dir / "texture.1", error);
    ASSERT_FALSE(error) << error.Message();
    EXPECT_FALSE(::MoveFileExW((dir / "texture.1").c_str(), (dir / "moved").c_str(), 0));
    EXPECT_FALSE(::RemoveDirectoryW((dir / "texture.1").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "texture.1")) << "it still has its name";
    bool created = false;
    const Folder child = folder.OpenChild("sub", created, error);
    ASSERT_FALSE(error) << error.Message();
    EXPECT_FALSE(::MoveFileExW((dir / "texture.1" / "sub").c_str(),
                               (dir / "texture.1" / "moved").c_str(), 0))
        << "nor a child it opened";
  }
  EXPECT_TRUE(::MoveFileExW((dir / "texture.1").c_str(), (dir / "moved").c_str(), 0))
      << "once closed, the folder is free";
}

TEST(FolderOnWindows, NamesReachTheDiskAsTheyAreGiven) {
  test::ScratchDir dir;
  FileError error;
  const Folder folder = Folder::Open(dir.path(), error);
  ASSERT_FALSE(error) << error.Message();
  // Win32 would open the console for the one and drop the dot of the other.
  for (const std::string name : {"CON", "k38_t."}) {
    TempFile temp = TempFile::Create(folder, ".t-", error);
    ASSERT_FALSE(error) << error.Message();
    ASSERT_FALSE(temp.ReplaceAs(name));
  }
  std::vector<std::string> names = folder.Names(error);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CON", "k38_t."}));
  // Win32's paths cannot reach them, so they go as they came.
  for (const std::string& name : names) EXPECT_FALSE(folder.RemoveFile(name)) << name;
}

}  // namespace
}  // namespace k38::fileio
