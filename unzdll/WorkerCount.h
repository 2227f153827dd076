#pragma once
// How many threads unpack a run's entries.

#include <cstddef>
#include <cstdint>

namespace k38::unz {

/// The number of worker threads for a run of `entries` file entries of `bytes` together: one per
/// core, at most kMaxUnpackWorkers, never more than there are entries. Even one worker is worth
/// its thread: the caller's thread then stays free to call back while a write or a flush blocks.
/// 0 means the caller's thread alone, as for a run too small to gain from threads.
unsigned UnpackWorkers(std::size_t entries, std::uint64_t bytes);

/// Beyond this, more threads no longer help: the writes to one folder and the page cache
/// become the limit, and every worker adds its buffers to the memory the run takes.
inline constexpr unsigned kMaxUnpackWorkers = 8;

/// A run below both takes a few milliseconds on one thread: starting workers and handing their
/// results over would gain nothing, and the run keeps the plain order of one thread.
inline constexpr std::size_t kMinEntriesForWorkers = 16;
inline constexpr std::uint64_t kMinBytesForWorkers = std::uint64_t{8} * 1024 * 1024;

/// For tests and benchmarks (never reachable through the library's entry points): `workers`
/// threads, whatever the run's size, instead of the machine's count; 1 for the caller's thread
/// alone (the plain order all runs are compared with); 0 for the machine's count again.
void SetUnpackWorkersForTesting(unsigned workers);

}  // namespace k38::unz
