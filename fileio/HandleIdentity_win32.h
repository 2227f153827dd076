#pragma once
// Shared by the Windows implementation files: what an open handle names, as the layer's identity.

#include <windows.h>

#include <cstdint>

#include "File.h"
#include "FileError.h"
#include "Win32Text_win32.h"

namespace k38::fileio {

// FILETIME counts 100 ns steps from 1601; the identity counts nanoseconds from 1970.
inline std::int64_t UnixNanoseconds(std::int64_t fileTime) {
  constexpr std::int64_t kEpochDifference = 116'444'736'000'000'000LL;
  return (fileTime - kEpochDifference) * 100;
}

inline std::int64_t FileTimeValue(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

/// The volume and file index stand for device and inode; the change time is the system's own
/// (FILE_BASIC_INFO), the creation time where the file system keeps none.
inline FileError IdentityOfHandle(HANDLE handle, FileIdentity& identity,
                                  DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return FileError::LastSystemError();
  identity.device = info.dwVolumeSerialNumber;
  identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  identity.modifiedNs = UnixNanoseconds(FileTimeValue(info.ftLastWriteTime));
  FILE_BASIC_INFO basic{};
  identity.changedNs =
      ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
              basic.ChangeTime.QuadPart != 0
          ? UnixNanoseconds(basic.ChangeTime.QuadPart)
          : UnixNanoseconds(FileTimeValue(info.ftCreationTime));
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return {};
}

inline HANDLE ToHandle(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }
inline NativeHandle FromHandle(HANDLE handle) { return reinterpret_cast<NativeHandle>(handle); }

}  // namespace k38::fileio
