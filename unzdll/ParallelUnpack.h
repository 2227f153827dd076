#pragma once
// A run's entries unpacked on a pool of worker threads, while the caller's thread alone talks to
// the caller: it hands on each entry's messages together and in archive order once the entry is
// done, reports progress at least every kProgressInterval meanwhile, and unpacks the entries that
// may ask for a password itself, so the password flow stays one question at a time.
//
// Entries that share a name on disk (SameTargetGroups) go to one worker, in archive order, so
// the later still replaces the earlier whichever worker is faster; the worker names an entry's
// parked predecessors before it unpacks the entry, so it finds the disk as one thread would,
// except where the entry only replaces the file of its predecessor: that one it replaces in the
// batch, unnamed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Callbacks.h"
#include "UnzDll.h"

namespace k38::unz {

/// One selected entry as the run sees it.
struct UnpackJob {
  std::string shown;       ///< its name as the callbacks show it
  std::uint64_t size = 0;  ///< its uncompressed size
  std::size_t group = 0;   ///< from SameTargetGroups
  bool onCaller = false;   ///< it may ask for a password: unpacked on the caller's thread
};

enum class Unpacked {
  No,
  Yes,
  Parked,  ///< complete and verified, waiting in the unpacker's batch to be flushed and named
};

/// Told when a parked entry is settled: Begin before its messages, End with its outcome.
class ParkedEntrySettled {
 public:
  virtual void Begin(std::size_t job) = 0;
  virtual void End(std::size_t job, bool ok) = 0;

 protected:
  ~ParkedEntrySettled() = default;
};

/// Unpacks the entry `job` of the run, reporting through the callbacks it was made with. A
/// worker's unpacker may park entries, to flush many files at once; the caller's never does.
class EntryUnpacker {
 public:
  virtual Unpacked UnpackEntry(std::size_t job) = 0;
  /// Whether entries are parked, and whether enough to settle them now.
  virtual bool HasParked() const = 0;
  virtual bool ParkedBatchFull() const = 0;
  /// Whether the parked entries must be settled before `job`, a later member of the group of
  /// the entry unpacked last, is unpacked: unless it only replaces that entry's file.
  virtual bool SettleBefore(std::size_t job) const = 0;
  /// Flushes the parked entries' files together and names them, in the order they were parked.
  virtual void SettleParked(ParkedEntrySettled& settled) = 0;

 protected:
  ~EntryUnpacker() = default;
};

class ParallelUnpack {
 public:
  /// The caller's thread waits at most this long between two callbacks.
  static constexpr std::chrono::milliseconds kProgressInterval{20};

  /// `caller` reaches the library's caller; `record` is the run's, whose options the workers'
  /// callbacks keep.
  ParallelUnpack(const UnzExecRecord& record, Callbacks& caller, std::vector<UnpackJob> jobs,
                 unsigned workers);
  ~ParallelUnpack();
  ParallelUnpack(const ParallelUnpack&) = delete;
  ParallelUnpack& operator=(const ParallelUnpack&) = delete;

  /// The callbacks worker `w` (0 to workers - 1) must be made with: they record, never call out.
  Callbacks& WorkerCallbacks(unsigned w);

  /// Unpacks every job: `workers[w]` on thread w, `onCaller` on this thread (the one `caller`
  /// belongs to). Returns the number of entries unpacked. Every worker has stopped when it
  /// returns or throws: an exception of a worker is rethrown here, and one of this thread
  /// leaves once the workers have settled what they parked.
  std::int32_t Run(EntryUnpacker& onCaller, const std::vector<EntryUnpacker*>& workers);
  /// After Run: whether entry `job` was unpacked.
  bool EntryUnpacked(std::size_t job) const { return logs_[job].ok; }

 private:
  // A message or an entry's failure, as the worker's callbacks made it.
  struct Message {
    std::int32_t kind = UNZ_CB_MESSAGE;
    std::int32_t level = 0;
    bool hasEntry = false;
    std::string entry;
    std::string text;
  };
  struct EntryLog {
    std::atomic<std::uint64_t> written{0};
    bool done = false;  // under mutex_
    bool ok = false;
    std::vector<Message> messages;
  };
  struct Worker;

  static std::int32_t Record(UnzCallbackData* data, void* user);
  void Work(Worker& w, EntryUnpacker& unpacker);
  void WorkOn(Worker& w, EntryUnpacker& unpacker);
  void Finish(std::size_t job, bool ok);
  bool WaitDone(std::size_t job, std::chrono::milliseconds atMost = kProgressInterval);
  void RunOnCaller(EntryUnpacker& onCaller, std::size_t job);
  void Deliver(std::size_t job);
  void ReportProgress(std::size_t job);
  void CatchUpRunDone();
  void StopAndJoin() noexcept;

  Callbacks& caller_;
  std::vector<UnpackJob> jobs_;
  std::vector<std::vector<std::size_t>> tasks_;  // groups for the workers, by first member
  std::vector<bool> callerOnly_;                 // per job
  std::unique_ptr<EntryLog[]> logs_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<std::size_t> nextTask_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable doneChanged_;
  std::exception_ptr failure_;       // under mutex_
  std::uint64_t callerWritten_ = 0;  // bytes the caller's thread wrote itself
};

}  // namespace k38::unz
