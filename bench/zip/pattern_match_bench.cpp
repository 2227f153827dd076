// The library's wildcard match on the inputs that make a naive matcher backtrack: names of every
// length a ZIP entry can have against patterns of many stars that almost match. A match that
// grows faster than the name times the pattern shows here as a missed goal.
//
//   pattern_match_bench        prints one line per case; exits 1 when a goal is missed

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "PatternMatch.h"

namespace {

using Clock = std::chrono::steady_clock;

// A name of `length` letters 'a' ending in 'b', and a pattern of `stars` times "*a" ending in
// "*c": every star retries every position, and the last letter never matches.
struct Case {
  std::size_t length;
  int stars;
  double goalMs;  // for the slowest of the runs
};

double SlowestMs(const std::string& name, const std::string& pattern, int runs) {
  double slowest = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    const bool matched = k38::MatchesPattern(name, pattern);
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    if (matched) {
      std::fprintf(stderr, "pattern_match_bench: the pattern must not match\n");
      return 1e9;
    }
    slowest = std::max(slowest, took.count());
  }
  return slowest;
}

}  // namespace

int main() {
  // 65,535 bytes is the longest name the central directory can store. The goals leave room for a
  // busy machine (about 16 times the time of the matcher as written) while a backtracking matcher
  // misses the first by orders of magnitude.
  const std::vector<Case> cases = {
      {48, 12, 0.05}, {255, 32, 0.2}, {4096, 32, 2.0}, {65535, 32, 20.0}, {65535, 128, 80.0}};
  bool met = true;
  std::printf("%8s %6s %12s %10s\n", "name", "stars", "slowest_ms", "goal_ms");
  for (const Case& c : cases) {
    const std::string name = std::string(c.length - 1, 'a') + "b";
    std::string pattern;
    for (int i = 0; i < c.stars; ++i) pattern += "*a";
    pattern += "*c";
    const double ms = SlowestMs(name, pattern, 5);
    const bool ok = ms <= c.goalMs;
    met = met && ok;
    std::printf("%8zu %6d %12.3f %10.2f %s\n", c.length, c.stars, ms, c.goalMs,
                ok ? "ok" : "MISSED");
  }
  return met ? 0 : 1;
}
