#include "LockWait.h"

#include <algorithm>
#include <thread>

namespace k38::fileio {

namespace {

// Short first steps, so a lock let go at once costs little; then at most a frame's time, so a
// window that lets its input through meanwhile still answers at once.
constexpr std::chrono::milliseconds kLongestStep{16};

}  // namespace

LockWaiter::LockWaiter(const LockWait& wait)
    : wait_(wait), since_(std::chrono::steady_clock::now()) {}

bool LockWaiter::WaitOnce(File held, FileError& error) {
  FileIdentity identity;
  if (!held.Identity(identity) && holder_ != identity) {
    holder_ = identity;
    since_ = std::chrono::steady_clock::now();
  }
  [[maybe_unused]] const FileError closed = held.Close();
  // Measured before the caller's turn: what it does meanwhile counts only once the holder has
  // been looked at again.
  if (std::chrono::steady_clock::now() - since_ >= wait_.limit) {
    error = FileError(std::make_error_code(std::errc::timed_out),
                      "another writer has held the lock too long");
    return false;
  }
  if (wait_.whileWaiting && !wait_.whileWaiting()) {
    error = FileError(std::make_error_code(std::errc::operation_canceled),
                      "the wait for another writer was given up");
    return false;
  }
  std::this_thread::sleep_for(step_);
  step_ = std::min(step_ * 2, kLongestStep);
  return true;
}

}  // namespace k38::fileio
