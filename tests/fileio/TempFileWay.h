#pragma once
// The temporary-file tests' fixture: one run per way the system has of making the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFile.h"
#include "ZipTestSupport.h"

namespace k38::fileio::test {

namespace fs = std::filesystem;

inline std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Way {
  const char* name;
  bool forceNamed;
};

/// The ways this system has (defined in its own test file): unnamed and named where there are
/// unnamed files, named only where there are none.
std::vector<Way> PlatformWays();
/// The id the file layer puts into the names of this process's temporary files.
int ThisProcessId();

class TempFileWay : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    TempFile::ForceNamedForTesting(GetParam().forceNamed);
    FileError error;
    folder = Folder::Open(dir.path(), error);
    ASSERT_FALSE(error) << error.Message();
  }
  void TearDown() override { TempFile::ForceNamedForTesting(false); }

  TempFile Written(const std::string& bytes) {
    FileError error;
    TempFile temp = TempFile::Create(folder, ".t-", error);
    EXPECT_FALSE(error) << error.Message();
    EXPECT_FALSE(temp.Contents().WriteAll(bytes.data(), bytes.size()));
    EXPECT_FALSE(temp.Contents().Flush());
    return temp;
  }

  k38::test::ScratchDir dir;
  Folder folder;
};

}  // namespace k38::fileio::test
