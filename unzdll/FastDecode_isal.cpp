#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EntryData.h"
#include "FastDecode.h"

// ISA-L's inflate and CRC-32 (vectorised) for unencrypted stored and deflated entries.

namespace k38::unz {
namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::size_t kInBlock = std::size_t{128} * 1024;
constexpr std::size_t kOutBlock = std::size_t{256} * 1024;

// The entry's compressed bytes, read in blocks through a buffer no larger than the entry needs.
class CompressedInput {
 public:
  CompressedInput(ByteSource& source, std::uint64_t start, std::uint64_t length)
      : source_(source),
        at_(start),
        left_(length),
        buffer_(static_cast<std::size_t>(
            std::max<std::uint64_t>(std::min<std::uint64_t>(length, kInBlock), 1))) {}

  bool AtEnd() const { return left_ == 0; }
  std::uint64_t Left() const { return left_; }
  /// The next block (empty at the end); false when the archive cannot be read.
  bool Next(std::uint8_t*& p, std::size_t& n) {
    n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, buffer_.size()));
    p = buffer_.data();
    if (n == 0) return true;
    if (!source_.ReadAt(at_, p, n)) return false;
    at_ += n;
    left_ -= n;
    return true;
  }

 private:
  ByteSource& source_;
  std::uint64_t at_;
  std::uint64_t left_;
  std::vector<std::uint8_t> buffer_;
};

// Reading into the file is EntryWriter's, with its checks and texts; here only the decoding.
std::string CopyStored(CompressedInput& in, EntryWriter& writer, bool& inData) {
  while (!in.AtEnd()) {
    std::uint8_t* p = nullptr;
    std::size_t n = 0;
    if (!in.Next(p, n)) {
      inData = true;
      return FaultText(DataFault::Unreadable);
    }
    std::string failure = writer.Write(p, n);
    if (!failure.empty()) return failure;
  }
  return writer.Finish(false, inData);
}

std::string Inflate(CompressedInput& in, std::uint64_t declaredSize, EntryWriter& writer,
                    bool& inData) {
  // Not value-initialised: zeroing its 85 KiB would cost more than a small entry's decoding.
  const std::unique_ptr<inflate_state> state(new inflate_state);
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;  // raw deflate; the CRC is the writer's, over what is written
  // One byte over the declared size is room enough to see an entry that holds more.
  std::vector<std::uint8_t> out(
      static_cast<std::size_t>(std::min<std::uint64_t>(declaredSize + 1, kOutBlock)));
  for (;;) {
    if (state->avail_in == 0 && !in.AtEnd()) {
      std::uint8_t* p = nullptr;
      std::size_t n = 0;
      if (!in.Next(p, n)) {
        inData = true;
        return FaultText(DataFault::Unreadable);
      }
      state->next_in = p;
      state->avail_in = static_cast<std::uint32_t>(n);
    }
    state->next_out = out.data();
    state->avail_out = static_cast<std::uint32_t>(out.size());
    if (isal_inflate(state.get()) < 0) {  // an invalid block, code or distance
      inData = true;
      return FaultText(DataFault::Damaged);
    }
    const std::size_t produced = out.size() - state->avail_out;
    if (produced > 0) {
      std::string failure = writer.Write(out.data(), produced);
      if (!failure.empty()) return failure;
    }
    if (state->block_state == ISAL_BLOCK_FINISH) {
      // Whole bytes still in the decoder's bit buffer were taken from the input but not used.
      const std::uint64_t unused =
          state->avail_in + in.Left() + static_cast<std::uint64_t>(state->read_in_length / 8);
      return writer.Finish(unused != 0, inData);
    }
    if (produced == 0 && state->avail_in == 0 && in.AtEnd()) {  // cut short
      inData = true;
      return FaultText(DataFault::Damaged);
    }
  }
}

}  // namespace

std::optional<std::string> FastDecode(ByteSource& source, std::uint64_t dataStart,
                                      const ZipEntry& entry, OutputFile& out, Callbacks& cb,
                                      const std::string& shown, bool& inData) {
  inData = false;
  if (entry.Encrypted() || (entry.method != kStored && entry.method != kDeflated)) {
    return std::nullopt;
  }
  CompressedInput in(source, dataStart, entry.compressedSize);
  EntryWriter writer(entry.uncompressedSize, entry.crc32, out, cb, shown);
  return entry.method == kStored ? CopyStored(in, writer, inData)
                                 : Inflate(in, entry.uncompressedSize, writer, inData);
}

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t size) {
  return crc32_gzip_refl(crc, p, size);
}

}  // namespace k38::unz
