#pragma once
// The running processes, as far as a writer needs them to tell a stale temporary file (its
// process is gone) from one being written.

#include <cstdint>

namespace k38::fileio {

/// This process's id, as it appears in the names of its temporary files.
std::uint64_t CurrentProcessId() noexcept;

/// Whether a process with the id `id` runs now (also one this process may not signal). An id no
/// process can have answers false.
bool ProcessRuns(std::uint64_t id) noexcept;

}  // namespace k38::fileio
