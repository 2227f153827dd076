#include <windows.h>

#include <memory>
#include <string_view>
#include <utility>

#include "Folder.h"
#include "HandleIdentity_win32.h"

// Windows has no calls relative to an open folder, so names are joined to the folder's path; the
// handle, held without FILE_SHARE_DELETE, keeps that path naming the folder that was opened: it
// cannot be renamed or removed while it is open.

namespace k38::fileio {

namespace {

constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE OpenFolderHandle(const std::filesystem::path& path, DWORD flags) {
  return ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAllButDelete,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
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
  const HANDLE handle = OpenFolderHandle(path, 0);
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
  created = false;
  const std::filesystem::path child = path_ / Wide(name);
  if (::CreateDirectoryW(child.c_str(), nullptr)) {
    created = true;
  } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
    error = FileError::LastSystemError();
    return {};
  }
  // The reparse point itself is opened, so a link or junction in the way is seen, not followed.
  const HANDLE handle = OpenFolderHandle(child, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    error = FileError::LastSystemError();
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
  // The attributes of a link are its own, so a broken link is found too.
  return ::GetFileAttributesW((path_ / Wide(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

FileError Folder::Names(std::vector<std::string>& names) const {
  names.clear();
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW((path_ / L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return FileError::LastSystemError();
  const std::unique_ptr<void, BOOL (*)(HANDLE)> closing(search, &::FindClose);
  do {
    const std::wstring_view name(found.cFileName);
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (::FindNextFileW(search, &found));
  const DWORD code = ::GetLastError();
  return code == ERROR_NO_MORE_FILES ? FileError() : ErrorFromSystem(code);
}

std::optional<FileIdentity> Folder::IdentityOf(const std::string& name) const {
  // No access but to the attributes, sharing everything: looking must not get in anyone's way.
  const HANDLE handle =
      ::CreateFileW((path_ / Wide(name)).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  FileIdentity identity;
  const FileError error = IdentityOfHandle(handle, identity);
  ::CloseHandle(handle);
  if (error) return std::nullopt;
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
// with MOVEFILE_WRITE_THROUGH.
FileError Folder::Flush() const { return {}; }

}  // namespace k38::fileio
