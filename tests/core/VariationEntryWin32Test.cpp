// The entry writer on Windows: a refused write names the file as Windows writes its path.

#include <gtest/gtest.h>
#include <windows.h>

#include "FakeMainWindow.h"
#include "ProgramState.h"
#include "ScratchFolder.h"
#include "TIniFile.h"
#include "VariationEntry.h"

namespace k38::test {
namespace {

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
