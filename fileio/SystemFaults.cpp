// The fault seam's installation, the same on every system.

#include "SystemFaults.h"

#include <atomic>
#include <utility>

namespace k38::fileio {
namespace {

std::atomic<SystemFaults*> installed{nullptr};

}  // namespace

void SetSystemFaultsForTesting(SystemFaults* faults) noexcept { installed = faults; }

FileError AfterSystemCall(SystemCall call, NativeHandle handle, FileError real,
                          std::string_view data) {
  SystemFaults* faults = installed.load(std::memory_order_acquire);
  if (faults == nullptr) return real;
  return faults->After({call, handle, IdentityForFaults(handle), data}, std::move(real));
}

}  // namespace k38::fileio
