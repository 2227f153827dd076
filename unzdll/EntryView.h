#pragma once
// What the decompression engine sees of one entry: the bytes of its local header and data (and
// room for a data descriptor), cut out of the archive, followed by a central directory of our
// making that holds that entry alone, its local header at offset 0.
//
// Why not hand the engine the archive itself: it would read the directory its own way, and the
// two readings would disagree on exactly the archives that matter. It picks its own end record
// (a ZIP stored in another's comment, a fake one in the tail), treats bytes in front and odd
// offsets its own way, fails the whole open on one damaged central record, and would unpack
// overlapping entries our reader refused. Our reader (zipformat/) decides which bytes
// belong to which entry; the view makes that binding, since the engine can reach no other byte.
// One view per entry also keeps failures apart (a wrong password or corrupt data ends that
// entry's engine, not the run), and each engine parses one record, not the whole directory.
// The view ends in a central directory, for the engine's seekable reader, rather than being
// read as a stream: with a data descriptor, only the central record's sizes and CRC hold.
// Both headers carry only the extra fields that can be parsed (zip::SoundExtraFields): the engine
// fails the whole entry over one it cannot, although the data is sound and checked by its CRC.

#include <archive.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "ZipDirectory.h"

namespace k38::unz {

/// The central record and end record(s) for `entry` alone, its local header at offset 0 and the
/// directory at `directoryOffset`. ZIP64 records are written where the values need them. Extra
/// fields that cannot be parsed are left out, and named in `skipped` when it is given.
std::vector<std::uint8_t> SingleEntryDirectory(const ZipEntry& entry, std::uint64_t directoryOffset,
                                               std::vector<std::string>* skipped = nullptr);

/// The local header that `local` found, with its name and the extra fields that can be parsed
/// (its extra field length set to match); those left out are named in `skipped` when it is
/// given. Empty when the header cannot be read again.
std::vector<std::uint8_t> LocalHeaderForEngine(ByteSource& source, const LocalHeaderResult& local,
                                               std::vector<std::string>* skipped = nullptr);

class EntryView {
 public:
  /// `header`, then `dataLength` bytes of `source` from `dataStart` (the entry's data and room
  /// for a descriptor), then `directory`. The two headers and `buffer`, the read buffer reused
  /// across entries, must outlive the view.
  EntryView(ByteSource& source, const std::vector<std::uint8_t>& header, std::uint64_t dataStart,
            std::uint64_t dataLength, const std::vector<std::uint8_t>& directory,
            std::vector<std::uint8_t>& buffer);

  /// Hands the view to `a` as its read and seek callbacks and opens it.
  int Open(struct archive* a);

 private:
  static la_ssize_t Read(struct archive* a, void* self, const void** out);
  static la_int64_t Seek(struct archive* a, void* self, la_int64_t offset, int whence);
  std::uint64_t DataEnd() const { return header_.size() + dataLength_; }
  std::uint64_t Size() const { return DataEnd() + directory_.size(); }

  ByteSource& source_;
  const std::vector<std::uint8_t>& header_;
  std::uint64_t dataStart_;
  std::uint64_t dataLength_;
  const std::vector<std::uint8_t>& directory_;
  std::vector<std::uint8_t>& buffer_;
  std::uint64_t position_ = 0;
};

}  // namespace k38::unz
