#include "InUseRetry.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace k38::fileio {

FileError RetryWhileInUse(const std::function<FileError()>& attempt) {
  std::chrono::milliseconds pause{10};
  std::chrono::milliseconds waited{0};
  for (;;) {
    FileError error = attempt();
    if (!error.Is(std::errc::device_or_resource_busy) || waited >= kInUseWait) return error;
    const std::chrono::milliseconds next = std::min(pause, kInUseWait - waited);
    std::this_thread::sleep_for(next);
    waited += next;
    pause *= 2;
  }
}

}  // namespace k38::fileio
