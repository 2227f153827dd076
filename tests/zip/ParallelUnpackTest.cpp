// The worker pool against one worker: for every corpus archive and for archives full of
// same-named entries, the files, the count, the messages and the password requests must be
// exactly those of the run on the caller's thread alone, and every callback must come on the
// caller's thread with progress that never goes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BatchFlush.h"
#include "ExtractFixture.h"
#include "Extractor.h"
#include "Process.h"
#include "SameTarget.h"
#include "TargetName.h"
#include "UnzDll.h"
#include "WorkerCount.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

// Every password the corpus uses; each request is answered with the next, round the list, so
// both runs are asked and answered alike.
const std::vector<std::string> kPasswords{"secret", "foo",      "foofoofoo",
                                          "1234",   "12345678", "password"};

/// What one run told its caller, and what it left on disk.
struct Transcript {
  std::int32_t result = 0;
  std::vector<std::string> said;  // messages, failures and password requests, in order
  std::map<std::string, std::string> tree;
  bool offThread = false;
  bool progressBack = false;
  std::size_t asked = 0;
  std::uint64_t lastRunDone = 0;
  std::thread::id caller;
};

std::int32_t Listen(UnzCallbackData* d, void* user) {
  auto& t = *static_cast<Transcript*>(user);
  if (std::this_thread::get_id() != t.caller) t.offThread = true;
  if (d->runDone < t.lastRunDone) t.progressBack = true;
  t.lastRunDone = d->runDone;
  const std::string entry = d->entry != nullptr ? d->entry : "(none)";
  if (d->kind == UNZ_CB_MESSAGE) {
    t.said.push_back("message " + std::to_string(d->level) + " " + entry + ": " + d->text);
  } else if (d->kind == UNZ_CB_ENTRY_FAILED) {
    t.said.push_back("failed " + entry + ": " + d->text);
  } else if (d->kind == UNZ_CB_ENTRY_REPLACED) {
    t.said.push_back("replaced " + entry + " by " + d->text);
  } else if (d->kind == UNZ_CB_PASSWORD) {
    t.said.push_back("password " + entry + " #" + std::to_string(d->attempt));
    d->answer = kPasswords[t.asked++ % kPasswords.size()].c_str();
    return UNZ_REPLY_PASSWORD;
  }
  return UNZ_REPLY_CONTINUE;
}

Transcript Unpack(const fs::path& archive, const fs::path& dest, unsigned workers,
                  std::uint32_t options) {
  fs::remove_all(dest);
  fs::create_directories(dest);
  Transcript t;
  t.caller = std::this_thread::get_id();
  const std::string archivePath = archive.string(), destPath = dest.string();
  // Every unpacked file is a message too.
  const UnzExecRecord r =
      EveryEntryRecord(archivePath, destPath, options | UNZ_OPT_VERBOSE, &Listen, &t);
  unz::SetUnpackWorkersForTesting(workers);
  t.result = unz::RunExtraction(r);
  unz::SetUnpackWorkersForTesting(0);
  t.tree = Snapshot(dest);
  return t;
}

/// Unpacks `archive` with one worker and with eight, and compares the two.
void ExpectSameAsOneWorker(const fs::path& archive, std::uint32_t options,
                           const fs::path& scratch) {
  const Transcript one = Unpack(archive, scratch / "one", 1, options);
  const Transcript eight = Unpack(archive, scratch / "eight", 8, options);
  EXPECT_EQ(eight.result, one.result) << "the count";
  EXPECT_EQ(eight.said, one.said) << "the messages, failures and password requests, in their order";
  EXPECT_EQ(eight.tree, one.tree) << "the files and their contents";
  for (const Transcript* t : {&one, &eight}) {
    EXPECT_FALSE(t->offThread) << "a callback came on another thread than the caller's";
    EXPECT_FALSE(t->progressBack) << "the run's progress went back";
  }
}

