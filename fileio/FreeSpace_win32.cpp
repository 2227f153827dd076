#include <windows.h>

#include "FreeSpace.h"

namespace k38::fileio {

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

}  // namespace k38::fileio
