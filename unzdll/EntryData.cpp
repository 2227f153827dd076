#include "EntryData.h"

#include <archive.h>

#include <algorithm>
#include <cerrno>

#include "FastDecode.h"
#include "MessageText.h"

namespace k38::unz {
namespace {

constexpr std::size_t kProgressStep = std::size_t{64} * 1024;
// WinZip's AES: the entry's method field says 99, the real method is in its extra field.
constexpr std::uint16_t kAesMethod = 99;

std::string EngineFailed(struct archive* a) {
  return "unpacking failed (" + EngineError(a, "unknown error") + ")";
}

}  // namespace

// Words a user can act on (get a sound copy of the archive), the same for every decoder: no
// engine's codes, checksums in hex or byte counts, which only a developer could read.
std::string FaultText(DataFault fault) {
  switch (fault) {
    case DataFault::Damaged:
      return "its compressed data is damaged";
    case DataFault::ChecksumMismatch:
      return "its data is damaged (the checksum does not match)";
    case DataFault::MoreThanDeclared:
      return "it holds more data than the archive says";
    case DataFault::LessThanDeclared:
      return "it holds less data than the archive says";
    case DataFault::CompressedShorter:
      return "its compressed data is shorter than the archive says";
    case DataFault::Unreadable:
      return "the archive could not be read";
  }
  return "its data is damaged";
}

std::optional<std::uint32_t> CrcCheckedByUs(const ZipEntry& entry) {
  if (entry.method == kAesMethod) return std::nullopt;
  return entry.crc32;
}

// The engine's check would only repeat ours, at the cost of a second pass over every byte. An
// engine without the option checks as well; its finding then reads as ours all the same.
void LeaveTheCrcToUs(struct archive* a) {
  archive_read_set_format_option(a, "zip", "ignorecrc32", "1");
}

// In steps, each reported, so the gauge moves and a stop is seen within one.
std::string EntryWriter::Write(const std::uint8_t* p, std::size_t size) {
  if (size > declaredSize_ - written_) return FaultText(DataFault::MoreThanDeclared);
  if (declaredCrc_ && size > 0) crc_ = Crc32(crc_, p, size);  // zlib's restarts on no bytes
  while (size > 0) {
    const std::size_t n = std::min(size, kProgressStep);
    if (const fileio::FileError error = out_.Write(p, n)) {
      return "it cannot be written (" + error.Message() + ")";
    }
    p += n;
    size -= n;
    written_ += n;
    cb_.runDone += n;
    cb_.Progress(&entry_, written_, declaredSize_);
    if (cb_.Aborted()) return "the run was stopped";
  }
  return {};
}

std::string EntryWriter::Finish(bool streamEndedEarly, bool& inData) const {
  std::optional<DataFault> fault;
  if (written_ != declaredSize_) {
    fault = DataFault::LessThanDeclared;
  } else if (declaredCrc_ && crc_ != *declaredCrc_) {
    fault = DataFault::ChecksumMismatch;
  } else if (streamEndedEarly) {
    fault = DataFault::CompressedShorter;
  }
  if (!fault) return {};
  inData = true;
  return FaultText(*fault);
}

std::string CopyEntryData(struct archive* a, std::uint64_t declaredSize,
                          std::optional<std::uint32_t> crc, OutputFile& out, Callbacks& cb,
                          const std::string& entry, bool& inData) {
  inData = false;
  EntryWriter writer(declaredSize, crc, out, cb, entry);
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(a, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      inData = true;
      // Fatal is the stream the engine could not decode, or could not read to its end (its text
      // then says "truncated" either way); anything else (a method or an encryption it does not
      // support, no memory) keeps the engine's own words.
      if (r == ARCHIVE_FATAL && archive_errno(a) != ENOMEM) return FaultText(DataFault::Damaged);
      return EngineFailed(a);
    }
    if (offset < 0 || static_cast<std::uint64_t>(offset) != writer.Written()) {
      return "the decompression engine delivered its data out of order";
    }
    std::string failure = writer.Write(static_cast<const std::uint8_t*>(block), size);
    if (!failure.empty()) return failure;
    if (r == ARCHIVE_WARN) {
      // The engine's checks at the entry's end, with the last block. Ours name what is wrong
      // with the sizes and the CRC; what is left of its checks is the compressed size, and for
      // an AES entry its own CRC or authentication code.
      failure = writer.Finish(crc.has_value(), inData);
      if (!failure.empty()) return failure;
      inData = true;
      return EngineFailed(a);
    }
  }
  return writer.Finish(false, inData);
}

}  // namespace k38::unz
