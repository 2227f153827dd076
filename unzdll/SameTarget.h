#pragma once
// Which entries of a run touch the same name on disk, and so must be unpacked one after another
// in archive order: the later of two same-named entries replaces the earlier (or, without
// overwriting, finds it there), and a file named like another entry's folder makes that entry
// fail or succeed depending on which comes first.

#include <cstddef>
#include <vector>

#include "TargetName.h"

namespace k38::unz {

/// For each target, the number of its group: targets that share a file name, or whose file is
/// another's folder, share a group. Names are compared as a case-insensitive file system with
/// trailing dots and spaces dropped would (on Windows "A.TXT." is "a.txt"), so the grouping holds
/// on every platform; in a run with a name outside ASCII only the names' ASCII characters that
/// are not letters are compared, which groups more than needed but never less. Refused targets
/// share with nothing. Groups are numbered 0, 1, ... in the order of their first member.
std::vector<std::size_t> SameTargetGroups(const std::vector<TargetName>& targets);

}  // namespace k38::unz
