#pragma once
// How much more a folder's file system takes, so a writer can refuse a job that cannot fit
// before it writes a byte of it.

#include <cstdint>

#include "FileError.h"
#include "Folder.h"

namespace k38::fileio {

/// The bytes this process may still write to the file system that holds `folder` (what the
/// system keeps back for the superuser, or a quota, is not counted as free).
FileError FreeSpaceOf(const Folder& folder, std::uint64_t& available);

}  // namespace k38::fileio