std::vector<std::string> CorpusArchives() {
  std::vector<std::string> names;
  if (ZipCorpus().empty()) return names;
  for (const auto& e : fs::directory_iterator(ZipCorpus())) {
    if (e.path().extension() == ".zip") names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

constexpr std::uint32_t kFlatReplacing = UNZ_OPT_OVERWRITE;
constexpr std::uint32_t kFoldersKeeping = UNZ_OPT_DIRNAMES;

class CorpusParallelTest : public ::testing::TestWithParam<std::tuple<std::string, std::uint32_t>> {
};

TEST_P(CorpusParallelTest, EightWorkersMatchOne) {
  const auto& [file, options] = GetParam();
  ScratchDir scratch;
  ExpectSameAsOneWorker(ZipCorpus() / file, options, scratch.path());
}

std::string RowName(const ::testing::TestParamInfo<CorpusParallelTest::ParamType>& info) {
  std::string name = std::get<0>(info.param);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + (std::get<1>(info.param) == kFlatReplacing ? "_flat" : "_folders");
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusParallelTest,
                         ::testing::Combine(::testing::ValuesIn(CorpusArchives()),
                                            ::testing::Values(kFlatReplacing, kFoldersKeeping)),
                         RowName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusParallelTest);

// 150 entries all named "same.txt", some in folders (one name when unpacked flat), between 150
// others: the last must win when replacing, the first when keeping, whichever worker is faster.
std::string ManySameNamed() {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 150; ++i) {
    const std::string folder = i % 3 == 0 ? "tex" + std::to_string(i % 4) + "/" : "";
    // Sizes differ, so entries finish out of order on the workers.
    entries.push_back(
        {folder + "same.txt",
         "copy " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7) * 30000, 'x'),
         i % 2 == 0});
    entries.push_back({"other" + std::to_string(i) + ".txt", std::to_string(i), true});
  }
  return MakeZip(entries);
}

class SameNameTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(scratch / "same.zip", ManySameNamed()); }
  ScratchDir scratch;
};

TEST_F(SameNameTest, TheLastReplacesTheEarlierOnes) {
  const Transcript t = Unpack(scratch / "same.zip", scratch / "dest", 8, kFlatReplacing);
  EXPECT_EQ(t.result, 151) << "the files left: one same.txt and the 150 others";
  EXPECT_EQ(std::count_if(t.said.begin(), t.said.end(),
                          [](const std::string& s) { return s.rfind("replaced ", 0) == 0; }),
            149)
      << "each same.txt but the last was replaced by the next";
  EXPECT_EQ(ReadFile(scratch / "dest" / "same.txt").substr(0, 9), "copy 149x");
  ExpectSameAsOneWorker(scratch / "same.zip", kFlatReplacing, scratch.path());
}

TEST_F(SameNameTest, WithoutOverwritingTheFirstStays) {
  const Transcript t = Unpack(scratch / "same.zip", scratch / "dest", 8, 0);
  EXPECT_EQ(t.result, 151) << "the first same.txt and the 150 others";
  EXPECT_EQ(ReadFile(scratch / "dest" / "same.txt"), "copy 0");
  ExpectSameAsOneWorker(scratch / "same.zip", 0, scratch.path());
  ExpectSameAsOneWorker(scratch / "same.zip", kFoldersKeeping, scratch.path());
}

TEST_F(SameNameTest, AFileInTheWayOfAFolderDependsOnTheOrder) {
  WriteFile(scratch / "clash.zip", MakeZip({{"a", "file first"},
                                            {"a/b.txt", "refused: a is a file"},
                                            {"c/d.txt", "made before c is tried as a file"},
                                            {"c", "refused: c is a folder"}}));
  ExpectSameAsOneWorker(scratch / "clash.zip", kFoldersKeeping | UNZ_OPT_OVERWRITE, scratch.path());
}

// Workers keep complete files back, open or under hidden names, until a batch of them is on the
// disk: a run of more entries than one batch, stopped halfway, must still name exactly what it
// counts and leave no hidden file; a failed flush must name none; and a later run must remove
// what a killed one left in a folder below.
class ParkedFilesTest : public ::testing::Test {
 protected:
  static constexpr int kEntries = 700;
  static std::string Contents(int i) {
    return std::to_string(i) + std::string(static_cast<std::size_t>(i % 13) * 900, 'p');
  }
  void SetUp() override {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
      entries.push_back({"tex/f" + std::to_string(i) + ".bmp", Contents(i), i % 3 != 0});
    }
    WriteFile(scratch / "many.zip", MakeZip(entries));
  }
  static std::vector<std::string> Hidden(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string n = e.path().filename().string();
      if (n.rfind(".k38unz-", 0) == 0) names.push_back(n);
    }
    return names;
  }
  ScratchDir scratch;
  fs::path dest = scratch / "dest";
};

