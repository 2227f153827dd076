#pragma once
// Allocations that fail on demand, as on a system short of memory. FailingAllocation.cpp
// replaces the program's malloc, calloc, realloc and every operator new (a test program links
// it, and the libraries it loads at run time allocate through them too); once counting has
// started they count the allocations of every thread and fail exactly the chosen one, so the
// code that handles the failure runs and the program goes on, as after a real failure.
// Reallocations are passed on unfailed (FailingAllocation.cpp says why).

#include <cstdint>

namespace k38::test {

/// Starts counting from 0; the `failing`-th allocation from now on (1 for the first) fails,
/// none when 0.
void StartCountingAllocations(std::uint64_t failing);

/// Stops counting and returns how many allocations were made since the start.
std::uint64_t StopCountingAllocations();

/// While it lives, this thread's allocations are neither counted nor failed: for the tests' own
/// stand-ins of the windows, whose allocations are not what a sweep tests.
class UncountedAllocations {
 public:
  UncountedAllocations();
  ~UncountedAllocations();
  UncountedAllocations(const UncountedAllocations&) = delete;
  UncountedAllocations& operator=(const UncountedAllocations&) = delete;
};

}  // namespace k38::test
