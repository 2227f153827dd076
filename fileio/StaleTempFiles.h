#pragma once
// Temporary files left behind by a process that died before it could remove them (a kill, a
// power cut). Only files named as TempFile names them ("<prefix><process id>-<anything>") are
// looked at, so nobody else's files are ever touched.

#include <string_view>

#include "Folder.h"

namespace k38::fileio {

/// Removes the regular files in `folder` named "<prefix><id>-..." whose process `id` no longer
/// runs. Files of this process and of running ones stay, and so does anything that is not a
/// regular file. Returns how many were removed; a file that cannot be removed is left.
int RemoveStaleTempFiles(const Folder& folder, std::string_view prefix);

}  // namespace k38::fileio
