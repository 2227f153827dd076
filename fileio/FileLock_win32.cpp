#include <windows.h>

#include <utility>

#include "FileLock.h"
#include "HandleIdentity_win32.h"

// LockFileEx locks belong to the handle, so two objects of one process exclude each other as two
// processes do. Every opener shares deletion, and the holder removes the name with POSIX
// semantics (gone at once, though handles are still open), so a waiter that gets the lock on the
// removed file sees it is no longer named and opens the new one.

namespace k38::fileio {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether `path` still names the open `file`: the holder before us may have removed it, and a
// third writer may have made a new one since.
bool StillNamed(const std::filesystem::path& path, const File& file) {
  const HANDLE named =
      ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  FileIdentity a;
  FileIdentity b;
  const bool same = !IdentityOfHandle(named, a) && !IdentityOfHandle(ToHandle(file.Native()), b) &&
                    a.device == b.device && a.inode == b.inode;
  ::CloseHandle(named);
  return same;
}

std::filesystem::path PathOf(const File& folder, const std::string& name) {
  // The folder handle's own path keeps the lock file in the folder that was opened.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(ToHandle(folder.Native()), path.data(),
                                                     static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length + 1);
  }
  return std::filesystem::path(path) / Wide(name);
}

// Marks the open file for deletion: for a reparse point opened as itself, the link goes and what
// it names stays.
bool DeleteByHandle(HANDLE handle) {
  FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (::SetFileInformationByHandle(handle, FileDispositionInfoEx, &posix, sizeof posix)) {
    return true;
  }
  // Without POSIX semantics the name goes when the last handle is closed.
  FILE_DISPOSITION_INFO classic{TRUE};
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &classic, sizeof classic) !=
         FALSE;
}

// Someone who keeps planting at the name is not waited out.
constexpr int kMostRemovals = 16;

}  // namespace

FileLock FileLock::Acquire(const Folder& folder, const std::string& name, FileError& error,
                           const LockWait& wait) {
  // Copied before the lock file is made: a failure to allocate it afterwards would leave the file.
  std::string held = name;
  // The folder's own handle opened anew, not its path, which may have come to name another.
  File own(FromHandle(::ReOpenFile(ToHandle(folder.Native()), FILE_LIST_DIRECTORY, kShareAll,
                                   FILE_FLAG_BACKUP_SEMANTICS)));
  if (!own.IsOpen()) {
    error = FileError::LastSystemError();
    return {};
  }
  const std::filesystem::path path = PathOf(own, name);
  if (path.empty()) {
    error = FileError::LastSystemError();
    return {};
  }
  LockWaiter waiter(wait);
  int removals = 0;
  for (;;) {
    // The reparse point itself is opened, so a planted link is seen, never followed.
    File file(FromHandle(
        ::CreateFileW(path.c_str(), GENERIC_READ | DELETE, kShareAll, nullptr, OPEN_ALWAYS,
                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (!file.IsOpen()) {
      error = FileError::LastSystemError();
      return {};
    }
    FileIdentity identity;
    DWORD attributes = 0;
    if ((error = IdentityOfHandle(ToHandle(file.Native()), identity, &attributes))) return {};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // Our lock files are plain files: a link there is nobody's lock and would block every
      // writer for good.
      error = FileError(std::make_error_code(std::errc::too_many_symbolic_link_levels));
      if (++removals <= kMostRemovals && DeleteByHandle(ToHandle(file.Native()))) continue;
      return {};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ::GetFileType(ToHandle(file.Native())) != FILE_TYPE_DISK) {
      error = FileError::NotRegularFile((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      return {};
    }
    OVERLAPPED whole{};
    if (!::LockFileEx(ToHandle(file.Native()), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                      0, MAXDWORD, MAXDWORD, &whole)) {
      const DWORD code = ::GetLastError();
      error = FileError::LastSystemError();
      if (code != ERROR_LOCK_VIOLATION) return {};
      // Opened again after the pause: its holder removes the file when it lets go.
      if (!waiter.WaitOnce(std::move(file), error)) return {};
      continue;
    }
    if (StillNamed(path, file)) {
      error = {};
      return FileLock(std::move(own), std::move(file), std::move(held));
    }
  }
}

void FileLock::Release() noexcept {
  if (!file_.IsOpen()) return;
  // Removed while still held, so nobody can lock this file and take it for the current one.
  DeleteByHandle(ToHandle(file_.Native()));
  // Closing the handle releases its lock.
  [[maybe_unused]] const FileError closed = file_.Close();
  [[maybe_unused]] const FileError folderClosed = folder_.Close();
}

}  // namespace k38::fileio
