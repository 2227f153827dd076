#include <windows.h>

#include "HandleIdentity_win32.h"
#include "LongPath_win32.h"
#include "PathKind.h"

namespace k38::fileio {

namespace {

bool IsAbsent(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
         code == ERROR_INVALID_NAME || code == ERROR_INVALID_DRIVE || code == ERROR_BAD_NETPATH ||
         code == ERROR_BAD_NET_NAME;
}

}  // namespace

PathKind KindOf(const std::filesystem::path& path) {
  // No access asked: what it is needs none, and a file that others hold without sharing answers.
  const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return IsAbsent(::GetLastError()) ? PathKind::Missing : PathKind::Unknown;
  }
  FileIdentity identity;
  DWORD attributes = 0;
  const bool known = !IdentityOfHandle(handle, identity, &attributes);
  const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
  ::CloseHandle(handle);
  if (!disk) return PathKind::Other;
  if (!known) return PathKind::Unknown;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

bool NameTaken(const std::filesystem::path& path) {
  // The attributes of a link are its own.
  return ::GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
         !IsAbsent(::GetLastError());
}

bool CreateFolder(const std::filesystem::path& path) {
  return ::CreateDirectoryW(SystemPath(path).c_str(), nullptr) != 0;
}

}  // namespace k38::fileio
