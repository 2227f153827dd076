#include "ParallelUnpack.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace k38::unz {

struct ParallelUnpack::Worker final : ParkedEntrySettled {
  Worker(const UnzExecRecord& run, ParallelUnpack& owner)
      : record(run), callbacks(record), self(owner) {
    record.callback = &ParallelUnpack::Record;
    record.user = this;
  }
  void Begin(std::size_t job) override { current = &self.logs_[job]; }
  void End(std::size_t job, bool ok) override {
    current = nullptr;
    self.Finish(job, ok);
  }
  UnzExecRecord record;  // the run's options, our callback
  Callbacks callbacks;
  ParallelUnpack& self;
  EntryLog* current = nullptr;
  std::atomic<std::uint64_t> runDone{0};  // bytes this worker wrote in the run
  std::thread thread;
};

ParallelUnpack::ParallelUnpack(const UnzExecRecord& record, Callbacks& caller,
                               std::vector<UnpackJob> jobs, unsigned workers)
    : caller_(caller),
      jobs_(std::move(jobs)),
      callerOnly_(jobs_.size()),
      logs_(std::make_unique<EntryLog[]>(jobs_.size())) {
  // A group with an entry that may ask for a password stays on the caller's thread whole, so its
  // members keep their order without the workers waiting for the caller.
  std::vector<bool> groupOnCaller(jobs_.size());
  for (const UnpackJob& j : jobs_) {
    if (j.onCaller) groupOnCaller[j.group] = true;
  }
  std::vector<std::size_t> taskOfGroup(jobs_.size(), jobs_.size());
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    const std::size_t g = jobs_[i].group;
    callerOnly_[i] = groupOnCaller[g];
    if (callerOnly_[i]) continue;
    if (taskOfGroup[g] == jobs_.size()) {
      taskOfGroup[g] = tasks_.size();
      tasks_.emplace_back();
    }
    tasks_[taskOfGroup[g]].push_back(i);
  }
  for (unsigned w = 0; w < workers; ++w)
    workers_.push_back(std::make_unique<Worker>(record, *this));
}

ParallelUnpack::~ParallelUnpack() { StopAndJoin(); }

void ParallelUnpack::StopAndJoin() noexcept {
  stop_ = true;
  doneChanged_.notify_all();
  for (const auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
  }
}

Callbacks& ParallelUnpack::WorkerCallbacks(unsigned w) { return workers_.at(w)->callbacks; }

// A worker's callback: keeps messages for the caller's thread, counts progress, and stops the
// worker once the run is stopped.
std::int32_t ParallelUnpack::Record(UnzCallbackData* d, void* user) {
  Worker& w = *static_cast<Worker*>(user);
  switch (d->kind) {
    case UNZ_CB_PROGRESS:
      w.runDone.store(d->runDone, std::memory_order_relaxed);
      if (w.current != nullptr) w.current->written.store(d->entryDone, std::memory_order_relaxed);
      break;
    case UNZ_CB_MESSAGE:
    case UNZ_CB_ENTRY_FAILED:
      if (w.current != nullptr) {
        w.current->messages.push_back({d->kind, d->level, d->entry != nullptr,
                                       d->entry != nullptr ? d->entry : "",
                                       d->text != nullptr ? d->text : ""});
      }
      break;
    default:
      // Entries that can ask are on the caller's thread; a request here finds no one to answer.
      return UNZ_REPLY_SKIP;
  }
  return w.self.stop_ ? UNZ_REPLY_ABORT : UNZ_REPLY_CONTINUE;
}

// Parked entries are settled when the batch is full, before a same-named successor, and at the
// end, also of a stopped run: what is complete keeps its name, as on the caller's thread.
void ParallelUnpack::WorkOn(Worker& w, EntryUnpacker& unpacker) {
  for (;;) {
    const std::size_t task = nextTask_.fetch_add(1);
    if (task >= tasks_.size() || stop_) break;
    for (const std::size_t job : tasks_[task]) {
      if (job != tasks_[task].front() && unpacker.SettleBefore(job)) unpacker.SettleParked(w);
      w.current = &logs_[job];
      const Unpacked outcome = stop_ ? Unpacked::No : unpacker.UnpackEntry(job);
      w.current = nullptr;
      if (outcome != Unpacked::Parked) Finish(job, outcome == Unpacked::Yes);
      if (unpacker.ParkedBatchFull()) unpacker.SettleParked(w);
    }
  }
  if (unpacker.HasParked()) unpacker.SettleParked(w);
}

