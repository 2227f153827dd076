// The pool the workers' flushes share: called from many threads at once, every job of every call
// runs exactly once and each call returns only once its own jobs have run; without threads the
// caller runs them.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FlushPool.h"

namespace k38::unz {
namespace {

class FlushPoolTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FlushPoolTest, EveryJobOfEveryCallRunsOnceBeforeItsCallReturns) {
  constexpr int kCallers = 8, kJobs = 300;
  FlushPool pool(GetParam());
  std::vector<std::vector<std::atomic<int>>> runs(kCallers);
  for (auto& r : runs) r = std::vector<std::atomic<int>>(kJobs);
  std::vector<int> missing(kCallers, -1);
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      for (int round = 0; round < 5; ++round) {
        pool.RunAll(kJobs, [&](std::size_t i) { ++runs[c][i]; });
        int short_of = 0;
        for (const auto& count : runs[c]) short_of += count != round + 1;
        if (short_of != 0 && missing[c] < 0) missing[c] = round;
      }
    });
  }
  for (std::thread& t : callers) t.join();
  for (int c = 0; c < kCallers; ++c) {
    EXPECT_EQ(missing[c], -1) << "caller " << c << " returned before its jobs had run once each";
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, FlushPoolTest, ::testing::Values(0u, 1u, 32u));

}  // namespace
}  // namespace k38::unz