std::int32_t StopHalfway(UnzCallbackData* d, void*) {
  return d->runTotal > 0 && d->runDone * 2 >= d->runTotal ? UNZ_REPLY_ABORT : UNZ_REPLY_CONTINUE;
}

// Into `dest` as it is, on eight workers.
std::int32_t UnpackInPlace(const fs::path& archive, const fs::path& dest, UnzCallback callback,
                           void* user = nullptr) {
  fs::create_directories(dest);
  const std::string archivePath = archive.string(), destPath = dest.string();
  const UnzExecRecord r = EveryEntryRecord(archivePath, destPath, kFoldersKeeping, callback, user);
  unz::SetUnpackWorkersForTesting(8);
  const std::int32_t unpacked = unz::RunExtraction(r);
  unz::SetUnpackWorkersForTesting(0);
  return unpacked;
}

TEST_F(ParkedFilesTest, AStoppedRunNamesWhatItCountsAndLeavesNoHiddenFile) {
  const std::int32_t unpacked = UnpackInPlace(scratch / "many.zip", dest, &StopHalfway);
  EXPECT_GT(unpacked, 0);
  EXPECT_LT(unpacked, kEntries) << "the run was stopped";
  int named = 0;
  for (int i = 0; i < kEntries; ++i) {
    const fs::path file = dest / "tex" / ("f" + std::to_string(i) + ".bmp");
    if (!fs::exists(file)) continue;
    ++named;
    EXPECT_EQ(ReadFile(file), Contents(i)) << "a named file is whole";
  }
  EXPECT_EQ(named, unpacked) << "the count is what is on the disk";
  EXPECT_EQ(Hidden(dest), std::vector<std::string>{});
}

std::int32_t CountFailures(UnzCallbackData* d, void* user) {
  if (d->kind == UNZ_CB_ENTRY_FAILED) {
    auto& failures = *static_cast<std::vector<std::string>*>(user);
    failures.emplace_back(d->text);
  }
  return UNZ_REPLY_CONTINUE;
}

// A disk that fails the batch's flush: not one parked file may get its name, and each of its
// entries is reported as not written, never counted as unpacked.
TEST_F(ParkedFilesTest, AFailedFlushNamesNoneOfItsFilesAndSaysSo) {
  fileio::FailBatchFlushesForTesting(true);
  std::vector<std::string> failures;
  const std::int32_t unpacked =
      UnpackInPlace(scratch / "many.zip", dest, &CountFailures, &failures);
  fileio::FailBatchFlushesForTesting(false);

  EXPECT_EQ(unpacked, 0);
  EXPECT_EQ(failures.size(), static_cast<std::size_t>(kEntries));
  for (const std::string& why : failures) {
    EXPECT_EQ(why.rfind("it cannot be written (", 0), 0u) << why;
  }
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dest)) files += e.is_regular_file();
  EXPECT_EQ(files, 0u) << "neither a named nor a hidden file is left";
}

TEST_F(ParkedFilesTest, ALaterRunRemovesWhatAKilledOneLeftInAFolderBelow) {
  // No process has an id this large; this test's own process runs.
  const std::string dead = ".k38unz-999999999-12";
  const std::string running = ".k38unz-" + std::to_string(fileio::CurrentProcessId()) + "-ab";
  fs::create_directories(dest / "tex");
  WriteFile(dest / "tex" / dead, "left by a killed run");
  WriteFile(dest / "tex" / running, "in use");
  EXPECT_EQ(UnpackInPlace(scratch / "many.zip", dest, nullptr), kEntries);
  EXPECT_EQ(Hidden(dest), std::vector<std::string>{running}) << "only the dead process's file went";
}