void ParallelUnpack::Work(Worker& w, EntryUnpacker& unpacker) {
  try {
    WorkOn(w, unpacker);
  } catch (...) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
    stop_ = true;
    doneChanged_.notify_all();
  }
}

void ParallelUnpack::Finish(std::size_t job, bool ok) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    logs_[job].ok = ok;
    logs_[job].done = true;
  }
  doneChanged_.notify_all();
}

// Read under the lock, whose release by Finish makes the worker's messages visible here.
bool ParallelUnpack::WaitDone(std::size_t job, std::chrono::milliseconds atMost) {
  std::unique_lock<std::mutex> lock(mutex_);
  doneChanged_.wait_for(lock, atMost, [&] { return logs_[job].done || stop_; });
  return logs_[job].done;
}

// The run's bytes so far: what the workers wrote and what this thread wrote. Never less than
// was reported before, so the gauge never goes back.
void ParallelUnpack::CatchUpRunDone() {
  std::uint64_t done = callerWritten_;
  for (const auto& w : workers_) done += w->runDone.load(std::memory_order_relaxed);
  caller_.runDone = std::max(caller_.runDone, done);
}

void ParallelUnpack::RunOnCaller(EntryUnpacker& onCaller, std::size_t job) {
  CatchUpRunDone();
  const std::uint64_t before = caller_.runDone;
  logs_[job].ok = onCaller.UnpackEntry(job) == Unpacked::Yes;
  callerWritten_ += caller_.runDone - before;
}

void ParallelUnpack::Deliver(std::size_t job) {
  EntryLog& log = logs_[job];
  CatchUpRunDone();
  caller_.Progress(&jobs_[job].shown, log.written.load(), jobs_[job].size);
  for (const Message& m : log.messages) {
    if (m.kind == UNZ_CB_ENTRY_FAILED) {
      caller_.EntryFailed(m.entry, m.text);
    } else {
      caller_.Message(static_cast<UnzMessageLevel>(m.level), m.hasEntry ? &m.entry : nullptr,
                      m.text);
    }
  }
  std::vector<Message>().swap(log.messages);
}

void ParallelUnpack::ReportProgress(std::size_t job) {
  CatchUpRunDone();
  caller_.Progress(&jobs_[job].shown, logs_[job].written.load(), jobs_[job].size);
}

std::int32_t ParallelUnpack::Run(EntryUnpacker& onCaller,
                                 const std::vector<EntryUnpacker*>& unpackers) {
  // However this thread leaves (an allocation that fails here, a callback that throws), no
  // worker outlives the call: the unpackers and what they refer to may go as soon as it returns.
  struct JoinOnExit {
    ParallelUnpack& run;
    ~JoinOnExit() { run.StopAndJoin(); }
  } join{*this};
  std::size_t started = 0;
  for (std::size_t w = 0; w < workers_.size() && w < unpackers.size(); ++w) {
    try {
      workers_[w]->thread =
          std::thread([this, w, &unpackers] { Work(*workers_[w], *unpackers[w]); });
      ++started;
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there are (or this one) do the work
    }
  }
  for (std::size_t head = 0; head < jobs_.size() && !caller_.Aborted() && !stop_; ++head) {
    if (callerOnly_[head] || started == 0) {
      RunOnCaller(onCaller, head);
      continue;
    }
    bool done = WaitDone(head);
    while (!done && !stop_) {
      ReportProgress(head);
      if (caller_.Aborted()) break;
      done = WaitDone(head);
    }
    if (done) Deliver(head);
  }
  StopAndJoin();
  if (failure_) std::rethrow_exception(failure_);
  std::int32_t unpacked = 0;
  for (std::size_t i = 0; i < jobs_.size(); ++i) unpacked += logs_[i].ok ? 1 : 0;
  return unpacked;
}

}  // namespace k38::unz
