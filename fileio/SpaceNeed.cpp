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
  std::uint64_t givenBack = 0;
  FileIdentity old;
  if (replaces && ReplaceableFile(destination_, name, givenBack, old) &&
      credited_.insert({old.device, old.inode}).second) {
    growth_ += room > givenBack ? room - givenBack : 0;
  } else {
    growth_ += room;
  }
}

}  // namespace k38::fileio
