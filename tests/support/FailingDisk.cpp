#include "FailingDisk.h"

namespace k38::test {

using fileio::FileError;
using fileio::SystemCall;

void FailingDisk::FailWriteOutOfFilesHolding(std::string marker, std::errc error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  marker_ = std::move(marker);
  markerFailsFlushes_ = false;
  markerError_ = error;
}

void FailingDisk::FailFlushesOfFilesHolding(std::string marker, std::errc error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  marker_ = std::move(marker);
  markerFailsFlushes_ = true;
  markerError_ = error;
}

void FailingDisk::FailCall(SystemCall call, int nth, std::errc error) {
  const std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back({call, nth == 0 ? 0 : calls_[call] + nth, error});
}

void FailingDisk::WriteBackNow() {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [key, inode] : inodes_) WriteOut(inode);
}

int FailingDisk::Calls(SystemCall call) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = calls_.find(call);
  return found == calls_.end() ? 0 : found->second;
}

int FailingDisk::ReportedErrors() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return reported_;
}

// errseq_set: a new error bumps the counter unless the last one is still unseen.
void FailingDisk::WriteOut(Inode& inode) {
  if (!inode.dirty) return;
  inode.dirty = false;
  if (!inode.failing) return;
  if (inode.errors == 0 || inode.seen) ++inode.errors;
  inode.seen = false;
}

// A description opened before the disk was installed counts as opened before any error.
FailingDisk::Description& FailingDisk::DescriptionOf(const fileio::SystemCallSeen& seen) {
  const FileKey key{seen.file.device, seen.file.inode};
  auto found = open_.find(seen.handle);
  if (found == open_.end() || found->second.file != key) {
    found = open_.insert_or_assign(seen.handle, Description{key, 0}).first;
  }
  return found->second;
}

// file_check_and_advance_wb_err: report what this description has not seen, and mark it seen.
FileError FailingDisk::OnFlush(const fileio::SystemCallSeen& seen) {
  Description& d = DescriptionOf(seen);
  Inode& inode = inodes_[d.file];
  WriteOut(inode);
  if (d.since == inode.errors) return {};
  d.since = inode.errors;
  inode.seen = true;
  ++reported_;
  return FileError(std::make_error_code(inode.error));
}

FileError FailingDisk::After(const fileio::SystemCallSeen& seen, FileError real) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const int count = ++calls_[seen.call];
  const FileKey key{seen.file.device, seen.file.inode};
  FileError faulted;
  switch (seen.call) {
    case SystemCall::Create:
      inodes_[key] = Inode{};  // a new file, even where a removed one had its number
      open_.insert_or_assign(seen.handle, Description{key, 0});
      break;
    case SystemCall::Open: {
      // errseq_sample: an error no one has seen is still to be seen by a new description.
      const Inode& inode = inodes_[key];
      open_.insert_or_assign(seen.handle, Description{key, inode.seen ? inode.errors : 0});
      break;
    }
    case SystemCall::Write: {
      Inode& inode = inodes_[key];
      inode.dirty = true;
      if (!marker_.empty() && seen.data.find(marker_) != std::string_view::npos) {
        (markerFailsFlushes_ ? inode.flushFailing : inode.failing) = true;
        inode.error = markerError_;
      }
      break;
    }
    case SystemCall::StartWriteback:
      WriteOut(inodes_[key]);
      break;
    case SystemCall::WaitWriteback:
      if (!real) faulted = OnFlush(seen);
      break;
    case SystemCall::FlushData:
    case SystemCall::Flush:
      if (!real) faulted = OnFlush(seen);
      if (!real && !faulted && inodes_[key].flushFailing) {
        ++reported_;
        faulted = FileError(std::make_error_code(inodes_[key].error));
      }
      break;
    case SystemCall::Close:
      open_.erase(seen.handle);
      break;
    case SystemCall::FlushFolder:
      break;
  }
  if (real) return real;
  if (faulted) return faulted;
  for (const Rule& rule : rules_) {
    if (rule.call == seen.call && (rule.at == 0 || rule.at == count)) {
      return FileError(std::make_error_code(rule.error));
    }
  }
  return {};
}

}  // namespace k38::test
