// Runs on eight workers stopped at random moments: the caller answers Abort at a random callback
// or once a random time has passed, and Cancel (no password) to a random share of the password
// requests. Whenever the stop comes, the count the run returns is what it named on the disk,
// every named file is whole and no hidden file is left. Built with ThreadSanitizer (the tsan
// preset), the same runs must show no data race.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ExtractFixture.h"
#include "Extractor.h"
#include "UnzDll.h"
#include "WorkerCount.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "k38";

// What one run's callbacks do: stop at call `abortAtCall` (0: never), after `abortAfter`, or as
// soon as `abortOnceNamed` is there (a file the workers name), and refuse a password now and then.
struct StopPlan {
  std::uint64_t abortAtCall = 0;
  std::chrono::microseconds abortAfter = std::chrono::microseconds::max();
  fs::path abortOnceNamed;
  std::chrono::microseconds slowest{200};  // the longest a slow callback takes to answer
  unsigned slowOneIn = 4;                  // how many callbacks are slow: one in this many
  std::mt19937 random;
  Clock::time_point start = Clock::now();
  std::uint64_t calls = 0;
};

std::int32_t StopAtRandom(UnzCallbackData* d, void* user) {
  auto& plan = *static_cast<StopPlan*>(user);
  ++plan.calls;
  // Now and then the caller is slow to answer, as a window busy redrawing is; the workers go on
  // meanwhile and finish entries the caller was waiting for.
  if (plan.random() % plan.slowOneIn == 0) {
    std::this_thread::sleep_for(
        std::chrono::microseconds(plan.random() % (plan.slowest.count() + 1)));
  }
  std::error_code ignored;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - plan.start);
  if (plan.calls == plan.abortAtCall || elapsed >= plan.abortAfter ||
      (!plan.abortOnceNamed.empty() && fs::exists(plan.abortOnceNamed, ignored))) {
    return UNZ_REPLY_ABORT;
  }
  if (d->kind == UNZ_CB_PASSWORD) {
    if (plan.random() % 3 == 0) return UNZ_REPLY_SKIP;  // Cancel on the password box
    d->answer = kPassword;
    return UNZ_REPLY_PASSWORD;
  }
  return UNZ_REPLY_CONTINUE;
}

class ParallelStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> parts;
    for (int part = 0; part < 4; ++part) {
      std::vector<FixtureEntry> entries;
      const bool encrypted = part % 2 == 1;
      for (int i = 0; i < (encrypted ? 8 : 60); ++i) {
        const std::string name = "p" + std::to_string(part) + "_" + std::to_string(i) + ".bmp";
        const std::size_t size = static_cast<std::size_t>((i * 7919) % 200000) + 1;
        entries.push_back(
            {name, RandomBytes(size, static_cast<unsigned>(part * 1000 + i)), i % 2 == 0});
        livery[name] = entries.back().data;
      }
      parts.push_back(encrypted ? MakeEncryptedZip(entries, kPassword, "traditional")
                                : MakeZip(entries));
    }
    WriteFile(scratch / "livery.zip", JoinZips(parts));
  }

  // One stopped run into a fresh folder; the checks that hold whenever the stop came.
  void RunStopped(StopPlan plan) {
    const fs::path dest = scratch / "dest";
    fs::remove_all(dest);
    fs::create_directory(dest);
    const std::string archive = (scratch / "livery.zip").string(), destination = dest.string();
    const UnzExecRecord r =
        EveryEntryRecord(archive, destination, UNZ_OPT_OVERWRITE, &StopAtRandom, &plan);
    unz::SetUnpackWorkersForTesting(8);
    const std::int32_t unpacked = unz::RunExtraction(r);
    unz::SetUnpackWorkersForTesting(0);
    int named = 0;
    for (const auto& e : fs::directory_iterator(dest)) {
      const std::string name = e.path().filename().string();
      ASSERT_EQ(livery.count(name), 1u) << "a file of no entry's name is left: " << name;
      EXPECT_EQ(ReadFile(e.path()), livery[name]) << name << " is not whole";
      ++named;
    }
    EXPECT_EQ(unpacked, named) << "the count is what was named";
  }

  ScratchDir scratch;
  std::map<std::string, std::string> livery;
};

// The moment the caller waits for: the first entry is named, with the rest of its batch, while
// the caller takes its time to answer a callback.
TEST_F(ParallelStopTest, AbortAsTheFirstFilesAreNamed) {
  for (unsigned round = 0; round < 12; ++round) {
    StopPlan plan;
    plan.random.seed(200 + round);
    plan.abortOnceNamed = scratch / "dest" / "p0_0.bmp";
    plan.slowest = std::chrono::milliseconds(15);
    plan.slowOneIn = 1;
    SCOPED_TRACE("round " + std::to_string(round));
    RunStopped(std::move(plan));
  }
}

TEST_F(ParallelStopTest, AbortAtARandomCallback) {
  for (unsigned round = 0; round < 12; ++round) {
    StopPlan plan;
    plan.random.seed(round);
    plan.abortAtCall = 1 + plan.random() % 600;
    SCOPED_TRACE("round " + std::to_string(round) + ", abort at call " +
                 std::to_string(plan.abortAtCall));
    RunStopped(std::move(plan));
  }
}

TEST_F(ParallelStopTest, AbortAfterARandomTime) {
  for (unsigned round = 0; round < 12; ++round) {
    StopPlan plan;
    plan.random.seed(100 + round);
    plan.abortAfter = std::chrono::microseconds(plan.random() % 60000);
    SCOPED_TRACE("round " + std::to_string(round) + ", abort after " +
                 std::to_string(plan.abortAfter.count()) + " us");
    RunStopped(std::move(plan));
  }
}

}  // namespace
}  // namespace k38::test
