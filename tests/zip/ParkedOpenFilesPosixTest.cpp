// Workers keep their complete files open until their batch is flushed and named, as many as the
// process's open-file limit leaves room for: under a low limit a large run on eight workers must
// still unpack every entry, never failing with "Too many open files", and give the same files as
// under the usual limit, in smaller batches.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

#include "Extractor.h"
#include "UnzDll.h"
#include "WorkerCount.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

struct Heard {
  std::vector<std::string> failures;
};

std::int32_t Listen(UnzCallbackData* d, void* user) {
  if (d->kind == UNZ_CB_ENTRY_FAILED) static_cast<Heard*>(user)->failures.push_back(d->text);
  return UNZ_REPLY_CONTINUE;
}

class ParkedOpenFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &usual_), 0);
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 1500; ++i) {
      entries.push_back({"f" + std::to_string(i) + ".bmp", std::string(100 + i % 50, 'o'), true});
    }
    WriteFile(dir / "many.zip", MakeZip(entries));
  }
  void TearDown() override {
    ::setrlimit(RLIMIT_NOFILE, &usual_);
    unz::SetUnpackWorkersForTesting(0);
  }

  std::int32_t Unpack(const fs::path& dest, Heard& heard) const {
    fs::create_directories(dest);
    const std::string archive = (dir / "many.zip").string(), destination = dest.string();
    const UnzExecRecord r = EveryEntryRecord(archive, destination, 0, &Listen, &heard);
    unz::SetUnpackWorkersForTesting(8);
    return unz::RunExtraction(r);
  }

  ScratchDir dir;
  struct rlimit usual_ {};
};

TEST_F(ParkedOpenFiles, ALowLimitChangesOnlyTheBatchSize) {
  Heard usual;
  ASSERT_EQ(Unpack(dir / "usual", usual), 1500);
  // Room for the program's own files and a few parked ones per worker, far below one batch.
  for (const rlim_t soft : {rlim_t{300}, rlim_t{360}}) {
    SCOPED_TRACE(soft);
    struct rlimit low = usual_;
    low.rlim_cur = std::min(usual_.rlim_max, soft);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    Heard heard;
    const fs::path dest = dir / ("low" + std::to_string(soft));
    EXPECT_EQ(Unpack(dest, heard), 1500);
    EXPECT_EQ(heard.failures, std::vector<std::string>{});
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual_), 0);
    EXPECT_EQ(Snapshot(dest), Snapshot(dir / "usual"));
  }
  EXPECT_EQ(usual.failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace k38::test
