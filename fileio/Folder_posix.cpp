#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "Folder.h"
#include "StatIdentity_posix.h"
#include "SystemFaults.h"

namespace k38::fileio {

namespace {
int Fd(NativeHandle handle) { return static_cast<int>(handle); }
}  // namespace

Folder::~Folder() {
  if (IsOpen()) ::close(Fd(handle_));
}

Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::close(Fd(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
  }
  return *this;
}

Folder Folder::Open(const std::filesystem::path& path, FileError& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = FileError::LastSystemError();
    return {};
  }
  error = {};
  return Folder(fd, path);
}

Folder Folder::OpenChild(const std::string& name, bool& created, FileError& error) const {
  created = false;
  // O_NOFOLLOW with O_DIRECTORY: a link in the way is an error, not a way out of the folder.
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(Fd(handle_), name.c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    if (::mkdirat(Fd(handle_), name.c_str(), 0777) == 0) {
      created = true;
    } else if (errno != EEXIST) {
      error = FileError::LastSystemError();
      return {};
    }
    fd = ::openat(Fd(handle_), name.c_str(), flags);
  }
  if (fd < 0) {
    error = FileError::LastSystemError();
    return {};
  }
  error = {};
  return Folder(fd, path_ / name);
}

bool Folder::Has(const std::string& name) const {
  struct stat st {};
  return ::fstatat(Fd(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<FileIdentity> Folder::IdentityOf(const std::string& name) const {
  struct stat st {};
  if (::fstatat(Fd(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return IdentityFromStat(st);
}

std::vector<std::string> Folder::Names(FileError& error) const {
  // A descriptor of its own: the listing moves the position of the descriptor it reads.
  const int fd = ::openat(Fd(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(fd >= 0 ? ::fdopendir(fd) : nullptr, ::closedir);
  if (!listing) {
    error = FileError::LastSystemError();
    if (fd >= 0) ::close(fd);
    return {};
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  error = errno != 0 ? FileError::LastSystemError() : FileError();
  return names;
}

FileError Folder::RemoveFile(const std::string& name) const {
  struct stat st {};
  if (::fstatat(Fd(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return FileError::LastSystemError();
  }
  if (!S_ISREG(st.st_mode)) return FileError::NotRegularFile(S_ISDIR(st.st_mode));
  // Should the name have become a link since, unlinkat removes the link, never its target.
  return ::unlinkat(Fd(handle_), name.c_str(), 0) == 0 ? FileError() : FileError::LastSystemError();
}

std::size_t Folder::NameMax() const {
  const long max = ::fpathconf(Fd(handle_), _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : 255;
}

FileError Folder::Flush() const {
  return AfterSystemCall(SystemCall::FlushFolder, handle_,
                         ::fsync(Fd(handle_)) == 0 ? FileError() : FileError::LastSystemError());
}

}  // namespace k38::fileio
