#pragma once
// A file being unpacked: written where it has no name (or a hidden temporary one), flushed, and
// given its name only when complete, so a failure or a crash never leaves a partial file under
// the entry's name nor destroys an old one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileError.h"
#include "Folder.h"
#include "TempFile.h"

namespace k38::unz {

class OutputFile {
 public:
  /// Creates the new file in `folder`, which must outlive it. On failure `IsOpen()` is false and
  /// `error` says why.
  OutputFile(const fileio::Folder& folder, fileio::FileError& error);

  /// Removes what runs killed mid-entry left in `folder` (files of our naming whose process is
  /// gone). Returns how many.
  static std::size_t RemoveStale(const fileio::Folder& folder);

  bool IsOpen() const { return temp_.IsOpen(); }
  fileio::FileError Write(const void* data, std::size_t length);
  /// Sets the file's modification time (best effort: a failure loses only the time).
  void SetModificationTime(std::int64_t seconds, long nanoseconds);
  /// The attributes the file takes once it has its name (best effort, as the time).
  void GiveAttributes(const fileio::DosAttributes& attributes) {
    temp_.GiveAttributesWhenNamed(attributes);
  }

  enum class Commit { Done, Kept, Failed };
  /// Flushes the file to disk and gives it its name. With `replace`, an existing file or link of
  /// that name is replaced (a link itself, never its target; a read-only file too, and one in use
  /// once it is let go of, see TempFile::ReplaceAs); without, an existing name is kept and the
  /// new file dropped (Kept). Failed sets `error`. Without a commit the file vanishes.
  Commit CommitAs(const std::string& name, bool replace, fileio::FileError& error);

  /// For a batch: readies the complete file for the batch's flush and, unless `keepOpen`, closes
  /// it under a hidden name. CommitAs then names it without a flush of its own: the caller
  /// flushes the batch (fileio::FlushBatch) before naming any of its files. An open file costs a
  /// handle until then, and is named in one step where it has no name yet.
  fileio::FileError Park(bool keepOpen);

 private:
  fileio::TempFile temp_;
  std::uint64_t written_ = 0;
  std::uint64_t writebackFrom_ = 0;  // where the write-out started so far ends
  bool parked_ = false;
};

}  // namespace k38::unz
