// Faults below the file layer's own calls, through its seam: the real call is made and the disk
// makes it report an error. The whole-file replacement must leave the old file whole and report
// each of them; a flush it ignored would pass every test of a failing writer that replaces the
// call itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AtomicFileWriter.h"
#include "FailingDisk.h"
#include "ScratchFolder.h"

namespace k38::fileio {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "[fltsim.0]\r\nsim=k38tc\r\n";
const std::string kNew = "[fltsim.0]\r\nsim=k38tc\r\n\r\n[fltsim.1]\r\nmarked=FAILS\r\n";

struct DiskFault {
  const char* label;
  SystemCall call;  // fails once; Close: the write-out of the new contents fails instead
};
std::ostream& operator<<(std::ostream& o, const DiskFault& f) { return o << f.label; }

class ReplacementOnAFailingDisk : public ::testing::TestWithParam<DiskFault> {};

TEST_P(ReplacementOnAFailingDisk, KeepsTheOriginalAndSaysSo) {
  test::ScratchFolder folder;
  test::WriteBytes("Aircraft.cfg", kOld);
  test::FailingDisk disk;
  if (GetParam().call == SystemCall::Close) {
    disk.FailWriteOutOfFilesHolding("FAILS");
  } else {
    disk.FailCall(GetParam().call, 1);
  }
  const std::error_code error = ReplaceFileContents("Aircraft.cfg", kNew);
  EXPECT_EQ(error, std::errc::io_error) << "the disk's error is the writer's";
  EXPECT_EQ(test::ReadBytes("Aircraft.cfg"), kOld) << "the old file stays whole";
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary file is removed";
}

INSTANTIATE_TEST_SUITE_P(Calls, ReplacementOnAFailingDisk,
                         ::testing::Values(DiskFault{"Write", SystemCall::Write},
                                           DiskFault{"Flush", SystemCall::Flush},
                                           DiskFault{"WriteOut", SystemCall::Close}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace k38::fileio
