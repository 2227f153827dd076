#pragma once
// Many new files made to survive a power cut together, before any of them gets its name: one
// flush for the whole batch where the system has one, which costs one write-out and one journal
// commit instead of one of each per file.
//
// For each file, once complete: PrepareForBatchFlush (then it may be closed under a name of
// ours). Then FlushBatch with the batch's folders, and only then name the files.

#include <vector>

#include "File.h"
#include "FileError.h"
#include "Folder.h"

namespace k38::fileio {

/// Readies a complete file of the batch: nothing where the batch flush writes the files out
/// together, a flush of its own where the system has no batch flush for an ordinary user.
FileError PrepareForBatchFlush(File& file);

/// Waits until everything written to the file systems that hold `folders` is on the disk, one
/// flush for each file system however many of the folders it holds, and reports a write error of
/// a file there since the first of its folders was opened (put the longest open first).
FileError FlushBatch(const std::vector<const Folder*>& folders);

/// For tests: every FlushBatch fails with an input/output error, as on a failing disk.
void FailBatchFlushesForTesting(bool fail) noexcept;
/// Whether FailBatchFlushesForTesting is on (for the platform files).
bool BatchFlushesFailForTesting() noexcept;

}  // namespace k38::fileio
