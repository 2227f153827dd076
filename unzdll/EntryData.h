#pragma once
// One entry's data, from the decoder into its new file: each block is checked against the size
// the directory declares (so a lying entry cannot write more than the free-space check counted)
// and reported as progress.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Callbacks.h"
#include "OutputFile.h"

struct archive;

namespace k38::unz {

/// Writes an entry's decoded bytes, in order, into its new file. Every refusal text it returns
/// is a clause ("it holds more data than the archive says").
class EntryWriter {
 public:
  /// `entry` is the entry as shown in progress calls; all references must outlive the writer.
  EntryWriter(std::uint64_t declaredSize, OutputFile& out, Callbacks& cb, const std::string& entry)
      : declaredSize_(declaredSize), out_(out), cb_(cb), entry_(entry) {}

  /// Writes the next `size` bytes in steps of 64 KiB, each reported as progress. Empty when all
  /// were written; otherwise why it stopped: more data than declared (nothing of the block is
  /// written then), a failed write, or a stop asked for by the caller.
  std::string Write(const std::uint8_t* p, std::size_t size);
  /// After the last block: empty, or why the entry is short.
  std::string Finish() const;
  std::uint64_t Written() const { return written_; }

 private:
  std::uint64_t declaredSize_;
  OutputFile& out_;
  Callbacks& cb_;
  const std::string& entry_;
  std::uint64_t written_ = 0;
};

/// Decompresses the entry the reader `a` stands at into `out`. An empty result means complete
/// and verified (the engine checks the CRC or authentication code with the last block);
/// otherwise it says why, as a clause, and `inData` tells whether the engine itself failed on
/// the data (decompression, CRC, authentication code) rather than the disk or the sizes.
/// `entry` is the entry as shown in progress calls.
std::string CopyEntryData(struct archive* a, std::uint64_t declaredSize, OutputFile& out,
                          Callbacks& cb, const std::string& entry, bool& inData);

}  // namespace k38::unz
