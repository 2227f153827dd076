// The library on a disk that fails below the file layer (FailingDisk), on the caller's thread
// alone and on 2, 4 and 8 workers: every file whose write-out or flush fails is refused with the
// system's reason and never named, every other file is named whole, and the count and the
// messages say exactly that. The write-out errors follow Linux's rule (each open file
// description is told once), so a flush that shared a descriptor with another worker, or one
// whose result was ignored, names damaged files here.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Extractor.h"
#include "FailingDisk.h"
#include "UnzDll.h"
#include "WorkerCount.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

using fileio::SystemCall;

constexpr const char* kMarker = "WRITE-OUT FAILS";

/// What a run told its caller.
struct Heard {
  FailingDisk* disk = nullptr;
  bool flusherRuns = false;  // the system writes everything out at each progress call
  std::vector<std::string> errors;
  std::map<std::string, std::string> failed;  // entry: why
  std::set<std::string> unpacked;
};

std::int32_t Listen(UnzCallbackData* d, void* user) {
  auto& heard = *static_cast<Heard*>(user);
  if (d->kind == UNZ_CB_PROGRESS && heard.flusherRuns) heard.disk->WriteBackNow();
  if (d->kind == UNZ_CB_ENTRY_FAILED) heard.failed[d->entry] = d->text;
  if (d->kind == UNZ_CB_MESSAGE && d->level == UNZ_MSG_ERROR) heard.errors.emplace_back(d->text);
  if (d->kind == UNZ_CB_MESSAGE && d->level == UNZ_MSG_INFO) heard.unpacked.insert(d->entry);
  return UNZ_REPLY_CONTINUE;
}

std::int32_t Unpack(const fs::path& archive, const fs::path& dest, unsigned workers,
                    std::uint32_t options, Heard& heard) {
  fs::create_directories(dest);
  const std::string archivePath = archive.string(), destPath = dest.string();
  const UnzExecRecord r =
      EveryEntryRecord(archivePath, destPath, options | UNZ_OPT_VERBOSE, &Listen, &heard);
  unz::SetUnpackWorkersForTesting(workers);
  const std::int32_t unpacked = unz::RunExtraction(r);
  unz::SetUnpackWorkersForTesting(0);
  return unpacked;
}

const std::string& IoError() {
  static const std::string text =
      fileio::FileError(std::make_error_code(std::errc::io_error)).Message();
  return text;
}

// Where the disk fails a marked file.
enum class Fault {
  WriteOutAtTheFlush,  // its write-out fails when the library waits for it
  WriteOutEarly,       // the system's flusher meets the failure first, at any moment
  FlushItself,         // its data are written out, its flush fails (metadata, the disk's cache)
};
const char* const kFaultNames[] = {"writeOutAtTheFlush", "writeOutEarly", "flushItself"};
std::ostream& operator<<(std::ostream& o, Fault f) { return o << kFaultNames[static_cast<int>(f)]; }

// 300 files of 16 KiB, as a livery's textures; every seventh one fails.
class FailingWriteOut : public ::testing::TestWithParam<std::tuple<unsigned, Fault>> {
 protected:
  static constexpr int kFiles = 300;
  static bool Fails(int i) { return i % 7 == 3; }
  static std::string Name(int i) { return "tex" + std::to_string(i) + ".bmp"; }
  static std::string Contents(int i) {
    std::string data = (Fails(i) ? kMarker : "sound") + std::to_string(i);
    data.resize(std::size_t{16} * 1024, static_cast<char>('a' + i % 26));
    return data;
  }
  void SetUp() override {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < kFiles; ++i) entries.push_back({Name(i), Contents(i), i % 2 == 0});
    WriteFile(scratch / "livery.zip", MakeZip(entries));
  }
  ScratchDir scratch;
};

