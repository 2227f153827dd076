#pragma once
// An open file owned by one object: closed when the object goes, never copied.
//
// Reading opens without blocking and refuses anything but a regular file, so a pipe, a device or
// a folder placed where a file is expected is an error at once, never a read that waits forever.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FileError.h"

namespace k38::fileio {

/// The system's handle as an integer (a descriptor, or a HANDLE's value).
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

/// Tells whether a file is still the one that was read: any change of contents or a replacement
/// by another file changes at least one field.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  ///< since the epoch
  std::int64_t changedNs = 0;   ///< status change (or, where there is none, creation)
  bool operator==(const FileIdentity&) const = default;
};

class File {
 public:
  File() noexcept = default;
  /// Takes ownership of `handle`.
  explicit File(NativeHandle handle) noexcept : handle_(handle) {}
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Opens `path` read-only without blocking. A path that is not a regular file is refused with
  /// FileError::NotRegularFile; a link is followed.
  static File OpenForReading(const std::filesystem::path& path, FileError& error);

  bool IsOpen() const noexcept { return handle_ != kNoHandle; }
  NativeHandle Native() const noexcept { return handle_; }

  /// Reads up to `length` bytes at `offset` without moving any file position. Fewer bytes only
  /// at the end of the file (0 there) or on an error, which is then set.
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length,
                     FileError& error) const;
  /// Appends all `length` bytes at the current position, retrying short and interrupted writes.
  FileError WriteAll(const void* data, std::size_t length);
  /// Waits until the contents and all of the file's metadata are on the disk.
  FileError Flush();
  /// Waits until the contents, and what is needed to read them back (the size, where they lie),
  /// are on the disk; not the times. Reports a write-out error of the file since it was opened
  /// through this handle, also one the system met before the call.
  FileError FlushData();
  /// Waits until what was written is written out, as FlushData does but without the metadata
  /// and the disk's own cache, and reports a write-out error as FlushData does (then FlushData
  /// no longer does). Where the system has no such wait it does nothing and FlushData does all.
  FileError WaitForWriteback();
  /// Asks the system to start writing `length` bytes from `offset` (0: to the end) to the disk
  /// without waiting, so that a later flush has little left to wait for. Only a hint: the
  /// system may decline, and nothing is reported.
  void StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept;
  FileError Identity(FileIdentity& identity) const;
  /// Sets the modification time; the access time becomes now.
  FileError SetModificationTime(std::int64_t seconds, long nanoseconds);
  /// Closes now, reporting an error the system kept back until then (some file systems report a
  /// full disk only here). Closing a closed file does nothing.
  FileError Close();

 private:
  NativeHandle handle_ = kNoHandle;
};

}  // namespace k38::fileio
