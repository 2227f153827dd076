#pragma once
// Flushes of many files under way at once. A flush waits for the disk, and the system serves the
// flushes waiting together with one journal commit and one cache flush, where one after the
// other takes one each; so a worker's batch hands its files' flushes to a run's pool of threads
// and waits for them all.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace k38::unz {

class FlushPool {
 public:
  /// Up to `threads` threads, started as they are first needed; none: RunAll runs on its caller.
  explicit FlushPool(unsigned threads = 0) : wanted_(threads) {}
  /// Waits for the threads to end.
  ~FlushPool();
  FlushPool(const FlushPool&) = delete;
  FlushPool& operator=(const FlushPool&) = delete;

  /// Runs job(0) ... job(n - 1) on the pool's threads and this one, and returns once all have
  /// run. `job` must not throw. Any thread may call it, also several at once.
  void RunAll(std::size_t n, const std::function<void(std::size_t)>& job);

 private:
  struct Work {
    std::size_t n = 0;
    const std::function<void(std::size_t)>* job = nullptr;
    std::size_t next = 0;  // the next index to take, under mutex_
    std::size_t done = 0;  // under mutex_
    std::condition_variable finished;
  };
  void Serve();
  bool RunOne(std::unique_lock<std::mutex>& lock, Work& work);
  void StartThreads(std::size_t wanted);

  const unsigned wanted_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Work*> queue_;  // work with indices left to take
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace k38::unz
