#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "FreeSpace.h"
#include "StatIdentity_posix.h"

namespace k38::fileio {

namespace {

constexpr std::uint64_t kUsualUnit = 4096;

}  // namespace

FileError FreeSpaceOf(const Folder& folder, std::uint64_t& available) {
  struct statvfs fs {};
  if (::fstatvfs(static_cast<int>(folder.Native()), &fs) != 0) {
    available = 0;
    return FileError::LastSystemError();
  }
  available = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  return {};
}

std::uint64_t AllocationUnitOf(const Folder& folder) {
  struct statvfs fs {};
  if (::fstatvfs(static_cast<int>(folder.Native()), &fs) != 0) return kUsualUnit;
  // f_frsize is what f_bavail counts in; some systems leave it 0 and mean f_bsize.
  const std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  return unit != 0 ? unit : kUsualUnit;
}

bool ReplaceableFile(const Folder& folder, const std::string& name, std::uint64_t& room,
                     FileIdentity& identity) {
  struct stat st {};
  if (::fstatat(static_cast<int>(folder.Native()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    return false;
  }
  // What is allocated, in 512-byte units whatever the file system's block: a sparse file less.
  room = static_cast<std::uint64_t>(st.st_blocks) * 512;
  identity = IdentityFromStat(st);
  return true;
}

}  // namespace k38::fileio
