#include <windows.h>

#include "FileStatus.h"
#include "HandleIdentity_win32.h"
#include "LongPath_win32.h"

namespace k38::fileio {

namespace {

// No access asked: attributes and identity need none, and a file that others hold open without
// sharing still answers.
HANDLE OpenForStatus(const std::filesystem::path& path) {
  return ::CreateFileW(SystemPath(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::filesystem::path& path, FileError& error) {
  error = {};
  const HANDLE handle = OpenForStatus(path);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
    error = ErrorFromSystem(code);
    return std::nullopt;
  }
  FileStatus status;
  DWORD attributes = 0;
  error = IdentityOfHandle(handle, status.identity, &attributes);
  const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
  ::CloseHandle(handle);
  if (error) return std::nullopt;
  status.regular = disk && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // The read-only attribute refuses every writer, the administrator too.
  status.writeProtected = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // What a replacement keeps: the attributes a user sets (the ACL is the folder's, inherited).
  status.permissions =
      attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  return status;
}

FileError CheckWritable(const std::filesystem::path& path) {
  // Some systems (wine as root among them) open a read-only file for writing without complaint,
  // so the attribute is looked at first.
  const std::wstring systemPath = SystemPath(path);
  const DWORD attributes = ::GetFileAttributesW(systemPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileError::LastSystemError();
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    return FileError(std::make_error_code(std::errc::permission_denied));
  }
  const HANDLE handle = ::CreateFileW(systemPath.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileError::LastSystemError();
  ::CloseHandle(handle);
  return {};
}

}  // namespace k38::fileio
