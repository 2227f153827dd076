#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "HandleIdentity_win32.h"
#include "InUseRetry.h"
#include "RelativeOpen_win32.h"
#include "SystemFaults.h"
#include "TempFile.h"

// Windows has no unnamed files: the temporary file is always named "<prefix><pid>-<random>",
// created only where that name is new, in the folder through its handle.
//
// The final name is given by a rename through the folder's handle, as MoveFileExW does it (one
// step that on NTFS replaces the old file), not by ReplaceFileW, which is several steps (it can
// fail half-way, leaving the old file under a backup name or under no name), fails when there is
// no old file, and would carry over the old file's ACL, which the writer does not need: the
// attributes it keeps are copied by TakeAttributesOf, and the ACL is the folder's, as for any new
// file. The rename goes through a write-through handle, as MoveFileExW's MOVEFILE_WRITE_THROUGH,
// and returns once it is on the disk, which stands in for flushing the folder.
//
// The classic rename refuses to replace a file that is open or read-only with the same code,
// "access denied"; which of the two it was is asked of the file afterwards, so that a file in use
// is waited for and each is named for what it is.

namespace k38::fileio {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::atomic<bool> forceNamed{false};

HANDLE FolderHandle(const Folder* folder) { return ToHandle(folder->Native()); }

DWORD WindowsAttributes(const DosAttributes& a) {
  return (a.readOnly ? FILE_ATTRIBUTE_READONLY : 0) | (a.hidden ? FILE_ATTRIBUTE_HIDDEN : 0) |
         (a.system ? FILE_ATTRIBUTE_SYSTEM : 0) | (a.archive ? FILE_ATTRIBUTE_ARCHIVE : 0);
}

// Why the rename refused to replace `name` with "access denied": the read-only attribute, or
// another program that has the file open (an exclusive open meets its handle), or neither.
FileError WhyNotReplaced(HANDLE folder, const std::wstring& name) {
  DWORD code = 0;
  {
    const ScopedHandle looked(OpenInFolder(
        folder, name, {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT}, code));
    if (looked.IsOpen() && AttributesOf(looked.Get()) != INVALID_FILE_ATTRIBUTES &&
        (AttributesOf(looked.Get()) & FILE_ATTRIBUTE_READONLY)) {
      return FileError::ReadOnly();
    }
  }
  const ScopedHandle alone(
      OpenInFolder(folder, name, {DELETE, 0, FILE_OPEN, FILE_OPEN_REPARSE_POINT}, code));
  return ErrorFromSystem(!alone.IsOpen() && code == ERROR_SHARING_VIOLATION ? code
                                                                            : ERROR_ACCESS_DENIED);
}

// The read-only attribute of the file to be replaced, taken away just before the rename and given
// back unless the rename succeeded. Its handle is closed at once: the rename would refuse to
// replace an open file.
class ReadOnlyCleared {
 public:
  ReadOnlyCleared(HANDLE folder, std::wstring name) : folder_(folder), name_(std::move(name)) {
    DWORD code = 0;
    const ScopedHandle target(
        OpenInFolder(folder_, name_,
                     {FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN,
                      FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT},
                     code));
    if (!target.IsOpen()) return;
    const DWORD attributes = AttributesOf(target.Get());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0)
      return;
    if (SetAttributesOf(target.Get(), attributes & ~FILE_ATTRIBUTE_READONLY) == ERROR_SUCCESS) {
      before_ = attributes;
    }
  }
  ReadOnlyCleared(const ReadOnlyCleared&) = delete;
  ReadOnlyCleared& operator=(const ReadOnlyCleared&) = delete;
  ~ReadOnlyCleared() {
    if (before_ == 0) return;
    DWORD code = 0;
    const ScopedHandle target(
        OpenInFolder(folder_, name_,
                     {FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT}, code));
    if (target.IsOpen()) SetAttributesOf(target.Get(), before_);
  }
  /// The old file is gone: nothing to give back.
  void Replaced() noexcept { before_ = 0; }

 private:
  HANDLE folder_;
  std::wstring name_;
  DWORD before_ = 0;
};

}  // namespace

void TempFile::ForceNamedForTesting(bool force) noexcept { forceNamed = force; }

