#include "EntryView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace k38::unz {
namespace {

constexpr std::uint32_t kMax32 = 0xFFFFFFFF;

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void Put64(std::vector<std::uint8_t>& v, std::uint64_t x) {
  Put32(v, static_cast<std::uint32_t>(x));
  Put32(v, static_cast<std::uint32_t>(x >> 32));
}

/// The stored extra fields without their ZIP64 field (we write our own), malformed tails dropped.
std::vector<std::uint8_t> ExtraWithoutZip64(const std::vector<std::uint8_t>& extra) {
  std::vector<std::uint8_t> out;
  std::size_t p = 0;
  while (p + 4 <= extra.size()) {
    const std::size_t len = extra[p + 2] | extra[p + 3] << 8;
    if (p + 4 + len > extra.size()) break;
    const unsigned id = extra[p] | extra[p + 1] << 8;
    if (id != 0x0001) out.insert(out.end(), extra.begin() + p, extra.begin() + p + 4 + len);
    p += 4 + len;
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> SingleEntryDirectory(const ZipEntry& e, std::uint64_t directoryOffset) {
  const bool bigSizes = e.compressedSize >= kMax32 || e.uncompressedSize >= kMax32;
  std::vector<std::uint8_t> extra = ExtraWithoutZip64(e.extra);
  if (bigSizes) {
    std::vector<std::uint8_t> z;
    Put16(z, 0x0001);
    Put16(z, 16);
    Put64(z, e.uncompressedSize);
    Put64(z, e.compressedSize);
    extra.insert(extra.begin(), z.begin(), z.end());
  }
  if (extra.size() > 0xFFFF) extra.resize(bigSizes ? 20 : 0);
  const std::size_t nameLen = std::min<std::size_t>(e.rawName.size(), 0xFFFF);

  std::vector<std::uint8_t> d;
  Put32(d, 0x02014b50);
  Put16(d, e.versionMadeBy);
  Put16(d, e.versionNeeded);
  Put16(d, e.flags);
  Put16(d, e.method);
  Put16(d, e.dosTime);
  Put16(d, e.dosDate);
  Put32(d, e.crc32);
  Put32(d, bigSizes ? kMax32 : static_cast<std::uint32_t>(e.compressedSize));
  Put32(d, bigSizes ? kMax32 : static_cast<std::uint32_t>(e.uncompressedSize));
  Put16(d, static_cast<std::uint32_t>(nameLen));
  Put16(d, static_cast<std::uint32_t>(extra.size()));
  Put16(d, 0);  // comment
  Put16(d, 0);  // disk
  Put16(d, e.internalAttributes);
  Put32(d, e.externalAttributes);
  Put32(d, 0);  // the local header opens the view
  d.insert(d.end(), e.rawName.begin(), e.rawName.begin() + static_cast<std::ptrdiff_t>(nameLen));
  d.insert(d.end(), extra.begin(), extra.end());
  const std::uint64_t directorySize = d.size();

  if (directoryOffset < kMax32) {
    Put32(d, 0x06054b50);
    Put32(d, 0);  // disks
    Put16(d, 1);
    Put16(d, 1);
    Put32(d, static_cast<std::uint32_t>(directorySize));
    Put32(d, static_cast<std::uint32_t>(directoryOffset));
    Put16(d, 0);
    return d;
  }
  const std::uint64_t zip64End = directoryOffset + directorySize;
  Put32(d, 0x06064b50);
  Put64(d, 44);
  Put16(d, 45);
  Put16(d, 45);
  Put32(d, 0);
  Put32(d, 0);
  Put64(d, 1);
  Put64(d, 1);
  Put64(d, directorySize);
  Put64(d, directoryOffset);
  Put32(d, 0x07064b50);
  Put32(d, 0);
  Put64(d, zip64End);
  Put32(d, 1);
  Put32(d, 0x06054b50);
  Put32(d, 0);
  Put16(d, 0xFFFF);
  Put16(d, 0xFFFF);
  Put32(d, kMax32);
  Put32(d, kMax32);
  Put16(d, 0);
  return d;
}

EntryView::EntryView(ByteSource& source, std::uint64_t start, std::uint64_t length,
                     std::vector<std::uint8_t> directory, std::vector<std::uint8_t>& buffer)
    : source_(source), start_(start), length_(length), directory_(std::move(directory)),
      buffer_(buffer) {}

int EntryView::Open(struct archive* a) {
  archive_read_set_read_callback(a, &EntryView::Read);
  archive_read_set_seek_callback(a, &EntryView::Seek);
  archive_read_set_callback_data(a, this);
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
  la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(v->position_) : size;
  if ((offset < 0 && base < -offset) || (offset > 0 && offset > size - base)) return ARCHIVE_FATAL;
  v->position_ = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

}  // namespace k38::unz
