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

}  // namespace

FileLock FileLock::Acquire(const Folder& folder, const std::string& name, FileError& error) {
  // Copied before the lock file is made: a failure to allocate it afterwards would leave the file.
  std::string held = name;
  File own(::openat(static_cast<int>(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own.IsOpen()) {
    error = FileError::LastSystemError();
    return {};
  }
  for (;;) {
    // flock, not fcntl locks: those belong to the process, so two threads would share one, and
    // closing any descriptor of the file would drop it. O_NOFOLLOW and O_NONBLOCK: a planted
    // link is not followed out of the folder, a FIFO does not block the open.
    File file(::openat(Fd(own), name.c_str(),
                       O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.IsOpen()) {
      error = FileError::LastSystemError();
      return {};
    }
    struct stat st {};
    if (::fstat(Fd(file), &st) != 0) {
      error = FileError::LastSystemError();
      return {};
    }
    if (!S_ISREG(st.st_mode)) {
      error = FileError::NotRegularFile(S_ISDIR(st.st_mode));
      return {};
    }
    int locked = 0;
    while ((locked = ::flock(Fd(file), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      error = FileError::LastSystemError();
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
