// The test switch of the batch flush, the same on every system.

#include "BatchFlush.h"

#include <atomic>

namespace k38::fileio {
namespace {

std::atomic<bool> failing{false};

}  // namespace

void FailBatchFlushesForTesting(bool fail) noexcept { failing = fail; }

bool BatchFlushesFailForTesting() noexcept { return failing; }

}  // namespace k38::fileio
