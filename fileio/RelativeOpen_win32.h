#pragma once
// Shared by the Windows implementation files: names opened, renamed and removed inside an open
// folder through the folder's handle (the native layer's relative opens), as the POSIX files do
// with openat and renameat. No path is parsed again, so what the name reaches is the folder that
// was opened, whatever has happened to its path since, and no path length applies.
//
// Names are taken literally, as the native layer takes them: Win32 drops trailing dots and
// spaces and turns "CON" into a device, this does neither, so callers hand it names Windows
// programs can use (the unpacker refuses the others). Letter case is ignored, as by Win32.

#include <windows.h>

#include <string_view>

namespace k38::fileio {

/// How a name is opened: the native layer's access, sharing, disposition (FILE_OPEN,
/// FILE_CREATE, FILE_OPEN_IF) and options (FILE_DIRECTORY_FILE, FILE_OPEN_REPARSE_POINT, ...).
/// Every handle is synchronous.
struct OpenHow {
  ACCESS_MASK access;
  ULONG share;
  ULONG disposition;
  ULONG options;
  ULONG attributes = 0;  ///< of a file it creates
};

/// Opens `name` (one path element) in the folder `folder`; an empty `name` opens the folder
/// itself once more. On failure: INVALID_HANDLE_VALUE, and `code` is the Win32 error code.
/// `created` (when given) tells whether the disposition made a new file or folder.
HANDLE OpenInFolder(HANDLE folder, std::wstring_view name, const OpenHow& how, DWORD& code,
                    bool* created = nullptr);

/// Gives `file` (open with DELETE access) the name `name` in the folder `folder`, replacing a
/// file of that name when `replace` (the system refuses to replace one that is open or
/// read-only). Returns the Win32 error code, 0 when done.
DWORD RenameInFolder(HANDLE file, HANDLE folder, std::wstring_view name, bool replace);

/// Removes the file `file` is open for (with DELETE access) as soon as its last handle is closed.
/// Returns the Win32 error code, 0 when done.
DWORD RemoveWhenClosed(HANDLE file);

/// The attributes of an open handle (INVALID_FILE_ATTRIBUTES when they cannot be read).
DWORD AttributesOf(HANDLE handle);
/// Sets them (FILE_ATTRIBUTE_NORMAL for none). Returns the Win32 error code, 0 when done.
DWORD SetAttributesOf(HANDLE handle, DWORD attributes);

/// Owns a handle of these calls: closed with the object.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) noexcept : handle_(handle) {}
  ~ScopedHandle() { Reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  HANDLE Get() const noexcept { return handle_; }
  bool IsOpen() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept {
    if (IsOpen()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

}  // namespace k38::fileio
