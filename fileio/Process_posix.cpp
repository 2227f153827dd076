#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "Process.h"

namespace k38::fileio {

std::uint64_t CurrentProcessId() noexcept { return static_cast<std::uint64_t>(::getpid()); }

bool ProcessRuns(std::uint64_t id) noexcept {
  // 0 and negative ids would address process groups.
  if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 only checks: EPERM means the process exists but belongs to someone else.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace k38::fileio
