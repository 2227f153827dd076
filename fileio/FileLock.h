#pragma once
// An advisory lock that writers of one file take around each read-modify-replace, so that two
// programs editing it at once never lose each other's changes.
//
// The lock is held on a lock file of its own beside the edited file, never on the edited file:
// that one is replaced by a rename on every write, so a lock on it would guard a file that is
// gone, and where locks are mandatory (Windows) a lock on it would stop other programs reading
// it. The lock file exists only while the lock is held: the holder removes it before it lets go,
// and a writer that got the lock on a file already removed tries again with the new one. A
// holder that dies leaves the file; the next writer takes it over and removes it in turn.
//
// Advisory: a program that does not take the lock is not held back by it. The system releases
// the lock when its process dies. Each object is a lock of its own, so two threads of one
// process also exclude each other.
//
// A writer waits for the lock as LockWait.h says: bounded, and letting its caller act meanwhile.
// What stands at the lock file's name and is no lock file of ours (a link, a FIFO) is removed,
// the link itself and never what it names, and a plain file made in its place; what cannot be
// removed, or is a folder or a file this process may not open, refuses the acquisition.

#include <string>
#include <utility>

#include "File.h"
#include "FileError.h"
#include "Folder.h"
#include "LockWait.h"

namespace k38::fileio {

class FileLock {
 public:
  FileLock() noexcept = default;
  /// Releases the lock.
  ~FileLock();
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Opens the lock file `name` in `folder`, creating it empty when it is missing, and waits as
  /// `wait` says until this object holds the lock alone. A link or a FIFO of that name is removed
  /// and the file made anew; a folder, a device or a file that cannot be opened is refused. Nothing
  /// is ever followed or waited on but the lock. The object keeps the folder open for itself.
  static FileLock Acquire(const Folder& folder, const std::string& name, FileError& error,
                          const LockWait& wait = {});

  bool IsHeld() const noexcept { return file_.IsOpen(); }
  /// Removes the lock file and releases the lock; releasing a lock not held does nothing.
  void Release() noexcept;

 private:
  FileLock(File folder, File file, std::string name) noexcept
      : folder_(std::move(folder)), file_(std::move(file)), name_(std::move(name)) {}
  File folder_;
  File file_;
  std::string name_;
};

}  // namespace k38::fileio
