#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdio>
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

std::string Failed(const std::string& reason) { return "unpacking failed (" + reason + ")"; }

const char* InflateError(int r) {
  switch (r) {
    case ISAL_INVALID_BLOCK:
      return "the compressed data is damaged: a block is invalid";
    case ISAL_INVALID_SYMBOL:
      return "the compressed data is damaged: a code is invalid";
    case ISAL_INVALID_LOOKBACK:
      return "the compressed data is damaged: a distance reaches before the start";
    default:
      return "the compressed data is damaged";
  }
}

// The engine's texts for the same findings at the end of an entry, so that what is shown does
// not depend on which decoder ran.
std::string CrcMismatch(std::uint32_t got, std::uint32_t declared) {
  char text[64];
  std::snprintf(text, sizeof text, "ZIP bad CRC: 0x%lx should be 0x%lx",
                static_cast<unsigned long>(got), static_cast<unsigned long>(declared));
  return Failed(text);
}

std::string WrongSize(const char* which, std::uint64_t read, std::uint64_t expected) {
  return Failed(std::string("ZIP ") + which + " data is wrong size (read " + std::to_string(read) +
                ", expected " + std::to_string(expected) + ")");
}

const char* kUnreadable = "the archive could not be read";

std::string CopyStored(CompressedInput& in, EntryWriter& writer, std::uint32_t& crc, bool& inData) {
  while (!in.AtEnd()) {
    std::uint8_t* p = nullptr;
    std::size_t n = 0;
    if (!in.Next(p, n)) {
      inData = true;
      return Failed(kUnreadable);
    }
    crc = crc32_gzip_refl(crc, p, n);
    std::string failure = writer.Write(p, n);
    if (!failure.empty()) return failure;
  }
  return {};
}

std::string Inflate(CompressedInput& in, std::uint64_t compressedSize, std::uint64_t declaredSize,
                    EntryWriter& writer, std::uint32_t& crc, bool& inData) {
  // Not value-initialised: zeroing its 85 KiB would cost more than a small entry's decoding.
  const std::unique_ptr<inflate_state> state(new inflate_state);
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;  // raw deflate; the CRC is ours, over what is written
  // One byte over the declared size is room enough to see an entry that holds more.
  std::vector<std::uint8_t> out(
      static_cast<std::size_t>(std::min<std::uint64_t>(declaredSize + 1, kOutBlock)));
  for (;;) {
    if (state->avail_in == 0 && !in.AtEnd()) {
      std::uint8_t* p = nullptr;
      std::size_t n = 0;
      if (!in.Next(p, n)) {
        inData = true;
        return Failed(kUnreadable);
      }
      state->next_in = p;
      state->avail_in = static_cast<std::uint32_t>(n);
    }
    state->next_out = out.data();
    state->avail_out = static_cast<std::uint32_t>(out.size());
    const int r = isal_inflate(state.get());
    if (r < 0) {
      inData = true;
      return Failed(InflateError(r));
    }
    const std::size_t produced = out.size() - state->avail_out;
    if (produced > 0) {
      crc = crc32_gzip_refl(crc, out.data(), produced);
      std::string failure = writer.Write(out.data(), produced);
      if (!failure.empty()) return failure;
    }
    if (state->block_state == ISAL_BLOCK_FINISH) {
      // Whole bytes still in the decoder's bit buffer were taken from the input but not used.
      const std::uint64_t unused =
          state->avail_in + in.Left() + static_cast<std::uint64_t>(state->read_in_length / 8);
      if (unused == 0) return {};
      inData = true;
      return WrongSize("compressed", compressedSize - unused, compressedSize);
    }
    if (produced == 0 && state->avail_in == 0 && in.AtEnd()) {
      inData = true;
      return Failed("the compressed data ends before its last block");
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
  EntryWriter writer(entry.uncompressedSize, out, cb, shown);
  std::uint32_t crc = 0;
  std::string failure =
      entry.method == kStored
          ? CopyStored(in, writer, crc, inData)
          : Inflate(in, entry.compressedSize, entry.uncompressedSize, writer, crc, inData);
  if (!failure.empty()) return failure;
  if (writer.Written() != entry.uncompressedSize) {
    inData = true;
    return WrongSize("uncompressed", writer.Written(), entry.uncompressedSize);
  }
  if (crc != entry.crc32) {
    inData = true;
    return CrcMismatch(crc, entry.crc32);
  }
  return std::string();
}

}  // namespace k38::unz
