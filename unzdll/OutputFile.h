#pragma once
// A file being unpacked: written where it has no name (or a hidden temporary one), flushed, and
// given its name only when complete, so a failure or a crash never leaves a partial file under
// the entry's name nor destroys an old one. Only a flushed file can be named: OutputFile has no
// name to give, its Flush hands over a FlushedFile, which has.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileError.h"
#include "Folder.h"
#include "TempFile.h"

namespace k38::unz {

class FlushedFile;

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

  /// Starts the write-out of what is written and not yet on its way to the disk, without
  /// waiting, so that the flush later has little left to wait for.
  void StartWriteback();
  /// Waits until the contents are written out, through this file's own handle (the disk's
  /// cache and the metadata are Flush's), reporting a write-out error as Flush would.
  fileio::FileError WaitForWriteback() { return temp_.Contents().WaitForWriteback(); }
  /// Waits until the contents are on the disk, through this file's own handle, so that a
  /// write-out error reported is this file's. On failure `error` says why and the file is gone.
  FlushedFile Flush(fileio::FileError& error) &&;

 private:
  fileio::TempFile temp_;
  std::uint64_t written_ = 0;
  std::uint64_t writebackFrom_ = 0;  // where the write-out started so far ends
};

/// A complete file whose contents are on the disk, waiting for its name. Without a commit it
/// vanishes.
class FlushedFile {
 public:
  FlushedFile() = default;

  enum class Commit { Done, Kept, Failed };
  /// Gives the file its name. With `replace`, an existing file or link of that name is replaced
  /// (a link itself, never its target; a read-only file too, and one in use once it is let go
  /// of, see TempFile::ReplaceAs); without, an existing name is kept and the new file dropped
  /// (Kept). Failed sets `error`.
  Commit CommitAs(const std::string& name, bool replace, fileio::FileError& error) &&;

 private:
  friend class OutputFile;
  explicit FlushedFile(fileio::TempFile temp) : temp_(std::move(temp)) {}
  fileio::TempFile temp_;
};

/// What became of a complete file.
struct FileFate {
  enum class Kind { Named, Kept, NotFlushed, NotNamed };
  Kind kind = Kind::NotFlushed;
  fileio::FileError error;  ///< NotFlushed, NotNamed: the system's reason
};

/// Names the flushed `file` (FlushedFile::CommitAs).
FileFate Name(FlushedFile file, const std::string& name, bool replace);
/// Flushes `file` on its own and names it.
FileFate FlushAndName(OutputFile file, const std::string& name, bool replace);

}  // namespace k38::unz
