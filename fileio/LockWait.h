#pragma once
// How a writer waits for the lock another writer holds (FileLock.h): not for ever, and not
// without letting the caller do something meanwhile, so that a program on one thread stays
// responsive and its user can leave while it waits.

#include <chrono>
#include <functional>
#include <optional>

#include "File.h"
#include "FileError.h"

namespace k38::fileio {

/// Long enough for any writer of ours to finish a write, short enough for a user to wait.
inline constexpr std::chrono::milliseconds kLockWaitLimit{10'000};

/// The waiting rule of one acquisition.
struct LockWait {
  /// The wait ends after this long with the lock held by one holder all the time: a writer that
  /// keeps it so long is stuck, or is not one of ours. Each holder that lets go (its lock file goes
  /// and another comes) starts the time again, so writers taking turns never make it run out.
  std::chrono::milliseconds limit = kLockWaitLimit;
  /// Called on the waiting thread between attempts, about every 16 ms; false ends the wait at once.
  /// Empty: the wait only sleeps.
  std::function<bool()> whileWaiting;
};

/// The waiting between attempts, for the systems' implementations of FileLock::Acquire.
class LockWaiter {
 public:
  explicit LockWaiter(const LockWait& wait);

  /// The lock is held by another on `held`, the lock file as it is named now: closes it (where a
  /// name goes only with its last handle, an open one would keep the holder's file named after it
  /// lets go) and waits a little. False, with `error` set, when the wait is over:
  /// std::errc::timed_out when the same file was held for the whole limit,
  /// std::errc::operation_canceled when the caller gave up.
  bool WaitOnce(File held, FileError& error);

 private:
  const LockWait& wait_;
  std::chrono::steady_clock::time_point since_;
  // The whole identity, times included: a new lock file may get the number of the one its
  // holder just removed.
  std::optional<FileIdentity> holder_;
  std::chrono::milliseconds step_{1};
};

}  // namespace k38::fileio
