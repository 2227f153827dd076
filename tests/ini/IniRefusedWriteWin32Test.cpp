// Refused writes on Windows: the read-only attribute (which wine, run as root, would otherwise let
// a writer through) and a device name in the file's place.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "IniRefusedWrite.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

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

}  // namespace
}  // namespace k38::test
