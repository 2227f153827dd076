#pragma once
// A disk that fails under the file layer, through its fault seam: the write-out of chosen files
// fails, and chosen calls report an error. Installed for every thread while the object lives.
//
// A failed write-out is reported as Linux does it (errseq, since 4.13): every open file
// description of the file that was open when the write-out failed reports the error once, at its
// next flush (or wait for its write-out); one opened later reports it only while no one has seen
// it yet. The write-out of a file happens when its write-out is started or waited for, when it is
// flushed, or at WriteBackNow (the system's own flusher, at a moment of its choosing).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "SystemFaults.h"

namespace k38::test {

class FailingDisk final : public fileio::SystemFaults {
 public:
  FailingDisk() { fileio::SetSystemFaultsForTesting(this); }
  ~FailingDisk() { fileio::SetSystemFaultsForTesting(nullptr); }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  /// The write-out of every file written with `marker` in its data (in one write) fails.
  void FailWriteOutOfFilesHolding(std::string marker, std::errc error = std::errc::io_error);
  /// The flushes of such a file fail while its write-out succeeds (its metadata or the disk's
  /// cache flush fail).
  void FailFlushesOfFilesHolding(std::string marker, std::errc error = std::errc::io_error);
  /// Call `nth` of `call` from now on (1: the next one) reports `error`; 0: every one does.
  void FailCall(fileio::SystemCall call, int nth, std::errc error = std::errc::io_error);
  /// The system writes out every file with unwritten data now.
  void WriteBackNow();
  /// How many calls of `call` the layer made since the disk was installed.
  int Calls(fileio::SystemCall call) const;
  /// How many failed write-outs and flushes of marked files the disk reported.
  int ReportedErrors() const;

  fileio::FileError After(const fileio::SystemCallSeen& seen, fileio::FileError real) override;

 private:
  using FileKey = std::pair<std::uint64_t, std::uint64_t>;
  struct Inode {
    bool dirty = false;
    bool failing = false;       // its write-out fails
    bool flushFailing = false;  // its flushes fail
    std::errc error = std::errc::io_error;
    std::uint32_t errors = 0;  // counts failed write-outs, as errseq's counter does
    bool seen = true;          // errseq's SEEN flag: the latest error was reported to someone
  };
  struct Description {
    FileKey file;
    std::uint32_t since = 0;  // the errors value this description saw last
  };
  struct Rule {
    fileio::SystemCall call;
    int at;  // the call count that fails; 0: every one
    std::errc error;
  };

  void WriteOut(Inode& inode);
  Description& DescriptionOf(const fileio::SystemCallSeen& seen);
  fileio::FileError OnFlush(const fileio::SystemCallSeen& seen);

  mutable std::mutex mutex_;
  std::string marker_;
  bool markerFailsFlushes_ = false;
  std::errc markerError_ = std::errc::io_error;
  std::map<FileKey, Inode> inodes_;
  std::map<fileio::NativeHandle, Description> open_;
  std::vector<Rule> rules_;
  std::map<fileio::SystemCall, int> calls_;
  int reported_ = 0;
};

}  // namespace k38::test
