// An install into an aircraft folder as deep as Windows lets a program start in, with texture
// names that take the livery's files past 300 characters: wine accepts long paths in any form,
// so what the seam below the file layer records is the proof that every call the program and the
// unzip library make is in a form Win32 takes.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "InstallSequenceFixture.h"
#include "SystemCallSeam_win32.h"

namespace k38 {
namespace {

using namespace install_test;

// Deep enough that the archive's and the library's paths need the long form, shallow enough that
// Windows starts a program there (a working folder of up to 258 characters).
constexpr std::size_t kAircraftFolder = 230;

const std::string kLongName = "k38_" + std::string(70, 't') + ".bmp";

class DeepInstallTest : public InstallSequenceTest {
 protected:
  void SetUp() override {
    std::wstring deep = fs::current_path().wstring() + L"\\SimObjects\\Airplanes";
    ASSERT_TRUE(::CreateDirectoryW((deep.substr(0, deep.rfind(L'\\'))).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
    while (deep.size() < kAircraftFolder) {
      deep +=
          L"\\" + std::wstring(std::min<std::size_t>(40, kAircraftFolder - deep.size() - 1), L'K');
      ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr)) << ::GetLastError();
    }
    ASSERT_EQ(deep.size(), kAircraftFolder);
    ASSERT_TRUE(::SetCurrentDirectoryW(deep.c_str()));
    InstallSequenceTest::SetUp();
    std::vector<FixtureEntry> livery = kLivery;
    livery.push_back({kLongName, "long paint", true});
    livery.push_back({"k38_" + std::string(80, 'w') + ".bmp", "long wing", false});
    WriteArchive(livery);
  }
};

TEST_F(DeepInstallTest, EveryCallIsInAFormWin32Takes) {
  std::vector<test::SystemCall> calls;
  {
    test::SystemCallSeam seam;
    CheckAndInstall();
    calls = seam.Calls();
  }
  EXPECT_EQ(window.status, "Install finished --> Files extracted: 5");
  const fs::path file = fs::current_path() / "texture.2" / kLongName;
  EXPECT_GT(file.native().size(), 300u);
  EXPECT_EQ(test::ReadBytes(L"\\\\?\\" + file.native()), "long paint");

  int longForm = 0;
  int inFolder = 0;
  bool longFileNamed = false;
  for (const test::SystemCall& call : calls) {
    EXPECT_FALSE(test::TooLongForWin32(call))
        << call.function << " was handed " << fs::path(call.path).string();
    longForm += call.path.starts_with(L"\\\\?\\");
    if (call.inFolder) {
      ++inFolder;
      EXPECT_EQ(call.path.find(L'\\'), std::wstring::npos) << "a name, never a path";
      longFileNamed |= call.path == fs::path(kLongName).native();
    }
  }
  EXPECT_GE(longForm, 4) << "the archive and the library, from the program and from the library";
  EXPECT_GT(inFolder, 10) << "the files are made and named in their folder";
  EXPECT_TRUE(longFileNamed) << "the library's calls were seen too";
}

}  // namespace
}  // namespace k38
