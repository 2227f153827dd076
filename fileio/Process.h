#pragma once
// The running processes, as far as a writer needs them to tell a stale temporary file (its
// process is gone) from one being written.

#include <cstddef>
#include <cstdint>

namespace k38::fileio {

/// This process's id, as it appears in the names of its temporary files.
std::uint64_t CurrentProcessId() noexcept;

/// How many files the process may have open at once (its soft limit), so that a part that keeps
/// files open can leave room for the rest of the program.
std::size_t OpenFileLimit() noexcept;

/// Whether a process with the id `id` runs now (also one this process may not signal). An id no
/// process can have answers false.
bool ProcessRuns(std::uint64_t id) noexcept;

}  // namespace k38::fileio
