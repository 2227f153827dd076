#pragma once
// A component set up as the install sequence drives it: the archive, the built library, "*.*",
// an existing destination and ExtrOverWrite.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TZipMaster.h"
#include "ZipTestSupport.h"

namespace k38::test {

// Bytes that do not compress, the same for the same seed.
inline std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

class ExtractFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dest = dir / "texture.1";
    fs::create_directory(dest);
    fs::create_directory(dir / "outside");
  }

  /// Writes `zip` as the archive and sets the component up to unpack it.
  void Prepare(const std::string& zip) {
    WriteFile(dir / "files.zip", zip);
    zm.SetZipFileName((dir / "files.zip").string());
    zm.SetDLLDirectory(BuiltUnzDll().parent_path().string() + "/");
    ASSERT_TRUE(zm.Load_Unz_Dll()) << (host.shown.empty() ? "" : host.shown.front());
    zm.FSpecArgs().push_back("*.*");
    zm.SetExtrBaseDir(dest.string());
    zm.ExtrOptions().Include(ExtrOverWrite);
  }

  ScratchDir dir;
  fs::path dest;
  FakeZipHost host;
  TZipMaster zm{host};
};

}  // namespace k38::test
