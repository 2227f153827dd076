#include "WorkerCount.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace k38::unz {
namespace {

std::atomic<unsigned> fixedWorkers{0};

}  // namespace

void SetUnpackWorkersForTesting(unsigned workers) { fixedWorkers = workers; }

unsigned UnpackWorkers(std::size_t entries, std::uint64_t bytes) {
  unsigned n = fixedWorkers.load();
  if (n == 1 || entries == 0) return 0;
  if (n == 0 && entries < kMinEntriesForWorkers && bytes < kMinBytesForWorkers) return 0;
  // hardware_concurrency may answer 0 when it cannot tell: then one worker, as on one core.
  if (n == 0) n = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxUnpackWorkers);
  return static_cast<unsigned>(std::min<std::size_t>(n, entries));
}

}  // namespace k38::unz
