#pragma once
// Entries that landed on one file. The later of two same-named entries replaces the earlier, so
// the earlier leaves no file of its own: the run's count of files must not count it, and the
// publisher should hear of it, since such names are a mistake in the archive. Which names are one
// file is the file system's matter (case on Windows, case-folding folders on Linux), so it is
// asked: two names that now give the same file are one.

#include <cstddef>
#include <vector>

#include "DestinationFolders.h"
#include "TargetName.h"

namespace k38::unz {

/// Entry `earlier`'s file is now that of `later`, a later entry of the run.
struct ReplacedEntry {
  std::size_t earlier = 0;
  std::size_t later = 0;
};

/// Among the entries unpacked (`unpacked[i]` for `targets[i]`, in archive order), those whose
/// file a later one replaced, each with the next later entry on the same file, in archive order.
/// Only entries whose names may meet on disk (SameTargetGroups) are looked at there.
std::vector<ReplacedEntry> FindReplacedEntries(const std::vector<TargetName>& targets,
                                               const std::vector<bool>& unpacked,
                                               DestinationFolders& folders);

}  // namespace k38::unz