// Through the component and the built library, with the machine's worker count: a run large
// enough for the workers, whose callbacks must all come on this thread.
class ComponentParallelTest : public ExtractFixture {};

TEST_F(ComponentParallelTest, ALargeRunUnpacksEverythingWithCallbacksOnTheCallersThread) {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 40; ++i) {
    entries.push_back(
        {"tex/file" + std::to_string(i % 30) + ".bmp",
         std::string(static_cast<std::size_t>(1000 + 500 * i), static_cast<char>('a' + i % 26)),
         true});
  }
  Prepare(MakeZip(entries));
  const std::thread::id caller = std::this_thread::get_id();
  bool offThread = false;
  host.onPump = [&](int) { offThread = offThread || std::this_thread::get_id() != caller; };
  EXPECT_EQ(zm.Extract(), 30) << "the files left: ten entries were replaced by later ones";
  EXPECT_FALSE(offThread) << "a callback reached the component on a worker's thread";
  EXPECT_FALSE(zm.HadErrors());
  const std::vector<std::string> names = FileNames(dest);
  ASSERT_EQ(names.size(), 30u);
  for (int i = 10; i < 40; ++i) {
    EXPECT_EQ(
        ReadFile(dest / ("file" + std::to_string(i % 30) + ".bmp")),
        std::string(static_cast<std::size_t>(1000 + 500 * i), static_cast<char>('a' + i % 26)))
        << "the later of two same-named entries replaces the earlier";
  }
}

struct GroupCase {
  const char* label;
  std::vector<std::string> names;
  bool keepFolders;
  std::vector<std::size_t> groups;
};
std::ostream& operator<<(std::ostream& o, const GroupCase& c) { return o << c.label; }

class SameTargetTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(SameTargetTest, Groups) {
  const GroupCase& c = GetParam();
  std::vector<unz::TargetName> targets;
  // POSIX rules: Windows' would refuse a trailing dot before any grouping.
  for (const std::string& n : c.names) {
    targets.push_back(unz::MakeTargetName(n, c.keepFolders, fileio::NameRules::Posix));
  }
  EXPECT_EQ(unz::SameTargetGroups(targets), c.groups);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SameTargetTest,
    ::testing::Values(
        GroupCase{"DistinctNamesApart", {"a.txt", "b.txt", "c.txt"}, false, {0, 1, 2}},
        GroupCase{"FlatFoldersMeet", {"x/a.txt", "b.txt", "y/a.txt"}, false, {0, 1, 0}},
        GroupCase{"KeptFoldersApart", {"x/a.txt", "b.txt", "y/a.txt"}, true, {0, 1, 2}},
        // A case-insensitive file system takes these for one name, and Windows drops the dot.
        GroupCase{"CaseAndTrailingDotMeet", {"A.TXT", "b", "a.txt."}, false, {0, 1, 0}},
        GroupCase{"FileInTheWayOfFolder", {"tex/a", "tex", "tex/b"}, true, {0, 0, 0}},
        GroupCase{"SharedFolderAlone", {"tex/a", "tex/b"}, true, {0, 1}},
        GroupCase{"RefusedAlone", {"..", "a", ".."}, false, {0, 1, 2}},
        // Beyond ASCII: Windows' upper case, a case-folding folder's folding and decomposition.
        GroupCase{"UmlautCaseMeets", {"\u00c4.bmp", "x1.bmp", "\u00e4.bmp"}, false, {0, 1, 0}},
        GroupCase{"LongSMeetsS", {"\u017f.txt", "a1.txt", "S.TXT"}, false, {0, 1, 0}},
        GroupCase{"SharpSMeetsSs", {"stra\u00dfe.dds", "strasse.dds"}, false, {0, 0}},
        GroupCase{"DecomposedMeetsComposed", {"e\u0301.bmp", "\u00e9.bmp"}, false, {0, 0}},
        GroupCase{"DigitsStillApart", {"\u00e41.bmp", "\u00e42.bmp"}, false, {0, 1}},
        GroupCase{"FolderBeyondAsciiMeets", {"\u00c4/a", "\u00e4"}, true, {0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace k38::test
