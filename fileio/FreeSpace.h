#pragma once
// How much more a folder's file system takes, so a writer can refuse a job that cannot fit
// before it writes a byte of it; and what files there take now, which replacing them gives back.

#include <cstdint>
#include <string>

#include "File.h"
#include "FileError.h"
#include "Folder.h"

namespace k38::fileio {

/// The bytes this process may still write to the file system that holds `folder` (what the
/// system keeps back for the superuser, or a quota, is not counted as free).
FileError FreeSpaceOf(const Folder& folder, std::uint64_t& available);

/// The unit the file system that holds `folder` gives files their room in (a block, a cluster):
/// every file's data takes whole units. 4096 when the system does not tell.
std::uint64_t AllocationUnitOf(const Folder& folder);

/// A regular file `name` in `folder` (a link is not followed) whose room a replacement gives
/// back: `room` is what its data takes on the disk now, `identity` tells it from another name of
/// the same file. False for anything else, and for a file with other names (hard links), whose
/// data stays.
bool ReplaceableFile(const Folder& folder, const std::string& name, std::uint64_t& room,
                     FileIdentity& identity);

}  // namespace k38::fileio
