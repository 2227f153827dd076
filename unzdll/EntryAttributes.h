#pragma once
// The attributes an entry gives its file beyond its contents and its time.

#include "TempFile.h"
#include "ZipDirectory.h"

namespace k38::unz {

/// The MS-DOS attributes of an entry made on MS-DOS, OS/2 or Windows (the low byte of its
/// external attributes): read-only, hidden, system, archive. An entry made on Unix is read-only
/// when its mode lets nobody write, and carries the archive mark of any new file; an entry of
/// another system only that mark.
fileio::DosAttributes EntryAttributes(const ZipEntry& e);

}  // namespace k38::unz
