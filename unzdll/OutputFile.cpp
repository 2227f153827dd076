#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace k38::unz {
namespace {

std::string TempName() {
  static std::atomic<unsigned> counter{0};
  thread_local std::minstd_rand random{std::random_device{}()};
  return ".k38unz-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random()) + ".tmp";
}

}  // namespace

OutputFile::OutputFile(int folderFd, int& error) : folderFd_(folderFd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName_ = TempName();
    // O_EXCL with O_NOFOLLOW: never write through something that was already there.
    fd_ = ::openat(folderFd_, tempName_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  error = fd_ >= 0 ? 0 : errno;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
}

bool OutputFile::Write(const void* data, std::size_t length, int& error) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = ::write(fd_, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

void OutputFile::SetModificationTime(std::time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{0, UTIME_NOW}, {seconds, nanoseconds}};
  ::futimens(fd_, times);
}

OutputFile::Commit OutputFile::CommitAs(const std::string& name, bool replace, int& error) {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {  // a delayed write error (full disk on some file systems) shows here
    error = errno;
    return Commit::Failed;
  }
  if (replace) {
    if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name.c_str()) != 0) {
      error = errno;
      return Commit::Failed;
    }
    committed_ = true;
    return Commit::Done;
  }
  if (::renameat2(folderFd_, tempName_.c_str(), folderFd_, name.c_str(), RENAME_NOREPLACE) == 0) {
    committed_ = true;
    return Commit::Done;
  }
  if (errno == EEXIST) return Commit::Kept;
  if (errno != EINVAL && errno != ENOSYS) {
    error = errno;
    return Commit::Failed;
  }
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing name just as well.
  if (::linkat(folderFd_, tempName_.c_str(), folderFd_, name.c_str(), 0) == 0) return Commit::Done;
  if (errno == EEXIST) return Commit::Kept;
  struct stat st {};
  if (::fstatat(folderFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return Commit::Kept;
  if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name.c_str()) != 0) {
    error = errno;
    return Commit::Failed;
  }
  committed_ = true;
  return Commit::Done;
}

}  // namespace k38::unz
