#include "EntryData.h"

#include <archive.h>

#include <algorithm>

#include "MessageText.h"

namespace k38::unz {
namespace {

constexpr std::size_t kProgressStep = std::size_t{64} * 1024;

// Writes one block in steps, each reported, so the gauge moves and a stop is seen within one.
std::string WriteBlock(const std::uint8_t* p, std::size_t size, std::uint64_t declaredSize,
                       OutputFile& out, Callbacks& cb, const std::string& entry,
                       std::uint64_t& written) {
  while (size > 0) {
    const std::size_t n = std::min(size, kProgressStep);
    if (const fileio::FileError error = out.Write(p, n)) {
      return "it cannot be written (" + error.Message() + ")";
    }
    p += n;
    size -= n;
    written += n;
    cb.runDone += n;
    cb.Progress(&entry, written, declaredSize);
    if (cb.Aborted()) return "the run was stopped";
  }
  return {};
}

}  // namespace

std::string CopyEntryData(struct archive* a, std::uint64_t declaredSize, OutputFile& out,
                          Callbacks& cb, const std::string& entry, bool& inData) {
  inData = false;
  std::uint64_t written = 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(a, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      inData = true;
      return "unpacking failed (" + EngineError(a, "unknown error") + ")";
    }
    if (offset < 0 || static_cast<std::uint64_t>(offset) != written) {
      return "the decompression engine delivered its data out of order";
    }
    if (size > declaredSize - written) return "it holds more data than the archive says";
    std::string failure = WriteBlock(static_cast<const std::uint8_t*>(block), size, declaredSize,
                                     out, cb, entry, written);
    if (!failure.empty()) return failure;
  }
  if (written != declaredSize) return "it holds less data than the archive says";
  return {};
}

}  // namespace k38::unz
