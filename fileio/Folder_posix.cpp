#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "Folder.h"
#include "StatIdentity_posix.h"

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

FileError Folder::Names(std::vector<std::string>& names) const {
  names.clear();
  // A descriptor of its own: reading moves its position, which the folder's must keep.
  const int fd = ::openat(Fd(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileError::LastSystemError();
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), &::closedir);
  if (!dir) {
    FileError failed = FileError::LastSystemError();
    ::close(fd);
    return failed;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0 ? FileError() : FileError::LastSystemError();
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
}

std::optional<FileIdentity> Folder::IdentityOf(const std::string& name) const {
  struct stat st {};
  if (::fstatat(Fd(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return IdentityFromStat(st);
}

std::size_t Folder::NameMax() const {
  const long max = ::fpathconf(Fd(handle_), _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : 255;
}

FileError Folder::Flush() const {
  return ::fsync(Fd(handle_)) == 0 ? FileError() : FileError::LastSystemError();
}

}  // namespace k38::fileio
