#include <windows.h>

#include <atomic>
#include <random>
#include <utility>

#include "HandleIdentity_win32.h"
#include "TempFile.h"

// Windows has no unnamed files: the temporary file is always named "<prefix><pid>-<random>" and
// created with CREATE_NEW, which fails on a name in use.
//
// The final name is given with MoveFileExW rather than ReplaceFileW. A move within one folder is a
// single rename, which on NTFS replaces the old file in one step; ReplaceFileW is several steps
// (it can fail half-way, leaving the old file under a backup name or under no name), fails when
// there is no old file, and would carry over the old file's ACL, which the writer does not need:
// the attributes it keeps are copied by TakeAttributesOf, and the ACL is the folder's, as for
// any new file. MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk, which
// stands in for flushing the folder.

namespace k38::fileio {

namespace {

std::atomic<bool> forceNamed{false};

std::string RandomPart() {
  static constexpr char kDigits[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kDigits - 2);
  std::string part(6, '\0');
  for (char& c : part) c = kDigits[pick(generator)];
  return part;
}

std::filesystem::path InFolder(const Folder* folder, const std::string& name) {
  return folder->Path() / Wide(name);
}

}  // namespace

void TempFile::ForceNamedForTesting(bool force) noexcept { forceNamed = force; }

TempFile::~TempFile() {
  file_.Close();
  if (!done_ && !name_.empty()) ::DeleteFileW(InFolder(folder_, name_).c_str());
}

TempFile TempFile::Create(const Folder& folder, std::string_view prefix, FileError& error) {
  TempFile temp;
  temp.folder_ = &folder;
  temp.prefix_ = std::string(prefix) + std::to_string(::GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp.prefix_ + RandomPart();
    const HANDLE handle =
        ::CreateFileW(InFolder(&folder, name).c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      temp.file_ = File(FromHandle(handle));
      temp.name_ = std::move(name);  // allocates nothing: the file exists now, and must be found
      error = {};
      return temp;
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = ErrorFromSystem(code);
      return {};
    }
  }
  error = FileError(std::make_error_code(std::errc::file_exists));
  return {};
}

FileError TempFile::TakeAttributesOf(const FileStatus& like) {
  FILE_BASIC_INFO basic{};
  // Zero times leave those times as they are; NORMAL stands for "no attribute" where none is set.
  basic.FileAttributes = like.permissions != 0 ? like.permissions : FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(ToHandle(file_.Native()), FileBasicInfo, &basic,
                                    sizeof basic)) {
    return FileError::LastSystemError();
  }
  return {};
}

// The file has its hidden name from the start.
FileError TempFile::CloseHidden() { return file_.Close(); }

FileError TempFile::ReplaceAs(const std::string& name) {
  if (FileError closed = file_.Close()) return closed;
  if (!::MoveFileExW(InFolder(folder_, name_).c_str(), InFolder(folder_, name).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FileError::LastSystemError();
  }
  done_ = true;
  return {};
}

FileError TempFile::LinkAs(const std::string& name, bool& existed) {
  existed = false;
  if (FileError closed = file_.Close()) return closed;
  // Without MOVEFILE_REPLACE_EXISTING the move fails on a name in use and leaves that entry alone.
  if (::MoveFileExW(InFolder(folder_, name_).c_str(), InFolder(folder_, name).c_str(),
                    MOVEFILE_WRITE_THROUGH)) {
    done_ = true;
    return {};
  }
  const DWORD code = ::GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    existed = true;
    return {};
  }
  return ErrorFromSystem(code);
}

}  // namespace k38::fileio
