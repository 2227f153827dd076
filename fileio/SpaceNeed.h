#pragma once
// What writing a run of new files into a folder takes of its file system: each file's data in
// whole allocation units and a little for its records, less what the old files they replace give
// back once replaced.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Folder.h"

namespace k38::fileio {

/// What a file system takes for a file beyond its data (its folder entry, its inode or record),
/// at most: an NTFS file record is 1 KiB, an ext4 inode and folder entry less.
inline constexpr std::uint64_t kFileRecordAllowance = 1024;

/// The room a new file of `size` bytes takes where files get their room in units of `unit`.
std::uint64_t RoomForFile(std::uint64_t size, std::uint64_t unit);

/// The two ways a run can take the room.
struct SpaceNeed {
  /// Every new file written before any old one goes (files wait in batches to be named).
  std::uint64_t allAtOnce = 0;
  /// Each new file replacing its old one before the next is written: the growth of all files
  /// together, and room for the largest new file while its old one is still there.
  std::uint64_t inTurn = 0;
};

class SpaceEstimate {
 public:
  /// For new files in `destination`, which must stay open while the estimate is made.
  explicit SpaceEstimate(const Folder& destination);

  /// One more new file of `size` bytes, named `name` in the destination when `replaces` says an
  /// old file of that name is replaced by it (its room is then given back, once for each file
  /// however many new files share its name); anywhere else otherwise.
  void Add(const std::string& name, std::uint64_t size, bool replaces);

  /// Known without looking at the folder: when it fits, nothing else needs to be known.
  std::uint64_t AllAtOnce() const { return allAtOnce_; }

  /// Looks up the old files (a call for each name) the first time.
  SpaceNeed Need();

 private:
  struct Replacing {
    std::string name;
    std::uint64_t room;
  };

  const Folder& destination_;
  std::uint64_t unit_;
  std::uint64_t allAtOnce_ = 0;
  std::uint64_t growth_ = 0;
  std::uint64_t largest_ = 0;
  std::vector<Replacing> replacing_;                            // not looked up yet
  std::set<std::pair<std::uint64_t, std::uint64_t>> credited_;  // device and inode
};

}  // namespace k38::fileio
