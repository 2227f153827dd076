#pragma once
// What the decompression engine sees of one entry: the bytes of its local header and data (and
// room for a data descriptor), cut out of the archive, followed by a central directory of our
// making that holds that entry alone, its local header at offset 0.
//
// Why not hand the engine the archive itself: the engine would read the directory its own way,
// and the two readings would disagree on exactly the archives that matter. It picks its own end
// record (a ZIP in another's comment, a fake one in the tail), treats bytes in front and odd
// offsets its own way, fails the whole open on one damaged central record, and trusts names and
// offsets we refused. Our reader (zipformat/) has already decided which bytes belong to which
// entry and refused overlaps; this view makes that decision binding, since the engine can reach
// no other bytes. One view per entry also keeps failures apart: a wrong password or corrupt data
// ends that entry's engine, not the run, and the engine parses one record per entry rather than
// the whole directory each time. The directory is a real central directory, not a stream, because
// only the central record's sizes and CRC are reliable for entries with a data descriptor.

#include <archive.h>

#include <cstdint>
#include <vector>

#include "ByteSource.h"
#include "ZipDirectory.h"

namespace k38::unz {

/// The central record and end record(s) for `entry` alone, its local header at offset 0 and the
/// directory at `directoryOffset`. ZIP64 records are written where the values need them.
std::vector<std::uint8_t> SingleEntryDirectory(const ZipEntry& entry,
                                               std::uint64_t directoryOffset);

class EntryView {
 public:
  /// `length` bytes of `source` from `start`, then `directory`. `buffer` is the read buffer,
  /// reused across entries; it must outlive the view.
  EntryView(ByteSource& source, std::uint64_t start, std::uint64_t length,
            std::vector<std::uint8_t> directory, std::vector<std::uint8_t>& buffer);

  /// Hands the view to `a` as its read and seek callbacks and opens it.
  int Open(struct archive* a);

 private:
  static la_ssize_t Read(struct archive* a, void* self, const void** out);
  static la_int64_t Seek(struct archive* a, void* self, la_int64_t offset, int whence);
  std::uint64_t Size() const { return length_ + directory_.size(); }

  ByteSource& source_;
  std::uint64_t start_;
  std::uint64_t length_;
  std::vector<std::uint8_t> directory_;
  std::vector<std::uint8_t>& buffer_;
  std::uint64_t position_ = 0;
};

}  // namespace k38::unz
