#include "AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

namespace k38::ini {

namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return {errno, std::generic_category()}; }

// Owns the temporary file until it has been renamed into place.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    Close();
    if (!path_.empty() && !committed_) ::unlink(path_.c_str());
  }

  std::error_code Create(const fs::path& target, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = ".";
      name.append(target.filename().string());
      name.append(".tmp-").append(std::to_string(::getpid()));
      name.append("-").append(std::to_string(counter++));
      name.append("-").append(std::to_string(entropy() % 1000000));
      const fs::path candidate = folder / name;
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0) {
        path_ = candidate;
        return {};
      }
      if (errno != EEXIST) return LastError();
    }
    return std::make_error_code(std::errc::file_exists);
  }

  int fd() const noexcept { return fd_; }
  const fs::path& path() const noexcept { return path_; }
  void MarkCommitted() noexcept { committed_ = true; }

  std::error_code Close() {
    if (fd_ < 0) return {};
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? std::error_code() : LastError();
  }

 private:
  int fd_ = -1;
  fs::path path_;
  bool committed_ = false;
};

std::error_code WriteAll(const FileWriteCalls& calls, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = calls.write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Durability of the rename itself; the new file is complete either way, so failures are ignored.
void SyncFolder(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

FileWriteCalls FileWriteCalls::Posix() {
  return FileWriteCalls{
      [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](const char* from, const char* to) { return ::rename(from, to); },
  };
}

fs::path ResolveLinks(const fs::path& path, std::error_code& error) {
  error.clear();
  fs::path current = path;
  for (int depth = 0; depth < 40; ++depth) {
    if (!fs::is_symlink(fs::symlink_status(current, error))) {
      error.clear();  // a missing path is simply not a link
      return current;
    }
    const fs::path target = fs::read_symlink(current, error);
    if (error) return {};
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {};
}

std::error_code ReplaceFileContents(const fs::path& path, std::string_view bytes,
                                    const FileWriteCalls& calls) {
  std::error_code error;
  const fs::path target = ResolveLinks(path, error);
  if (error) return error;

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return LastError();
  if (exists) {
    if (!S_ISREG(old.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    // No write bit at all is the read-only attribute: refused even where root could write.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return std::make_error_code(std::errc::permission_denied);
    }
    if (::access(target.c_str(), W_OK) != 0) return LastError();
  }

  TemporaryFile temporary;
  if ((error = temporary.Create(target, exists ? S_IRUSR | S_IWUSR : 0666))) return error;
  if (exists) {
    if (::fchmod(temporary.fd(), old.st_mode & 07777) != 0) return LastError();
    // Best effort: only the superuser may give a file away, and some file systems keep no owner.
    [[maybe_unused]] const int owned = ::fchown(temporary.fd(), old.st_uid, old.st_gid);
  }
  if ((error = WriteAll(calls, temporary.fd(), bytes))) return error;
  if (calls.fsync(temporary.fd()) != 0) return LastError();
  if ((error = temporary.Close())) return error;
  if (calls.rename(temporary.path().c_str(), target.c_str()) != 0) return LastError();
  temporary.MarkCommitted();
  SyncFolder(target);
  return {};
}

}  // namespace k38::ini
