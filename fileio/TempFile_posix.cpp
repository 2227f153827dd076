#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "Process.h"
#include "SystemFaults.h"
#include "TempFile.h"

namespace k38::fileio {

namespace {

std::atomic<bool> forceNamed{false};

int Fd(NativeHandle handle) { return static_cast<int>(handle); }

// An unnamed file gets its name through its /proc entry: linkat with AT_EMPTY_PATH would need a
// privilege an ordinary user lacks. Without /proc the file is named from the start.
bool CanNameUnnamedFiles() {
  static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
  return procFds;
}

// The ways a kernel or file system says it has no unnamed files (old kernels take O_TMPFILE
// for O_DIRECTORY and answer EISDIR).
bool UnnamedUnsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

std::string ProcPath(NativeHandle handle) { return "/proc/self/fd/" + std::to_string(Fd(handle)); }

}  // namespace

void TempFile::ForceNamedForTesting(bool force) noexcept { forceNamed = force; }

// Asked for only when a name is made: most files are unnamed and named once, by the caller.
std::string TempFile::NamePrefix() const {
  return prefix_ + std::to_string(CurrentProcessId()) + "-";
}

TempFile::~TempFile() {
  file_.Close();
  if (!done_ && !name_.empty()) ::unlinkat(Fd(folder_->Native()), name_.c_str(), 0);
}

TempFile TempFile::Create(const Folder& folder, std::string_view prefix, FileError& error) {
  TempFile temp;
  temp.folder_ = &folder;
  temp.prefix_ = prefix;
  if (!forceNamed && CanNameUnnamedFiles()) {
    const int fd = ::openat(Fd(folder.Native()), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp.file_ = File(fd);
      if ((error = AfterSystemCall(SystemCall::Create, fd, {}))) return {};
      return temp;
    }
    if (!UnnamedUnsupported(errno)) {
      error = FileError::LastSystemError();
      return {};
    }
  }
  // O_EXCL makes sure the name is new; the umask applies to 0666 as for any new file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name is made before the file: a failure to allocate it afterwards would leave the file.
    std::string name = temp.NamePrefix() + RandomNamePart();
    const int fd = ::openat(Fd(folder.Native()), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp.file_ = File(fd);
      temp.name_ = std::move(name);  // allocates nothing: the file exists now
      if ((error = AfterSystemCall(SystemCall::Create, fd, {}))) return {};
      return temp;
    }
    if (errno != EEXIST) {
      error = FileError::LastSystemError();
      return {};
    }
  }
  error = FileError(std::make_error_code(std::errc::file_exists));
  return {};
}

FileError TempFile::TakeAttributesOf(const FileStatus& like) {
  const int fd = Fd(file_.Native());
  if (::fchmod(fd, static_cast<mode_t>(like.permissions)) != 0) {
    return FileError::LastSystemError();
  }
  // Best effort: only the superuser may give a file away, and some file systems keep no owner.
  [[maybe_unused]] const int owned = ::fchown(fd, like.owner, like.group);
  return {};
}

// Links the unnamed file as `name` and closes it; the name is removed again when the close
// reports a write error.
FileError TempFile::NameUnnamed(const std::string& name) {
  const int folder = Fd(folder_->Native());
  if (::linkat(AT_FDCWD, ProcPath(file_.Native()).c_str(), folder, name.c_str(),
               AT_SYMLINK_FOLLOW) != 0) {
    return FileError::LastSystemError();
  }
  if (FileError closed = file_.Close()) {
    ::unlinkat(folder, name.c_str(), 0);
    return closed;
  }
  return {};
}

// The inode number is unique among the files that exist, so the name cannot be in use by one of
// ours.
FileError TempFile::CloseHidden() {
  if (!name_.empty()) return file_.Close();
  FileIdentity identity;
  if (FileError failed = file_.Identity(identity)) return failed;
  std::string own = NamePrefix() + std::to_string(identity.inode);
  if (FileError failed = NameUnnamed(own)) return failed;
  name_ = std::move(own);  // allocates nothing: the file has the name now, and must be found
  return {};
}

// rename() replaces any file, read-only or in use, so there is nothing to clear or to wait for.
FileError TempFile::ReplaceAs(const std::string& name, bool /*evenReadOnly*/) {
  const int folder = Fd(folder_->Native());
  // A link cannot replace a name, so an unnamed file takes a name of its own just before the
  // rename.
  if (FileError failed = CloseHidden()) return failed;
  if (::renameat(folder, name_.c_str(), folder, name.c_str()) != 0) {
    return FileError::LastSystemError();
  }
  done_ = true;
  return {};
}

FileError TempFile::LinkAs(const std::string& name, bool& existed) {
  existed = false;
  if (name_.empty()) {
    FileError failed = NameUnnamed(name);
    if (failed.Is(std::errc::file_exists)) {
      existed = true;
      return {};
    }
    done_ = !failed;
    return failed;
  }
  if (FileError closed = file_.Close()) return closed;
  const int folder = Fd(folder_->Native());
  if (::renameat2(folder, name_.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
    done_ = true;
    return {};
  }
  if (errno == EEXIST) {
    existed = true;
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) return FileError::LastSystemError();
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing name just as well.
  if (::linkat(folder, name_.c_str(), folder, name.c_str(), 0) == 0) return {};  // ~ unlinks ours
  if (errno == EEXIST || folder_->Has(name)) {
    existed = true;
    return {};
  }
  // No hard links either (FAT): the name was free a moment ago, so a plain rename takes it.
  if (::renameat(folder, name_.c_str(), folder, name.c_str()) != 0) {
    return FileError::LastSystemError();
  }
  done_ = true;
  return {};
}

}  // namespace k38::fileio
