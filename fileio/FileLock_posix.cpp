#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "FileLock.h"

namespace k38::fileio {

namespace {

int Fd(const File& file) { return static_cast<int>(file.Native()); }

// Whether `name` in `folder` still names the open `file`: the holder before us may have removed
// it, and a third writer may have made a new one since.
bool StillNamed(const File& folder, const std::string& name, const File& file) {
  struct stat named {};
  struct stat held {};
  if (::fstatat(Fd(folder), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (::fstat(Fd(file), &held) != 0) return false;
  return named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Our lock files are plain files; a link or a FIFO at the name is nobody's lock and would block
// every writer for good. Removing the name removes the link itself, never what it points to.
bool RemovedPlanted(const File& folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(Fd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISLNK(st.st_mode) && !S_ISFIFO(st.st_mode)) return false;
  return ::unlinkat(Fd(folder), name.c_str(), 0) == 0 || errno == ENOENT;
}

// Someone who keeps planting at the name is not waited out.
constexpr int kMostRemovals = 16;

enum class Opened { File, Planted, Failed };

// The lock file as the name gives it now. flock, not fcntl locks: those belong to the process,
// so two threads would share one, and closing any descriptor of the file would drop it.
// O_NOFOLLOW and O_NONBLOCK: a planted link is not followed out of the folder, a FIFO does not
// block the open.
Opened OpenLockFile(const File& folder, const std::string& name, File& file, FileError& error) {
  file = File(::openat(Fd(folder), name.c_str(),
                       O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.IsOpen()) {
    error = FileError::LastSystemError();
    return error.Is(std::errc::too_many_symbolic_link_levels) ? Opened::Planted : Opened::Failed;
  }
  struct stat st {};
  if (::fstat(Fd(file), &st) != 0) {
    error = FileError::LastSystemError();
    return Opened::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error = FileError::NotRegularFile(S_ISDIR(st.st_mode));
    return S_ISFIFO(st.st_mode) ? Opened::Planted : Opened::Failed;
  }
  return Opened::File;
}

enum class Locked { Yes, Busy, Failed };

Locked TryLock(const File& file, FileError& error) {
  int locked = 0;
  while ((locked = ::flock(Fd(file), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked == 0) return Locked::Yes;
  if (errno == EWOULDBLOCK) return Locked::Busy;
  error = FileError::LastSystemError();
  return Locked::Failed;
}

}  // namespace

FileLock FileLock::Acquire(const Folder& folder, const std::string& name, FileError& error,
                           const LockWait& wait) {
  // Copied before the lock file is made: a failure to allocate it afterwards would leave the file.
  std::string held = name;
  File own(::openat(static_cast<int>(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own.IsOpen()) {
    error = FileError::LastSystemError();
    return {};
  }
  LockWaiter waiter(wait);
  int removals = 0;
  for (;;) {
    File file;
    switch (OpenLockFile(own, name, file, error)) {
      case Opened::File:
        break;
      case Opened::Planted:
        if (++removals <= kMostRemovals && RemovedPlanted(own, name)) continue;
        return {};
      case Opened::Failed:
        return {};
    }
    switch (TryLock(file, error)) {
      case Locked::Yes:
        break;
      case Locked::Busy:
        // Opened again after the pause: its holder removes the file when it lets go.
        if (!waiter.WaitOnce(std::move(file), error)) return {};
        continue;
      case Locked::Failed:
        return {};
    }
    if (StillNamed(own, name, file)) {
      error = {};
      return FileLock(std::move(own), std::move(file), std::move(held));
    }
  }
}

void FileLock::Release() noexcept {
  if (!file_.IsOpen()) return;
  // Removed while still held, so nobody can lock this file and take it for the current one.
  ::unlinkat(Fd(folder_), name_.c_str(), 0);
  // Closing the only descriptor of the open file releases its lock.
  [[maybe_unused]] const FileError closed = file_.Close();
  [[maybe_unused]] const FileError folderClosed = folder_.Close();
}

}  // namespace k38::fileio
