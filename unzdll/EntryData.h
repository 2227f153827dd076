#pragma once
// One entry's data, from the decoder into its new file: each block is checked against the size
// the directory declares (so a lying entry cannot write more than the free-space check counted)
// and reported as progress, and the whole against the directory's CRC. What is found wrong with
// the data reads the same whichever decoder ran: the texts are made here, once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Callbacks.h"
#include "OutputFile.h"
#include "ZipDirectory.h"

struct archive;

namespace k38::unz {

/// What a decoder can find wrong with an entry's data.
enum class DataFault {
  Damaged,            ///< the compressed stream is invalid or cut short
  ChecksumMismatch,   ///< the data does not match the directory's CRC
  MoreThanDeclared,   ///< more data than the directory's size
  LessThanDeclared,   ///< less data than the directory's size
  CompressedShorter,  ///< the stream ends before the directory's compressed size
  Unreadable,         ///< the archive's bytes could not be read
};

/// The refusal clause for `fault` ("its compressed data is damaged").
std::string FaultText(DataFault fault);

/// The CRC-32 EntryWriter checks `entry`'s data against; nothing for AES entries, whose CRC the
/// engine checks where there is one (the authentication code covers their data).
std::optional<std::uint32_t> CrcCheckedByUs(const ZipEntry& entry);
/// Tells the engine's reader `a`, before it is opened, to leave the CRC to EntryWriter.
void LeaveTheCrcToUs(struct archive* a);

/// Writes an entry's decoded bytes, in order, into its new file. Every refusal text it returns
/// is a clause ("it holds more data than the archive says").
class EntryWriter {
 public:
  /// `entry` is the entry as shown in progress calls; all references must outlive the writer.
  /// `crc`: what Finish checks the data against, if anything.
  EntryWriter(std::uint64_t declaredSize, std::optional<std::uint32_t> crc, OutputFile& out,
              Callbacks& cb, const std::string& entry)
      : declaredSize_(declaredSize), declaredCrc_(crc), out_(out), cb_(cb), entry_(entry) {}

  /// Writes the next `size` bytes in steps of 64 KiB, each reported as progress. Empty when all
  /// were written; otherwise why it stopped: more data than declared (nothing of the block is
  /// written then), a failed write, or a stop asked for by the caller.
  std::string Write(const std::uint8_t* p, std::size_t size);
  /// After the last block: empty when the entry is whole, else why not, with `inData` set. The
  /// size comes first, then the CRC, then `streamEndedEarly` (the decoder's stream ended before
  /// the entry's compressed size).
  std::string Finish(bool streamEndedEarly, bool& inData) const;
  std::uint64_t Written() const { return written_; }

 private:
  std::uint64_t declaredSize_;
  std::optional<std::uint32_t> declaredCrc_;
  OutputFile& out_;
  Callbacks& cb_;
  const std::string& entry_;
  std::uint64_t written_ = 0;
  std::uint32_t crc_ = 0;
};

/// Decompresses the entry the reader `a` stands at into `out`. An empty result means complete
/// and verified (sizes and `crc` here, the engine's own checks with the last block); otherwise
/// it says why, as a clause, and `inData` tells whether the data itself is at fault
/// (decompression, CRC, authentication code, an unreadable archive) rather than the disk or a
/// size too small. `entry` is the entry as shown in progress calls.
std::string CopyEntryData(struct archive* a, std::uint64_t declaredSize,
                          std::optional<std::uint32_t> crc, OutputFile& out, Callbacks& cb,
                          const std::string& entry, bool& inData);

}  // namespace k38::unz
