// The size limits: the reads refuse a file that leaves less than the room the writes of one piece
// of work need, so a file they accepted always takes those writes. The files are padded with NULs
// by resizing them (a last line without a break), so a refusal costs no disk.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "EncodingRows.h"
#include "IniDocument.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38 {
namespace {

using test::Encoding;

void MakeFileOf(std::size_t size, Encoding encoding) {
  test::WriteBytes("Aircraft.cfg", test::AsFile("[fltsim.0]\r\nsim=k38tc\r\n", encoding));
  std::filesystem::resize_file("Aircraft.cfg", size);
}

class IniSizeLimit : public ::testing::TestWithParam<Encoding> {};

TEST_P(IniSizeLimit, AFileAtTheReadLimitIsReadAndALargerOneIsTooLarge) {
  test::ScratchFolder folder;
  MakeFileOf(ini::kMaxReadBytes, GetParam());
  EXPECT_EQ(TIniFile("./Aircraft.cfg").ReadString("fltsim.0", "sim", ""), "k38tc");
  MakeFileOf(ini::kMaxReadBytes + 2, GetParam());
  try {
    TIniFile("./Aircraft.cfg").ReadString("fltsim.0", "sim", "");
    FAIL() << "a file without room for the writes must not be read";
  } catch (const EIniFileTooLarge& error) {
    EXPECT_EQ(std::string(error.what()), "Aircraft.cfg is too large");
  }
}

TEST_P(IniSizeLimit, AFileTheReadsAcceptTakesWritesOfTheWholeRoom) {
  test::ScratchFolder folder;
  MakeFileOf(ini::kMaxReadBytes, GetParam());
  // Half the room in characters: a UTF-16 file takes two bytes for each.
  const std::string value(ini::kRoomForWrites / 2 - 64, 'v');
  TIniFile ini("./Aircraft.cfg");
  ASSERT_NO_THROW(ini.WriteString("fltsim.1", "description", value));
  const auto size = std::filesystem::file_size("Aircraft.cfg");
  EXPECT_GT(size, ini::kMaxReadBytes + value.size()) << "the value is in the file";
  EXPECT_LE(size, ini::kMaxFileBytes);
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniSizeLimit,
                         ::testing::Values(Encoding::EightBit, Encoding::Utf16),
                         [](const auto& info) {
                           return std::string("file") + test::Suffix(info.param);
                         });

}  // namespace
}  // namespace k38
