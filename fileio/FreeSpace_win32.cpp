#include <windows.h>
#include <winternl.h>

#include <string>

#include "FreeSpace.h"
#include "HandleIdentity_win32.h"
#include "RelativeOpen_win32.h"

namespace k38::fileio {

namespace {

constexpr std::uint64_t kUsualUnit = 4096;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Asked of the folder's handle, not of its path, which may be too long for the calls that take
// one, or name another folder by now.
NTSTATUS VolumeSizeOf(const Folder& folder, FILE_FS_FULL_SIZE_INFORMATION& size) {
  IO_STATUS_BLOCK io{};
  return ::NtQueryVolumeInformationFile(ToHandle(folder.Native()), &io, &size, sizeof size,
                                        FileFsFullSizeInformation);
}

}  // namespace

FileError FreeSpaceOf(const Folder& folder, std::uint64_t& available) {
  // The caller's share, so quotas are taken into account, unlike the total free bytes.
  FILE_FS_FULL_SIZE_INFORMATION size{};
  const NTSTATUS status = VolumeSizeOf(folder, size);
  if (!NT_SUCCESS(status)) {
    available = 0;
    return ErrorFromSystem(::RtlNtStatusToDosError(status));
  }
  available = static_cast<std::uint64_t>(size.CallerAvailableAllocationUnits.QuadPart) *
              size.SectorsPerAllocationUnit * size.BytesPerSector;
  return {};
}

std::uint64_t AllocationUnitOf(const Folder& folder) {
  FILE_FS_FULL_SIZE_INFORMATION size{};
  if (!NT_SUCCESS(VolumeSizeOf(folder, size))) return kUsualUnit;
  const std::uint64_t unit = std::uint64_t{size.SectorsPerAllocationUnit} * size.BytesPerSector;
  return unit != 0 ? unit : kUsualUnit;
}

bool ReplaceableFile(const Folder& folder, const std::string& name, std::uint64_t& room,
                     FileIdentity& identity) {
  // The reparse point itself, so a link is seen and never followed; through the folder's handle,
  // as every name of the folder is reached.
  DWORD code = 0;
  const ScopedHandle file(
      OpenInFolder(ToHandle(folder.Native()), Wide(name),
                   {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT}, code));
  if (!file.IsOpen()) return false;
  DWORD attributes = 0;
  FILE_STANDARD_INFO standard{};
  const bool replaceable =
      !IdentityOfHandle(file.Get(), identity, &attributes) &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      ::GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard) &&
      standard.NumberOfLinks == 1;
  // The clusters it holds: a small file kept in its folder record holds none.
  if (replaceable) room = static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
  return replaceable;
}

}  // namespace k38::fileio
