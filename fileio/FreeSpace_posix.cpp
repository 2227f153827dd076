#include <sys/statvfs.h>

#include "FreeSpace.h"

namespace k38::fileio {

FileError FreeSpaceOf(const Folder& folder, std::uint64_t& available) {
  struct statvfs fs {};
  if (::fstatvfs(static_cast<int>(folder.Native()), &fs) != 0) {
    available = 0;
    return FileError::LastSystemError();
  }
  available = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  return {};
}

}  // namespace k38::fileio
