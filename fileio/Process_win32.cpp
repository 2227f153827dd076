#include <windows.h>

#include <limits>

#include "Process.h"

namespace k38::fileio {

std::uint64_t CurrentProcessId() noexcept { return ::GetCurrentProcessId(); }

// Handles are bounded by memory alone (about 16 million per process).
std::size_t OpenFileLimit() noexcept { return std::size_t{1} << 24; }

bool ProcessRuns(std::uint64_t id) noexcept {
  if (id == 0 || id > std::numeric_limits<DWORD>::max()) return false;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // Access denied: the process exists but belongs to someone else.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

}  // namespace k38::fileio