TempFile::~TempFile() {
  if (!done_ && !name_.empty()) {
    if (file_.IsOpen()) {
      RemoveWhenClosed(ToHandle(file_.Native()));
    } else {
      [[maybe_unused]] const FileError ignored = folder_->RemoveFile(name_);
    }
  }
  file_.Close();
}

TempFile TempFile::Create(const Folder& folder, std::string_view prefix, FileError& error) {
  TempFile temp;
  temp.folder_ = &folder;
  temp.prefix_ = std::string(prefix) + std::to_string(::GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name is made before the file: a failure to allocate it afterwards would leave the file.
    std::string name = temp.prefix_ + RandomNamePart();
    DWORD code = 0;
    const HANDLE handle =
        OpenInFolder(FolderHandle(&folder), Wide(name),
                     {GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, FILE_CREATE,
                      FILE_NON_DIRECTORY_FILE, FILE_ATTRIBUTE_NORMAL},
                     code);
    if (handle != INVALID_HANDLE_VALUE) {
      temp.file_ = File(FromHandle(handle));
      temp.name_ = std::move(name);  // allocates nothing: the file exists now, and must be found
      if ((error = AfterSystemCall(SystemCall::Create, FromHandle(handle), {}))) return {};
      return temp;
    }
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = ErrorFromSystem(code);
      return {};
    }
  }
  error = FileError(std::make_error_code(std::errc::file_exists));
  return {};
}

FileError TempFile::TakeAttributesOf(const FileStatus& like) {
  const DWORD code = SetAttributesOf(ToHandle(file_.Native()), like.permissions);
  return code == ERROR_SUCCESS ? FileError() : ErrorFromSystem(code);
}

namespace {

// Our own file once more, to give it its name: write-through, so the rename is on the disk when
// it returns (Windows cannot flush a folder).
HANDLE OpenForRename(HANDLE folder, const std::string& name, DWORD& code) {
  return OpenInFolder(folder, Wide(name),
                      {DELETE | FILE_WRITE_ATTRIBUTES, kShareAll, FILE_OPEN,
                       FILE_NON_DIRECTORY_FILE | FILE_WRITE_THROUGH},
                      code);
}

}  // namespace

// The file has its hidden name from the start.
FileError TempFile::CloseHidden() { return file_.Close(); }

FileError TempFile::ReplaceAs(const std::string& name, bool evenReadOnly) {
  if (FileError closed = file_.Close()) return closed;
  const HANDLE folder = FolderHandle(folder_);
  const std::wstring target = Wide(name);
  FileError error = RetryWhileInUse([&]() -> FileError {
    DWORD code = 0;
    const ScopedHandle own(OpenForRename(folder, name_, code));
    if (!own.IsOpen()) return ErrorFromSystem(code);
    std::optional<ReadOnlyCleared> cleared;
    if (evenReadOnly) cleared.emplace(folder, target);
    code = RenameInFolder(own.Get(), folder, target, true);
    if (code == ERROR_ACCESS_DENIED) return WhyNotReplaced(folder, target);
    if (code != ERROR_SUCCESS) return ErrorFromSystem(code);
    if (cleared) cleared->Replaced();
    // Best effort, as a file's time: the file is complete and named either way.
    if (attributes_) SetAttributesOf(own.Get(), WindowsAttributes(*attributes_));
    return {};
  });
  if (!error) done_ = true;
  return error;
}

FileError TempFile::LinkAs(const std::string& name, bool& existed) {
  existed = false;
  if (FileError closed = file_.Close()) return closed;
  const HANDLE folder = FolderHandle(folder_);
  FileError error = RetryWhileInUse([&]() -> FileError {
    DWORD code = 0;
    const ScopedHandle own(OpenForRename(folder, name_, code));
    if (!own.IsOpen()) return ErrorFromSystem(code);
    // Without replacing, the rename fails on a name in use and leaves that entry alone.
    code = RenameInFolder(own.Get(), folder, Wide(name), false);
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
      existed = true;
      return {};
    }
    if (code != ERROR_SUCCESS) return ErrorFromSystem(code);
    done_ = true;
    if (attributes_) SetAttributesOf(own.Get(), WindowsAttributes(*attributes_));
    return {};
  });
  return error;
}

}  // namespace k38::fileio
