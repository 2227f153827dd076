#pragma once
// What a path names, before a writer decides to replace it: whether it is a regular file, whether
// it is protected against writing, and what the replacement must keep of it.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "File.h"
#include "FileError.h"

namespace k38::fileio {

/// A file as a writer sees it.
struct FileStatus {
  FileIdentity identity;
  bool regular = false;
  /// No write permission for anyone: the read-only attribute, refused even for the superuser.
  bool writeProtected = false;
  /// Kept by a replacement: permission bits, owner and group where the system has them.
  std::uint32_t permissions = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

/// The status of `path`, links followed. Nothing, with no error, when the path does not exist
/// (nor a folder on its way).
std::optional<FileStatus> StatusOf(const std::filesystem::path& path, FileError& error);

/// Whether this process may write `path` (an existing file); the error says why not.
FileError CheckWritable(const std::filesystem::path& path);

}  // namespace k38::fileio
