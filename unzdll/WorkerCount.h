#pragma once
// How many threads unpack a run's entries.

#include <cstddef>

namespace k38::unz {

/// The number of workers for a run of `entries` file entries: one per core, at most
/// kMaxUnpackWorkers, never more than there are entries; 1 means the caller's thread alone.
unsigned UnpackWorkers(std::size_t entries);

/// Beyond this, more threads no longer help: the writes to one folder and the page cache
/// become the limit, and every worker adds its buffers to the memory the run takes.
inline constexpr unsigned kMaxUnpackWorkers = 8;

/// For tests and benchmarks (never reachable through the library's entry points): a fixed
/// worker count instead of the machine's, or 0 for the machine's again.
void SetUnpackWorkersForTesting(unsigned workers);

}  // namespace k38::unz
