#include <windows.h>

#include <algorithm>
#include <utility>

#include "File.h"
#include "HandleIdentity_win32.h"
#include "LongPath_win32.h"
#include "SystemFaults.h"

namespace k38::fileio {

File File::OpenForReading(const std::filesystem::path& path, FileError& error) {
  // Others may go on reading, writing, renaming and removing the file while it is open, as on
  // POSIX. Backup semantics let a folder open, so that it is reported as a folder. Opening a
  // pipe never waits: a busy pipe fails at once.
  File file(FromHandle(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
  if (!file.IsOpen()) {
    error = FileError::LastSystemError();
    return {};
  }
  if (::GetFileType(ToHandle(file.handle_)) != FILE_TYPE_DISK) {
    error = FileError::NotRegularFile(false);
    return {};
  }
  FileIdentity identity;
  DWORD attributes = 0;
  if ((error = IdentityOfHandle(ToHandle(file.handle_), identity, &attributes))) return {};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    error = FileError::NotRegularFile(true);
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
    // The offset travels in the OVERLAPPED record; a synchronous handle's own position moves
    // too, which no reader here relies on.
    OVERLAPPED at{};
    const std::uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(ToHandle(handle_), out + done, want, &got, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      error = FileError::LastSystemError();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

FileError File::WriteAll(const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  std::size_t left = length;
  while (left > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(ToHandle(handle_), p, want, &written, nullptr)) {
      return FileError::LastSystemError();
    }
    if (written == 0) return FileError(std::make_error_code(std::errc::io_error));
    p += written;
    left -= written;
  }
  return AfterSystemCall(SystemCall::Write, handle_, {},
                         std::string_view(static_cast<const char*>(data), length));
}

FileError File::Flush() {
  return AfterSystemCall(
      SystemCall::Flush, handle_,
      ::FlushFileBuffers(ToHandle(handle_)) ? FileError() : FileError::LastSystemError());
}

// The system has no flush of the data alone.
FileError File::FlushData() {
  return AfterSystemCall(
      SystemCall::FlushData, handle_,
      ::FlushFileBuffers(ToHandle(handle_)) ? FileError() : FileError::LastSystemError());
}

// No wait for the write-out alone: FlushFileBuffers does it with the rest.
FileError File::WaitForWriteback() { return {}; }

// The system's lazy writer starts on its own; there is no call to start it for one range.
void File::StartWriteback(std::uint64_t, std::uint64_t) noexcept {}

FileError File::Identity(FileIdentity& identity) const {
  return IdentityOfHandle(ToHandle(handle_), identity);
}

FileError File::SetModificationTime(std::int64_t seconds, long nanoseconds) {
  const std::int64_t ticks = seconds * 10'000'000LL + nanoseconds / 100 + 116'444'736'000'000'000LL;
  FILETIME modified{static_cast<DWORD>(ticks),
                    static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return ::SetFileTime(ToHandle(handle_), nullptr, &now, &modified) ? FileError()
                                                                    : FileError::LastSystemError();
}

FileError File::Close() {
  if (!IsOpen()) return {};
  FileError faulted = AfterSystemCall(SystemCall::Close, handle_, {});
  const HANDLE handle = ToHandle(std::exchange(handle_, kNoHandle));
  if (!::CloseHandle(handle)) return FileError::LastSystemError();
  return faulted;
}

FileIdentity IdentityForFaults(NativeHandle handle) {
  FileIdentity identity;
  if (IdentityOfHandle(ToHandle(handle), identity)) return {};
  return identity;
}

}  // namespace k38::fileio
