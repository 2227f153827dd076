#pragma once
// A worker's complete files, kept back to be flushed together and named: each is added once it
// is verified, the batch is flushed, and only the flushed batch names them; what is not named is
// removed with it. So no file can get its name before its flush.
//
// Each file's write-out starts as it is added, and the flush waits for each file through its own
// handle: the write-outs overlap, each flush waits only for its own file, and an error belongs
// to the file whose flush reported it, never to a flush of a whole file system that another
// writer may have taken the error of. A file that a later one of the same name replaces within
// the batch is dropped when that one is added, unflushed and unnamed: the run leaves only the
// last, and the earlier entries share its fate.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FlushPool.h"
#include "OutputFile.h"
#include "Placement.h"
#include "ZipDirectory.h"

namespace k38::unz {

/// What the report of a parked entry needs. The placement stays where it is: the file refers to
/// its folder.
struct ParkedEntry {
  std::size_t job = 0;
  const ZipEntry* entry = nullptr;
  std::string shown;
  std::unique_ptr<Placement> place;
};

/// A parked entry and what became of its file (or of the one that replaced it).
struct SettledEntry {
  ParkedEntry entry;
  FileFate fate;
};

class FlushedBatch;

class ParkedBatch {
 public:
  /// A worker's parked files are flushed together once there are this many or this much: enough
  /// that the flushes share their journal commits, few enough that the entries' messages are not
  /// long delayed.
  static constexpr std::size_t kMaxEntries = 256;
  static constexpr std::uint64_t kMaxBytes = std::uint64_t{64} * 1024 * 1024;

  /// At most `openFiles` files at once (at least one): each holds a handle until it is named.
  explicit ParkedBatch(std::size_t openFiles = 1) : openFiles_(openFiles < 1 ? 1 : openFiles) {}

  bool Empty() const { return parked_.empty(); }
  bool Full() const;
  /// Whether the file added last lands at `target`, so that a successor of that name may replace
  /// it here.
  bool EndsAt(const TargetName& target) const;
  /// Takes the complete, verified file of `entry` (of `bytes`). With `replacesLast` (EndsAt its
  /// target, in a run that replaces files) the file added last is dropped now.
  void Add(ParkedEntry entry, OutputFile file, std::uint64_t bytes, bool replacesLast);
  /// Waits for each file's contents to reach the disk, the flushes under way together on
  /// `pool`. The batch is empty afterwards.
  FlushedBatch Flush(FlushPool& pool);

 private:
  struct Parked {
    ParkedEntry entry;
    std::optional<OutputFile> file;  // none once a later file of its name replaced it
    std::uint64_t bytes = 0;
    std::size_t replacedBy = 0;  // the entry whose file replaced this one's, or its own index
  };

  std::vector<Parked> parked_;
  std::size_t openFiles_;
  std::size_t open_ = 0;
  std::uint64_t bytes_ = 0;
};

/// The files of a batch after its flush, to be named.
class FlushedBatch {
 public:
  /// Names every file whose flush succeeded, in the order they were added, with `replace` as in
  /// FlushedFile::CommitAs, and tells what became of each entry, in that order.
  std::vector<SettledEntry> NameAll(bool replace) &&;

 private:
  friend class ParkedBatch;
  struct Flushed {
    ParkedEntry entry;
    std::size_t standIn = 0;  // the entry whose file the run leaves for this one
    FlushedFile file;         // a stand-in's, when its flush succeeded
    FileFate fate;            // a stand-in's: its failed flush, or once named its name
  };
  std::vector<Flushed> flushed_;
};

}  // namespace k38::unz
