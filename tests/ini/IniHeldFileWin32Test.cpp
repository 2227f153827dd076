// A configuration file that another program has open while a key is written (the simulator reads
// it, a virus scanner looks at it): Windows refuses to replace it meanwhile, so the write waits
// for it a while; held on, the write is refused with the usual error and the file stays as it was.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "HeldFile_win32.h"
#include "IniRefusedWrite.h"
#include "ScratchFolder.h"
#include "TIniFile.h"

namespace k38::test {
namespace {

using namespace std::chrono_literals;

constexpr DWORD kReadersAndWriters = FILE_SHARE_READ | FILE_SHARE_WRITE;

TEST(IniHeldFile, AFileLetGoWithinMomentsIsWritten) {
  ScratchFolder folder;
  WriteBytes("Aircraft.cfg", kBefore);
  HeldFile simulator("Aircraft.cfg", kReadersAndWriters, 300ms);
  {
    TIniFile ini(".\\Aircraft.cfg");
    ini.WriteString("fltsim.0", "sim", "changed");
  }
  simulator.Release();
  EXPECT_EQ(ReadBytes("Aircraft.cfg"), "[fltsim.0]\r\nsim=changed\r\n");
}

TEST(IniHeldFile, AFileHeldOnIsRefusedAndKept) {
  ScratchFolder folder;
  WriteBytes("Aircraft.cfg", kBefore);
  HeldFile simulator("Aircraft.cfg", kReadersAndWriters);
  try {
    TIniFile ini(".\\Aircraft.cfg");
    ini.WriteString("fltsim.0", "sim", "changed");
    ADD_FAILURE() << "the write must be refused";
  } catch (const EIniFileException& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to .\\Aircraft.cfg");
  }
  simulator.Release();
  EXPECT_EQ(ReadBytes("Aircraft.cfg"), kBefore);
}

}  // namespace
}  // namespace k38::test
