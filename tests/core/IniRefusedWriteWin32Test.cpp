// Refused writes on Windows: the read-only attribute (which wine, run as root, would otherwise let
// a writer through), a device name in the file's place, and the path as the entry writer names it.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "FakeMainWindow.h"
#include "IniRefusedWrite.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "TIniFile.h"
#include "VariationEntry.h"

namespace k38::test {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Win32Rows, IniRefusedWrite,
    ::testing::Values(RefusalCase{"read_only_attribute", ".\\Aircraft.cfg",
                                  [] {
                                    WriteBytes("Aircraft.cfg", kBefore);
                                    ::SetFileAttributesW(L"Aircraft.cfg", FILE_ATTRIBUTE_READONLY);
                                  }},
                      RefusalCase{"read_only_and_hidden", "Aircraft.cfg",
                                  [] {
                                    WriteBytes("Aircraft.cfg", kBefore);
                                    ::SetFileAttributesW(
                                        L"Aircraft.cfg",
                                        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
                                  }},
                      RefusalCase{"device_name", ".\\NUL",
                                  [] { WriteBytes("Aircraft.cfg", kBefore); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryWriterOnWindows, NamesTheFileWithABackslash) {
  ScratchFolder folder;
  WriteBytes("Aircraft.cfg", "[fltsim.0]\r\nsim=k38tc\r\n");
  ::SetFileAttributesW(L"Aircraft.cfg", FILE_ATTRIBUTE_READONLY);
  FakeMainWindow window;
  VariationSlot = TextureSlot = 1;
  OverwriteVariation = false;
  try {
    WriteVariationEntry(window);
    FAIL() << "the read-only attribute must refuse the write";
  } catch (const EIniFileException& error) {
    EXPECT_STREQ(error.what(), "Unable to write to .\\Aircraft.cfg");
  }
}

}  // namespace
}  // namespace k38::test
