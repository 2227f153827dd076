#include <windows.h>

#include <string>

#include "FreeSpace.h"
#include "HandleIdentity_win32.h"

namespace k38::fileio {

namespace {

constexpr std::uint64_t kUsualUnit = 4096;

}  // namespace

FileError FreeSpaceOf(const Folder& folder, std::uint64_t& available) {
  // The caller's share: quotas are taken into account, unlike the total free bytes.
  ULARGE_INTEGER forCaller{};
  if (!::GetDiskFreeSpaceExW(folder.Path().c_str(), &forCaller, nullptr, nullptr)) {
    available = 0;
    return FileError::LastSystemError();
  }
  available = forCaller.QuadPart;
  return {};
}

std::uint64_t AllocationUnitOf(const Folder& folder) {
  // The cluster size is told for a volume's root only.
  std::wstring root(MAX_PATH + 1, L'\0');
  if (!::GetVolumePathNameW(folder.Path().c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    return kUsualUnit;
  }
  DWORD sectorsPerCluster = 0;
  DWORD bytesPerSector = 0;
  DWORD freeClusters = 0;
  DWORD clusters = 0;
  if (!::GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &clusters)) {
    return kUsualUnit;
  }
  const std::uint64_t unit = std::uint64_t{sectorsPerCluster} * bytesPerSector;
  return unit != 0 ? unit : kUsualUnit;
}

bool ReplaceableFile(const Folder& folder, const std::string& name, std::uint64_t& room,
                     FileIdentity& identity) {
  // The reparse point itself, so a link is seen and never followed.
  const HANDLE file =
      ::CreateFileW((folder.Path() / Wide(name)).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD attributes = 0;
  FILE_STANDARD_INFO standard{};
  const bool replaceable =
      !IdentityOfHandle(file, identity, &attributes) &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      ::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) &&
      standard.NumberOfLinks == 1;
  ::CloseHandle(file);
  // The clusters it holds: a small file kept in its folder record holds none.
  if (replaceable) room = static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
  return replaceable;
}

}  // namespace k38::fileio
