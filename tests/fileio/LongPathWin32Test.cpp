// The long form of a path on Windows: a table of paths through the one conversion, and the file
// layer at work below a folder deeper than Win32 takes, seen from below the file layer.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AtomicFileWriter.h"
#include "File.h"
#include "FileStatus.h"
#include "Folder.h"
#include "FreeSpace.h"
#include "LongPath_win32.h"
#include "ScratchFolder.h"
#include "SystemCallSeam_win32.h"
#include "TempFile.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;

// `base` and a name that makes it `length` characters long in all.
std::wstring Padded(const std::wstring& base, std::size_t length) {
  return base + L"\\" + std::wstring(length - base.size() - 1, L'a');
}

struct PathCase {
  const char* name;
  // Both from the working folder's full path (no trailing separator).
  std::function<std::wstring(const std::wstring& here)> given;
  std::function<std::wstring(const std::wstring& here)> handed;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class LongPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(LongPath, IsHandedInTheFormWin32Takes) {
  test::ScratchFolder folder;  // the working folder, for the relative rows
  const std::wstring here = fs::current_path().wstring();
  ASSERT_LT(here.size(), 200u) << "the rows need room below the limit";
  EXPECT_EQ(SystemPath(GetParam().given(here)), GetParam().handed(here));
}

const std::wstring kLong = L"\\\\?\\";
const std::wstring kUncShare = L"\\\\server\\share";

INSTANTIATE_TEST_SUITE_P(
    Rows, LongPath,
    ::testing::Values(
        PathCase{"FolderJustShortEnough", [](auto& h) { return Padded(h, 247); },
                 [](auto& h) { return Padded(h, 247); }},
        PathCase{"FolderAtTheLimit", [](auto& h) { return Padded(h, 248); },
                 [](auto& h) { return kLong + Padded(h, 248); }},
        PathCase{"FileJustShortOfMaxPath", [](auto& h) { return Padded(h, 259); },
                 [](auto& h) { return kLong + Padded(h, 259); }},
        PathCase{"FileOverMaxPath", [](auto& h) { return Padded(h, 261); },
                 [](auto& h) { return kLong + Padded(h, 261); }},
        PathCase{"FolderFarOver", [](auto& h) { return Padded(h, 1000); },
                 [](auto& h) { return kLong + Padded(h, 1000); }},
        PathCase{"ShortUncAsGiven", [](auto&) { return kUncShare + L"\\k38\\Aircraft.cfg"; },
                 [](auto&) { return kUncShare + L"\\k38\\Aircraft.cfg"; }},
        PathCase{"LongUnc", [](auto&) { return Padded(kUncShare, 300); },
                 [](auto&) { return kLong + L"UNC" + Padded(kUncShare, 300).substr(1); }},
        PathCase{"UncWithSlashesNormalised",
                 [](auto&) { return L"//server/share/k38/../" + std::wstring(280, L'b'); },
                 [](auto&) { return kLong + L"UNC\\server\\share\\" + std::wstring(280, L'b'); }},
        PathCase{"ShortRelativeAsGiven", [](auto&) { return std::wstring(L".\\Aircraft.cfg"); },
                 [](auto&) { return std::wstring(L".\\Aircraft.cfg"); }},
        PathCase{"LongRelativeAgainstTheWorkingFolder",
                 [](auto& h) { return L".\\texture.4\\" + std::wstring(260 - h.size(), L'c'); },
                 [](auto& h) {
                   return kLong + h + L"\\texture.4\\" + std::wstring(260 - h.size(), L'c');
                 }},
        PathCase{
            "DotsAndSlashesResolvedFirst",
            [](auto& h) { return L"texture.4/./sub/../" + std::wstring(260 - h.size(), L'd'); },
            [](auto& h) {
              return kLong + h + L"\\texture.4\\" + std::wstring(260 - h.size(), L'd');
            }},
        PathCase{"DriveRelativeAgainstTheDrivesFolder",
                 [](auto& h) { return h.substr(0, 2) + std::wstring(260, L'e'); },
                 [](auto& h) { return kLong + h + L"\\" + std::wstring(260, L'e'); }},
        PathCase{"TrailingDotDroppedAsWin32Drops", [](auto& h) { return Padded(h, 270) + L"."; },
                 [](auto& h) { return kLong + Padded(h, 270); }},
        PathCase{"LongFormAsGiven", [](auto& h) { return kLong + Padded(h, 300); },
                 [](auto& h) { return kLong + Padded(h, 300); }},
        PathCase{"DeviceAsGiven", [](auto&) { return std::wstring(L"\\\\.\\COM1"); },
                 [](auto&) { return std::wstring(L"\\\\.\\COM1"); }},
        PathCase{"EmptyAsGiven", [](auto&) { return std::wstring(); },
                 [](auto&) { return std::wstring(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Below a folder of 300 characters, every piece of the file layer that takes a path or a name,
// and not one call the system is handed that Win32 would refuse for its length.
TEST(LongPathAtWork, EveryCallBelowADeepFolderIsInAFormWin32Takes) {
  test::ScratchFolder scratch;
  // Names of 60 characters, well below a name's own limit, down to 300 in all.
  std::wstring deep = fs::current_path().wstring();
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(60, L'a');
    ASSERT_TRUE(::CreateDirectoryW((kLong + deep).c_str(), nullptr)) << ::GetLastError();
  }
  const fs::path deeper = deep;  // as a caller has it
  test::SystemCallSeam seam;

  FileError error;
  const Folder folder = Folder::Open(deeper, error);
  ASSERT_FALSE(error) << error.Message();
  bool created = false;
  const Folder texture = folder.OpenChild("texture.1", created, error);
  ASSERT_FALSE(error) << error.Message();
  TempFile temp = TempFile::Create(texture, ".t-", error);
  ASSERT_FALSE(error) << error.Message();
  ASSERT_FALSE(temp.Contents().WriteAll("paint", 5));
  ASSERT_FALSE(temp.ReplaceAs("k38_t.bmp"));
  EXPECT_TRUE(texture.Has("k38_t.bmp"));
  const fs::path file = deeper / "texture.1" / "k38_t.bmp";
  File::OpenForReading(file, error);
  EXPECT_FALSE(error) << error.Message();
  ASSERT_TRUE(StatusOf(file, error).has_value()) << error.Message();
  EXPECT_FALSE(CheckWritable(file));
  std::uint64_t free = 0;
  EXPECT_FALSE(FreeSpaceOf(texture, free));
  EXPECT_FALSE(ReplaceFileContents(deeper / "Aircraft.cfg", "[fltsim.0]\r\n"));

  int calls = 0;
  for (const test::SystemCall& call : seam.Calls()) {
    ++calls;
    EXPECT_FALSE(test::TooLongForWin32(call))
        << call.function << " was handed " << fs::path(call.path).string();
    if (call.inFolder) {
      EXPECT_EQ(call.path.find(L'\\'), std::wstring::npos) << "a name, never a path";
    }
  }
  EXPECT_GT(calls, 10) << "the seam saw the calls";
}

}  // namespace
}  // namespace k38::fileio
