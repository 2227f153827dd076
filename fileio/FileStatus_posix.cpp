#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileStatus.h"
#include "StatIdentity_posix.h"

namespace k38::fileio {

std::optional<FileStatus> StatusOf(const std::filesystem::path& path, FileError& error) {
  error = {};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    error = FileError::LastSystemError();
    return std::nullopt;
  }
  FileStatus status;
  status.identity = IdentityFromStat(st);
  status.regular = S_ISREG(st.st_mode);
  status.writeProtected = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  status.permissions = st.st_mode & 07777;
  status.owner = st.st_uid;
  status.group = st.st_gid;
  return status;
}

FileError CheckWritable(const std::filesystem::path& path) {
  return ::access(path.c_str(), W_OK) == 0 ? FileError() : FileError::LastSystemError();
}

}  // namespace k38::fileio
