#include <sys/stat.h>

#include <cerrno>

#include "PathKind.h"

namespace k38::fileio {

namespace {

bool IsAbsent(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

PathKind KindOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return IsAbsent(errno) ? PathKind::Missing : PathKind::Unknown;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

bool NameTaken(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || !IsAbsent(errno);
}

bool CreateFolder(const std::filesystem::path& path) { return ::mkdir(path.c_str(), 0777) == 0; }

}  // namespace k38::fileio
