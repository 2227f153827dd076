#pragma once
// What a path names, for the checks that only look (is the data folder there, is the archive a
// file) and for making one folder, so that these go through the file layer like every other call:
// on Windows a path that has grown long goes in the form Win32 takes.

#include <filesystem>

namespace k38::fileio {

enum class PathKind {
  Missing,  ///< nothing has that name, or a folder on the way is missing
  File,     ///< a regular file
  Folder,
  Other,    ///< a pipe, a device or a socket
  Unknown,  ///< it cannot be looked at (no permission, say)
};

/// What `path` names, links followed.
PathKind KindOf(const std::filesystem::path& path);

/// Whether anything has the name `path` ends in: a file, a folder, a link (a broken one too, links
/// are not followed), or something that cannot be looked at. False only when nothing has it.
bool NameTaken(const std::filesystem::path& path);

/// Creates the folder `path` (its parent must exist). False when it cannot be made, for instance
/// because something has that name already.
bool CreateFolder(const std::filesystem::path& path);

}  // namespace k38::fileio
