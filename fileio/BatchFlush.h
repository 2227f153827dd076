#pragma once
// Many new files made to survive a power cut together, before any of them gets its name: one
// flush for the whole batch where the system has one, which costs one write-out and one journal
// commit instead of one of each per file.
//
// For each file, once complete: PrepareForBatchFlush, then close it (under a name of ours). Then
// FlushBatch once for every file system the batch's folders are on, and only then name them.

#include "File.h"
#include "FileError.h"
#include "Folder.h"

namespace k38::fileio {

/// Readies a complete file of the batch: nothing where the batch flush writes the files out
/// together, a flush of its own where the system has no batch flush for an ordinary user.
FileError PrepareForBatchFlush(File& file);

/// Waits until everything written to the file system that holds `folder` is on the disk, and
/// reports a write error of a file there since the folder was opened.
FileError FlushBatch(const Folder& folder);

/// For tests: every FlushBatch fails with an input/output error, as on a failing disk.
void FailBatchFlushesForTesting(bool fail) noexcept;
/// Whether FailBatchFlushesForTesting is on (for the platform files).
bool BatchFlushesFailForTesting() noexcept;

}  // namespace k38::fileio
