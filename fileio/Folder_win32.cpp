#include <windows.h>
#include <winternl.h>

#include <memory>
#include <string_view>
#include <utility>

#include "Folder.h"
#include "HandleIdentity_win32.h"
#include "LongPath_win32.h"
#include "RelativeOpen_win32.h"

// The folder's handle does not share deletion, so the folder cannot be renamed or removed while
// it is open; every name inside it is opened through that handle (see Folder.h).

namespace k38::fileio {

namespace {

constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE;

HANDLE Handle(NativeHandle handle) { return ToHandle(handle); }

// What a name the folder was asked about looks like when nothing has it.
bool IsAbsent(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
}

}  // namespace

Folder::~Folder() {
  if (IsOpen()) ::CloseHandle(ToHandle(handle_));
}

Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::CloseHandle(ToHandle(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
  }
  return *this;
}

Folder Folder::Open(const std::filesystem::path& path, FileError& error) {
  const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), kFolderAccess, kShareAllButDelete,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = FileError::LastSystemError();
    return {};
  }
  Folder folder(FromHandle(handle), path);
  FileIdentity identity;
  DWORD attributes = 0;
  if ((error = IdentityOfHandle(handle, identity, &attributes))) return {};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = FileError(std::make_error_code(std::errc::not_a_directory));
    return {};
  }
  return folder;
}

Folder Folder::OpenChild(const std::string& name, bool& created, FileError& error) const {
  // Made or opened in one step; the reparse point itself is opened, so a link or junction in the
  // way is seen, not followed.
  DWORD code = 0;
  const HANDLE handle = OpenInFolder(Handle(handle_), Wide(name),
                                     {kFolderAccess, kShareAllButDelete, FILE_OPEN_IF,
                                      FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT},
                                     code, &created);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrorFromSystem(code);
    return {};
  }
  Folder folder(FromHandle(handle), path_ / Wide(name));
  FileIdentity identity;
  DWORD attributes = 0;
  if ((error = IdentityOfHandle(handle, identity, &attributes))) return {};
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    error = FileError(std::make_error_code(std::errc::too_many_symbolic_link_levels));
    return {};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = FileError(std::make_error_code(std::errc::not_a_directory));
    return {};
  }
  return folder;
}

bool Folder::Has(const std::string& name) const {
  // The attributes of a link are its own, so a broken link is found too; a name that cannot be
  // opened (a file being removed, say) is there all the same.
  DWORD code = 0;
  ScopedHandle found(
      OpenInFolder(Handle(handle_), Wide(name),
                   {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT}, code));
  return found.IsOpen() || !IsAbsent(code);
}

std::vector<std::string> Folder::Names(FileError& error) const {
  // A handle of its own: the listing keeps its place in the handle it reads.
  DWORD code = 0;
  const ScopedHandle listing(OpenInFolder(
      Handle(handle_), {}, {FILE_LIST_DIRECTORY, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE}, code));
  if (!listing.IsOpen()) {
    error = ErrorFromSystem(code);
    return {};
  }
  std::vector<std::string> names;
  std::vector<LONGLONG> block(8 * 1024);  // aligned as the records need
  const auto blockBytes = static_cast<DWORD>(block.size() * sizeof(LONGLONG));
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;;
       kind = FileFullDirectoryInfo) {
    if (!::GetFileInformationByHandleEx(listing.Get(), kind, block.data(), blockBytes)) {
      const DWORD last = ::GetLastError();
      error = last == ERROR_NO_MORE_FILES ? FileError() : ErrorFromSystem(last);
      return names;
    }
    for (const auto* at = reinterpret_cast<const unsigned char*>(block.data());;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") names.push_back(Utf8(name));
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

FileError Folder::RemoveFile(const std::string& name) const {
  DWORD code = 0;
  const ScopedHandle file(OpenInFolder(Handle(handle_), Wide(name),
                                       {DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                                        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT},
                                       code));
  if (!file.IsOpen()) return ErrorFromSystem(code);
  const DWORD attributes = AttributesOf(file.Get());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileError::LastSystemError();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileError::NotRegularFile(false);
  if ((code = RemoveWhenClosed(file.Get())) != ERROR_SUCCESS) return ErrorFromSystem(code);
  return {};
}

std::optional<FileIdentity> Folder::IdentityOf(const std::string& name) const {
  // No access but to the attributes, sharing everything: looking must not get in anyone's way.
  DWORD code = 0;
  const ScopedHandle handle(
      OpenInFolder(Handle(handle_), Wide(name),
                   {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT}, code));
  if (!handle.IsOpen()) return std::nullopt;
  FileIdentity identity;
  if (IdentityOfHandle(handle.Get(), identity)) return std::nullopt;
  return identity;
}

std::size_t Folder::NameMax() const {
  DWORD longest = 0;
  if (::GetVolumeInformationByHandleW(ToHandle(handle_), nullptr, 0, nullptr, &longest, nullptr,
                                      nullptr, 0) &&
      longest > 0) {
    return longest;
  }
  return 255;
}

// Windows cannot flush a folder; its entries reach the disk with the renames, which are made
// through write-through handles.
FileError Folder::Flush() const { return {}; }

}  // namespace k38::fileio