TEST_P(FailingWriteOut, EveryFailedFileIsRefusedWithItsReasonAndNoneIsNamed) {
  const auto [workers, fault] = GetParam();
  const fs::path dest = scratch / "dest";
  FailingDisk disk;
  if (fault == Fault::FlushItself) {
    disk.FailFlushesOfFilesHolding(kMarker);
  } else {
    disk.FailWriteOutOfFilesHolding(kMarker);
  }
  Heard heard;
  heard.disk = &disk;
  heard.flusherRuns = fault == Fault::WriteOutEarly;
  const std::int32_t unpacked =
      Unpack(scratch / "livery.zip", dest, workers, UNZ_OPT_OVERWRITE, heard);

  int sound = 0;
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(Name(i));
    const fs::path file = dest / Name(i);
    if (Fails(i)) {
      EXPECT_FALSE(fs::exists(file)) << "a file whose write-out or flush failed has no name";
      EXPECT_EQ(heard.failed[Name(i)], "it cannot be written (" + IoError() + ")")
          << "refused with the system's reason";
      EXPECT_EQ(heard.unpacked.count(Name(i)), 0u);
    } else {
      ++sound;
      EXPECT_EQ(ReadFile(file), Contents(i)) << "every other file is named whole";
      EXPECT_EQ(heard.failed.count(Name(i)), 0u);
    }
  }
  EXPECT_EQ(unpacked, sound) << "the count is what the run left";
  EXPECT_EQ(heard.unpacked.size(), static_cast<std::size_t>(sound));
  EXPECT_EQ(heard.errors.size(), static_cast<std::size_t>(kFiles - sound))
      << "each refusal is an error, so the install is not called finished";
  EXPECT_EQ(disk.ReportedErrors(), kFiles - sound) << "each error was its file's, told once";
  EXPECT_EQ(Leftovers(dest), std::vector<std::string>{});
}

std::string RowName(const ::testing::TestParamInfo<FailingWriteOut::ParamType>& info) {
  return std::to_string(std::get<0>(info.param)) + "workers_" +
         kFaultNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Workers, FailingWriteOut,
                         ::testing::Combine(::testing::Values(1u, 2u, 4u, 8u),
                                            ::testing::Values(Fault::WriteOutAtTheFlush,
                                                              Fault::WriteOutEarly,
                                                              Fault::FlushItself)),
                         RowName);

// Entries of one name in a run that replaces: the run leaves only the last, so an earlier one
// that a later one replaces among a worker's parked files is neither flushed nor named.
class OneNameManyTimes : public ::testing::Test {
 protected:
  static constexpr int kEntries = 1000;
  void SetUp() override {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
      entries.push_back({"same.bmp", "copy " + std::to_string(i), i % 2 == 0});
    }
    WriteFile(scratch / "same.zip", MakeZip(entries));
  }
  ScratchDir scratch;
};

TEST_F(OneNameManyTimes, OnlyTheLastOfANameIsFlushed) {
  FailingDisk disk;
  Heard heard;
  EXPECT_EQ(Unpack(scratch / "same.zip", scratch / "dest", 8, UNZ_OPT_OVERWRITE, heard), 1)
      << "each entry replaced the one before it, so the run leaves one file";
  EXPECT_EQ(ReadFile(scratch / "dest" / "same.bmp"), "copy " + std::to_string(kEntries - 1));
  EXPECT_LT(disk.Calls(SystemCall::FlushData), kEntries / 100) << "not one flush per replaced file";
}

// When the last of a name fails at its flush, the entries it replaced in its batch share its
// fate: what the run leaves is the last one named before them, and the refusals say which.
TEST_F(OneNameManyTimes, TheEntriesTheLastReplacedShareItsFailure) {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 600; ++i) entries.push_back({"same.bmp", "copy " + std::to_string(i)});
  entries.back().data = kMarker;
  WriteFile(scratch / "failing.zip", MakeZip(entries));
  FailingDisk disk;
  disk.FailWriteOutOfFilesHolding(kMarker);
  Heard heard;
  EXPECT_EQ(Unpack(scratch / "failing.zip", scratch / "dest", 8, UNZ_OPT_OVERWRITE, heard), 1)
      << "an earlier entry's file is what the run leaves";
  const std::size_t refused = heard.errors.size();
  ASSERT_GT(refused, 1u) << "the failing entry and those it replaced in its batch";
  ASSERT_LT(refused, 600u);
  EXPECT_EQ(ReadFile(scratch / "dest" / "same.bmp"), "copy " + std::to_string(600 - refused - 1))
      << "the file is the last entry not refused";
}

}  // namespace
}  // namespace k38::test
