#include "EntryData.h"

#include <archive.h>

#include <algorithm>

#include "MessageText.h"

namespace k38::unz {
namespace {

constexpr std::size_t kProgressStep = std::size_t{64} * 1024;

}  // namespace

// In steps, each reported, so the gauge moves and a stop is seen within one.
std::string EntryWriter::Write(const std::uint8_t* p, std::size_t size) {
  if (size > declaredSize_ - written_) return "it holds more data than the archive says";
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

std::string EntryWriter::Finish() const {
  if (written_ != declaredSize_) return "it holds less data than the archive says";
  return {};
}

std::string CopyEntryData(struct archive* a, std::uint64_t declaredSize, OutputFile& out,
                          Callbacks& cb, const std::string& entry, bool& inData) {
  inData = false;
  EntryWriter writer(declaredSize, out, cb, entry);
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
    if (offset < 0 || static_cast<std::uint64_t>(offset) != writer.Written()) {
      return "the decompression engine delivered its data out of order";
    }
    std::string failure = writer.Write(static_cast<const std::uint8_t*>(block), size);
    if (!failure.empty()) return failure;
  }
  return writer.Finish();
}

}  // namespace k38::unz
