// The folders' flush at the end of a run, where it is a system call of its own (on Windows the
// renames are written through instead): a failure is reported, and it runs however the unpacking
// ends, also when an exception leaves it while workers run.

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Extractor.h"
#include "FailingDisk.h"
#include "UnzDll.h"
#include "WorkerCount.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

using fileio::SystemCall;

struct Heard {
  std::vector<std::string> errors;
  int progress = 0;
  int throwAt = 0;  // the progress call that throws std::bad_alloc, as a failed allocation does
};

std::int32_t Listen(UnzCallbackData* d, void* user) {
  auto& run = *static_cast<Heard*>(user);
  if (d->kind == UNZ_CB_MESSAGE && d->level == UNZ_MSG_ERROR) run.errors.emplace_back(d->text);
  if (d->kind == UNZ_CB_PROGRESS && ++run.progress == run.throwAt) throw std::bad_alloc();
  return UNZ_REPLY_CONTINUE;
}

class FolderFlushPosix : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 400; ++i) {
      entries.push_back({"tex/f" + std::to_string(i), std::string(2000, 'f'), true});
    }
    WriteFile(scratch / "livery.zip", MakeZip(entries));
  }
  std::int32_t Unpack(const std::string& dest, unsigned workers, Heard& run) {
    fs::create_directories(scratch / dest);
    const std::string archive = (scratch / "livery.zip").string();
    const std::string destination = (scratch / dest).string();
    const UnzExecRecord r = EveryEntryRecord(archive, destination, UNZ_OPT_DIRNAMES, &Listen, &run);
    unz::SetUnpackWorkersForTesting(workers);
    struct Reset {
      ~Reset() { unz::SetUnpackWorkersForTesting(0); }
    } reset;
    return unz::RunExtraction(r);
  }
  ScratchDir scratch;
};

TEST_F(FolderFlushPosix, AFailureIsReportedAsAnError) {
  const std::string reason = fileio::FileError(std::make_error_code(std::errc::io_error)).Message();
  for (const unsigned workers : {1u, 8u}) {
    SCOPED_TRACE(workers);
    FailingDisk disk;
    disk.FailCall(SystemCall::FlushFolder, 0);
    Heard run;
    EXPECT_EQ(Unpack("dest" + std::to_string(workers), workers, run), 400) << "the files are there";
    ASSERT_EQ(run.errors.size(), 2u) << "the destination (tex/ is new in it) and tex/";
    for (const std::string& error : run.errors) {
      EXPECT_NE(error.find("cannot be flushed (" + reason + ")"), std::string::npos) << error;
    }
  }
}

TEST_F(FolderFlushPosix, RunsWhenAnExceptionLeavesTheUnpacking) {
  FailingDisk watched;  // fails nothing: it counts the folder flushes
  Heard run;
  run.throwAt = 40;
  EXPECT_THROW(Unpack("dest", 8, run), std::bad_alloc);
  EXPECT_FALSE(FileNames(scratch / "dest" / "tex").empty()) << "the workers named files";
  EXPECT_EQ(watched.Calls(SystemCall::FlushFolder), 2)
      << "their names reach the disk all the same: tex/ and the destination";
}

}  // namespace
}  // namespace k38::test
