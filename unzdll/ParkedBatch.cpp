#include "ParkedBatch.h"

#include <exception>
#include <utility>

namespace k38::unz {

bool ParkedBatch::Full() const {
  return parked_.size() >= kMaxEntries || open_ >= openFiles_ || bytes_ >= kMaxBytes;
}

bool ParkedBatch::EndsAt(const TargetName& target) const {
  if (parked_.empty()) return false;
  const TargetName& last = parked_.back().entry.place->target;
  return last.folders == target.folders && last.file == target.file;
}

// The write-out of the file added last starts only when the next one does not replace it: a
// file dropped before its write-out costs no write and leaves nothing for its removal to wait
// for.
void ParkedBatch::Add(ParkedEntry entry, OutputFile file, std::uint64_t bytes, bool replacesLast) {
  const std::size_t index = parked_.size();
  if (!parked_.empty() && parked_.back().file) {
    Parked& last = parked_.back();
    if (replacesLast) {
      last.file.reset();
      last.replacedBy = index;
      --open_;
      bytes_ -= last.bytes;
    } else {
      last.file->StartWriteback();
    }
  }
  parked_.push_back({std::move(entry), std::move(file), bytes, index});
  ++open_;
  bytes_ += bytes;
}

FlushedBatch ParkedBatch::Flush(FlushPool& pool) {
  if (!parked_.empty() && parked_.back().file) parked_.back().file->StartWriteback();
  FlushedBatch batch;
  batch.flushed_.resize(parked_.size());
  for (std::size_t i = parked_.size(); i-- > 0;) {
    const std::size_t by = parked_[i].replacedBy;
    batch.flushed_[i].standIn = by == i ? i : batch.flushed_[by].standIn;
  }
  // The data first, one file after the other (their write-outs are under way or done), so that
  // the flushes after it find nothing to write and reach the disk's cache flush together.
  std::vector<std::size_t> live;
  for (std::size_t i = 0; i < parked_.size(); ++i) {
    if (!parked_[i].file) continue;
    FileFate& fate = batch.flushed_[i].fate;
    fate.error = parked_[i].file->WaitForWriteback();
    if (fate.error) {
      parked_[i].file.reset();
    } else {
      live.push_back(i);
    }
  }
  std::vector<std::exception_ptr> failures(live.size());
  pool.RunAll(live.size(), [&](std::size_t k) {
    const std::size_t i = live[k];
    try {
      FlushedBatch::Flushed& flushed = batch.flushed_[i];
      flushed.file = std::move(*parked_[i].file).Flush(flushed.fate.error);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);  // what is not named is removed with the batch
  }
  for (std::size_t i = 0; i < parked_.size(); ++i) {
    batch.flushed_[i].entry = std::move(parked_[i].entry);
  }
  parked_.clear();
  open_ = 0;
  bytes_ = 0;
  return batch;
}

std::vector<SettledEntry> FlushedBatch::NameAll(bool replace) && {
  for (std::size_t i = 0; i < flushed_.size(); ++i) {
    Flushed& f = flushed_[i];
    if (f.standIn == i && !f.fate.error) {
      f.fate = Name(std::move(f.file), f.entry.place->target.file, replace);
    }
  }
  std::vector<SettledEntry> settled;
  settled.reserve(flushed_.size());
  for (Flushed& f : flushed_) settled.push_back({std::move(f.entry), flushed_[f.standIn].fate});
  return settled;
}

}  // namespace k38::unz
