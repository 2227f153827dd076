#include <windows.h>
#include <winternl.h>

#include "FreeSpace.h"
#include "HandleIdentity_win32.h"

namespace k38::fileio {

FileError FreeSpaceOf(const Folder& folder, std::uint64_t& available) {
  // Asked of the folder's handle, not of its path; the caller's share, so quotas are taken into
  // account, unlike the total free bytes.
  FILE_FS_FULL_SIZE_INFORMATION size{};
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = ::NtQueryVolumeInformationFile(ToHandle(folder.Native()), &io, &size,
                                                         sizeof size, FileFsFullSizeInformation);
  if (!NT_SUCCESS(status)) {
    available = 0;
    return ErrorFromSystem(::RtlNtStatusToDosError(status));
  }
  available = static_cast<std::uint64_t>(size.CallerAvailableAllocationUnits.QuadPart) *
              size.SectorsPerAllocationUnit * size.BytesPerSector;
  return {};
}

}  // namespace k38::fileio
