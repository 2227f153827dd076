// Replacing the livery's files on Windows, where a file may be read-only (copied from a disc) or
// held by another program (the simulator with the livery loaded): a read-only file is replaced
// and the new one carries what the archive says; a held one is waited for, then refused with its
// cause. Wine, run as root, replaces read-only files: the seam below the file layer refuses as
// NTFS does.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "ExtractFixture.h"
#include "HeldFile_win32.h"
#include "SystemCallSeam_win32.h"

namespace k38::test {
namespace {

using namespace std::chrono_literals;

// The attributes a user sets; wine marks every file for the archive, so that one is left out.
DWORD AttributesOf(const fs::path& path) {
  return ::GetFileAttributesW(path.c_str()) &
         (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

void WriteReadOnly(const fs::path& path, const std::string& bytes) {
  WriteFile(path, bytes);
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
}

class ReplaceTest : public ExtractFixture {
 protected:
  void SetUp() override {
    ExtractFixture::SetUp();
    seam.RefuseReplacingReadOnlyFiles(true);
  }
  SystemCallSeam seam;
};

TEST_F(ReplaceTest, AReadOnlyTextureIsReplacedAndTakesWhatTheArchiveSays) {
  WriteReadOnly(dest / "k38_t.bmp", "old");
  WriteReadOnly(dest / "k38_l.bmp", "old");
  Prepare(MakeZip({{"k38_t.bmp", "new paint"},
                   {"k38_l.bmp", "new left wing", false, 0100644, 0, 0x21},  // made on Windows
                   {"k38_h.bmp", "hidden", false, 0100644, 0, 0x22}}));
  EXPECT_EQ(zm.Extract(), 3);
  EXPECT_FALSE(zm.HadErrors()) << (zm.ErrorTexts().empty() ? "" : zm.ErrorTexts().front());
  EXPECT_EQ(ReadFile(dest / "k38_t.bmp"), "new paint");
  EXPECT_EQ(ReadFile(dest / "k38_l.bmp"), "new left wing");
  EXPECT_EQ(AttributesOf(dest / "k38_t.bmp"), 0u) << "made on Unix, writable: not read-only";
  EXPECT_EQ(AttributesOf(dest / "k38_l.bmp"), DWORD{FILE_ATTRIBUTE_READONLY})
      << "marked read-only in the archive";
  EXPECT_EQ(AttributesOf(dest / "k38_h.bmp"), DWORD{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_TRUE(Leftovers(dest).empty());
}

TEST_F(ReplaceTest, AReadOnlyTextureIsLeftAloneWithoutOverwrite) {
  WriteReadOnly(dest / "k38_t.bmp", "old");
  Prepare(MakeZip({{"k38_t.bmp", "new paint"}}));
  zm.ExtrOptions().Exclude(ExtrOverWrite);
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(ReadFile(dest / "k38_t.bmp"), "old");
  EXPECT_EQ(AttributesOf(dest / "k38_t.bmp"), DWORD{FILE_ATTRIBUTE_READONLY})
      << "its attribute is touched only to replace it";
}

TEST_F(ReplaceTest, ATextureInUseIsRefusedWithItsCauseAndKeptAsItWas) {
  WriteReadOnly(dest / "k38_t.bmp", "old");
  Prepare(MakeZip({{"k38_t.bmp", "new paint"}, {"k38_l.bmp", "left wing"}}));
  {
    // The simulator reads the textures it has loaded and lets others read them too.
    HeldFile simulator(dest / "k38_t.bmp", FILE_SHARE_READ);
    EXPECT_EQ(zm.Extract(), 1);
  }
  ASSERT_EQ(zm.ErrorTexts().size(), 1u);
  EXPECT_NE(zm.ErrorTexts()[0].find("\"k38_t.bmp\" was not unpacked: it is in use by another "
                                    "program (is the simulator running?)."),
            std::string::npos)
      << zm.ErrorTexts()[0];
  EXPECT_EQ(ReadFile(dest / "k38_t.bmp"), "old");
  EXPECT_EQ(AttributesOf(dest / "k38_t.bmp"), DWORD{FILE_ATTRIBUTE_READONLY});
  EXPECT_EQ(ReadFile(dest / "k38_l.bmp"), "left wing") << "the other entries go on";
  EXPECT_TRUE(Leftovers(dest).empty());
}

TEST_F(ReplaceTest, ATextureLetGoWithinMomentsIsReplaced) {
  WriteFile(dest / "k38_t.bmp", "old");
  Prepare(MakeZip({{"k38_t.bmp", "new paint"}}));
  // A virus scanner that opened the file without sharing it, for 300 ms.
  HeldFile scanner(dest / "k38_t.bmp", 0, 300ms);
  EXPECT_EQ(zm.Extract(), 1);
  scanner.Release();
  EXPECT_FALSE(zm.HadErrors()) << (zm.ErrorTexts().empty() ? "" : zm.ErrorTexts().front());
  EXPECT_EQ(ReadFile(dest / "k38_t.bmp"), "new paint");
}

}  // namespace
}  // namespace k38::test
