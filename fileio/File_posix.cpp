#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "File.h"
#include "StatIdentity_posix.h"
#include "SystemFaults.h"

namespace k38::fileio {
namespace {

FileError ResultOf(int returned) {
  return returned == 0 ? FileError() : FileError::LastSystemError();
}

}  // namespace

File File::OpenForReading(const std::filesystem::path& path, FileError& error) {
  // O_NONBLOCK: opening a FIFO without a writer would wait forever; reads of a regular file
  // ignore the flag.
  File file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.IsOpen()) {
    error = FileError::LastSystemError();
    return {};
  }
  struct stat st {};
  if (::fstat(static_cast<int>(file.handle_), &st) != 0) {
    error = FileError::LastSystemError();
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    error = FileError::NotRegularFile(S_ISDIR(st.st_mode));
    return {};
  }
  if ((error = AfterSystemCall(SystemCall::Open, file.handle_, {}))) return {};
  return file;
}

std::size_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t length,
                         FileError& error) const {
  error = {};
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(static_cast<int>(handle_), out + done, length - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = FileError::LastSystemError();
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

FileError File::WriteAll(const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  std::size_t left = length;
  while (left > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileError::LastSystemError();
    if (n == 0) return FileError(std::make_error_code(std::errc::io_error));
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return AfterSystemCall(SystemCall::Write, handle_, {},
                         std::string_view(static_cast<const char*>(data), length));
}

FileError File::Flush() {
  return AfterSystemCall(SystemCall::Flush, handle_, ResultOf(::fsync(static_cast<int>(handle_))));
}

FileError File::FlushData() {
  return AfterSystemCall(SystemCall::FlushData, handle_,
                         ResultOf(::fdatasync(static_cast<int>(handle_))));
}

FileError File::WaitForWriteback() {
  constexpr unsigned kWriteAndWait =
      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  return AfterSystemCall(
      SystemCall::WaitWriteback, handle_,
      ResultOf(::sync_file_range(static_cast<int>(handle_), 0, 0, kWriteAndWait)));
}

void File::StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept {
  [[maybe_unused]] const int ignored =
      ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(offset),
                        static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  // Nothing is reported; a fake disk may still fail the write-out it starts.
  [[maybe_unused]] const FileError seen = AfterSystemCall(SystemCall::StartWriteback, handle_, {});
}

FileError File::Identity(FileIdentity& identity) const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_), &st) != 0) return FileError::LastSystemError();
  identity = IdentityFromStat(st);
  return {};
}

FileError File::SetModificationTime(std::int64_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(seconds), nanoseconds}};
  return ::futimens(static_cast<int>(handle_), times) == 0 ? FileError()
                                                           : FileError::LastSystemError();
}

FileError File::Close() {
  if (!IsOpen()) return {};
  FileError faulted = AfterSystemCall(SystemCall::Close, handle_, {});
  const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
  // Linux releases the descriptor even when close fails, so it is never retried.
  if (::close(fd) != 0) return FileError::LastSystemError();
  return faulted;
}

FileIdentity IdentityForFaults(NativeHandle handle) {
  struct stat st {};
  return ::fstat(static_cast<int>(handle), &st) == 0 ? IdentityFromStat(st) : FileIdentity{};
}

}  // namespace k38::fileio
