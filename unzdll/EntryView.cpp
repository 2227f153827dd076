#include "EntryView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "ZipBytes.h"
#include "ZipExtraFields.h"
#include "ZipRecords.h"

namespace k38::unz {
namespace {

using zip::kEscaped16;
using zip::kEscaped32;

// The stored extra fields without their ZIP64 field (we write our own), malformed tails dropped.
std::vector<std::uint8_t> ExtraWithoutZip64(const std::vector<std::uint8_t>& extra) {
  std::vector<std::uint8_t> out;
  for (const zip::ExtraField& f : zip::ExtraFields(extra)) {
    if (f.id != zip::kZip64ExtraId) out.insert(out.end(), f.whole.begin(), f.whole.end());
  }
  return out;
}

// The end record, preceded by the ZIP64 end record and locator when the offset needs them.
void AppendEndRecords(std::vector<std::uint8_t>& d, std::uint64_t directoryOffset,
                      std::uint64_t directorySize) {
  zip::EndRecord end;
  end.countOnDisk = 1;
  end.count = 1;
  if (directoryOffset < kEscaped32) {
    end.directorySize = static_cast<std::uint32_t>(directorySize);
    end.directoryOffset = static_cast<std::uint32_t>(directoryOffset);
    end.AppendTo(d);
    return;
  }
  zip::Zip64EndRecord z;
  z.versionMadeBy = 45;
  z.versionNeeded = 45;
  z.countOnDisk = 1;
  z.count = 1;
  z.directorySize = directorySize;
  z.directoryOffset = directoryOffset;
  z.AppendTo(d);
  zip::Zip64Locator locator;
  locator.endRecordOffset = directoryOffset + directorySize;
  locator.AppendTo(d);
  end.countOnDisk = kEscaped16;
  end.count = kEscaped16;
  end.directorySize = kEscaped32;
  end.directoryOffset = kEscaped32;
  end.AppendTo(d);
}

}  // namespace

std::vector<std::uint8_t> SingleEntryDirectory(const ZipEntry& e, std::uint64_t directoryOffset) {
  const bool bigSizes = e.compressedSize >= kEscaped32 || e.uncompressedSize >= kEscaped32;
  std::vector<std::uint8_t> extra = ExtraWithoutZip64(e.extra);
  if (bigSizes) {
    std::vector<std::uint8_t> z;
    zipbytes::Put16(z, zip::kZip64ExtraId);
    zipbytes::Put16(z, 16);
    zipbytes::Put64(z, e.uncompressedSize);
    zipbytes::Put64(z, e.compressedSize);
    extra.insert(extra.begin(), z.begin(), z.end());
  }
  if (extra.size() > 0xFFFF) extra.resize(bigSizes ? 20 : 0);
  const std::size_t nameLen = std::min<std::size_t>(e.rawName.size(), 0xFFFF);

  zip::CentralHeader h;
  h.versionMadeBy = e.versionMadeBy;
  h.versionNeeded = e.versionNeeded;
  h.flags = e.flags;
  h.method = e.method;
  h.dosTime = e.dosTime;
  h.dosDate = e.dosDate;
  h.crc32 = e.crc32;
  h.compressedSize = bigSizes ? kEscaped32 : static_cast<std::uint32_t>(e.compressedSize);
  h.uncompressedSize = bigSizes ? kEscaped32 : static_cast<std::uint32_t>(e.uncompressedSize);
  h.nameLength = static_cast<std::uint16_t>(nameLen);
  h.extraLength = static_cast<std::uint16_t>(extra.size());
  h.internalAttributes = e.internalAttributes;
  h.externalAttributes = e.externalAttributes;
  h.localHeaderOffset = 0;  // the local header opens the view
  std::vector<std::uint8_t> d;
  h.AppendTo(d);
  d.insert(d.end(), e.rawName.begin(), e.rawName.begin() + static_cast<std::ptrdiff_t>(nameLen));
  d.insert(d.end(), extra.begin(), extra.end());
  AppendEndRecords(d, directoryOffset, d.size());
  return d;
}

EntryView::EntryView(ByteSource& source, std::uint64_t start, std::uint64_t length,
                     std::vector<std::uint8_t> directory, std::vector<std::uint8_t>& buffer)
    : source_(source),
      start_(start),
      length_(length),
      directory_(std::move(directory)),
      buffer_(buffer) {}

int EntryView::Open(struct archive* a) {
  archive_read_set_read_callback(a, &EntryView::Read);
  archive_read_set_seek_callback(a, &EntryView::Seek);
  // Fails when the engine is out of memory; opening without the data would crash it.
  if (const int r = archive_read_set_callback_data(a, this); r != ARCHIVE_OK) return r;
  return archive_read_open1(a);
}

la_ssize_t EntryView::Read(struct archive* a, void* self, const void** out) {
  auto* v = static_cast<EntryView*>(self);
  if (v->position_ >= v->Size()) return 0;
  if (v->position_ >= v->length_) {
    const std::size_t at = static_cast<std::size_t>(v->position_ - v->length_);
    *out = v->directory_.data() + at;
    const std::size_t n = v->directory_.size() - at;
    v->position_ += n;
    return static_cast<la_ssize_t>(n);
  }
  const std::size_t n = static_cast<std::size_t>(
      std::min<std::uint64_t>(v->buffer_.size(), v->length_ - v->position_));
  if (!v->source_.ReadAt(v->start_ + v->position_, v->buffer_.data(), n)) {
    archive_set_error(a, EIO, "the archive could not be read");
    return -1;
  }
  *out = v->buffer_.data();
  v->position_ += n;
  return static_cast<la_ssize_t>(n);
}

la_int64_t EntryView::Seek(struct archive*, void* self, la_int64_t offset, int whence) {
  auto* v = static_cast<EntryView*>(self);
  const auto size = static_cast<la_int64_t>(v->Size());
  la_int64_t base = whence == SEEK_SET   ? 0
                    : whence == SEEK_CUR ? static_cast<la_int64_t>(v->position_)
                                         : size;
  if ((offset < 0 && base < -offset) || (offset > 0 && offset > size - base)) return ARCHIVE_FATAL;
  v->position_ = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

}  // namespace k38::unz
