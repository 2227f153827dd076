#include "SpaceNeed.h"

#include <algorithm>

#include "FreeSpace.h"

namespace k38::fileio {

std::uint64_t RoomForFile(std::uint64_t size, std::uint64_t unit) {
  const std::uint64_t units = size / unit + (size % unit != 0 ? 1 : 0);
  return units * unit + kFileRecordAllowance;
}

SpaceEstimate::SpaceEstimate(const Folder& destination)
    : destination_(destination), unit_(AllocationUnitOf(destination)) {}

void SpaceEstimate::Add(const std::string& name, std::uint64_t size, bool replaces) {
  const std::uint64_t room = RoomForFile(size, unit_);
  allAtOnce_ += room;
  largest_ = std::max(largest_, room);
  if (replaces) {
    replacing_.push_back({name, room});
  } else {
    growth_ += room;
  }
}

// The look-ups wait until a run does not fit all at once: thousands of them on a slow disk
// would hold up every run, and most runs go into a folder with room to spare.
SpaceNeed SpaceEstimate::Need() {
  for (const Replacing& r : replacing_) {
    std::uint64_t givenBack = 0;
    FileIdentity old;
    if (ReplaceableFile(destination_, r.name, givenBack, old) &&
        credited_.insert({old.device, old.inode}).second) {
      growth_ += r.room > givenBack ? r.room - givenBack : 0;
    } else {
      growth_ += r.room;
    }
  }
  replacing_.clear();
  return {allAtOnce_, growth_ + largest_};
}

}  // namespace k38::fileio
