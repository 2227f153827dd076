#include "FlushPool.h"

#include <algorithm>
#include <system_error>

namespace k38::unz {

FlushPool::~FlushPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void FlushPool::StartThreads(std::size_t wanted) {
  while (threads_.size() < std::min<std::size_t>(wanted, wanted_)) {
    try {
      threads_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      return;  // no more threads to be had: those there are, and the callers, do the work
    }
  }
}

// Takes the next index of `work` and runs its job unlocked; false when none is left.
bool FlushPool::RunOne(std::unique_lock<std::mutex>& lock, Work& work) {
  if (work.next == work.n) return false;
  const std::size_t i = work.next++;
  if (work.next == work.n) queue_.erase(std::find(queue_.begin(), queue_.end(), &work));
  lock.unlock();
  (*work.job)(i);
  lock.lock();
  if (++work.done == work.n) work.finished.notify_one();
  return true;
}

void FlushPool::Serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    RunOne(lock, *queue_.front());
  }
}

void FlushPool::RunAll(std::size_t n, const std::function<void(std::size_t)>& job) {
  if (n == 0) return;
  Work work;
  work.n = n;
  work.job = &job;
  std::unique_lock<std::mutex> lock(mutex_);
  StartThreads(n - 1);
  queue_.push_back(&work);
  queued_.notify_all();
  while (RunOne(lock, work)) {
  }
  work.finished.wait(lock, [&] { return work.done == work.n; });
}

}  // namespace k38::unz
