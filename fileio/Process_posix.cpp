#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>

#include "Process.h"

namespace k38::fileio {

namespace {

// Asked for every temporary file's name; the C library no longer keeps it, so it is kept here,
// and forgotten in a forked child, which has an id of its own.
std::atomic<std::uint64_t> ownId{0};

void ForgetOwnId() { ownId.store(0, std::memory_order_relaxed); }

}  // namespace

std::uint64_t CurrentProcessId() noexcept {
  std::uint64_t id = ownId.load(std::memory_order_relaxed);
  if (id == 0) {
    static const int forgetInChild = ::pthread_atfork(nullptr, nullptr, &ForgetOwnId);
    (void)forgetInChild;
    id = static_cast<std::uint64_t>(::getpid());
    ownId.store(id, std::memory_order_relaxed);
  }
  return id;
}

std::size_t OpenFileLimit() noexcept {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(limit.rlim_cur);
}

bool ProcessRuns(std::uint64_t id) noexcept {
  // 0 and negative ids would address process groups.
  if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 only checks: EPERM means the process exists but belongs to someone else.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace k38::fileio
