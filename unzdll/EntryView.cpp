#include "EntryView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "SoundExtraFields.h"
#include "ZipBytes.h"
#include "ZipExtraFields.h"
#include "ZipRecords.h"

namespace k38::unz {
namespace {

using zip::kEscaped16;
using zip::kEscaped32;

// The sound extra fields without their ZIP64 field (we write our own).
std::vector<std::uint8_t> ExtraWithoutZip64(const std::vector<std::uint8_t>& extra,
                                            std::vector<std::string>* skipped) {
  const zip::SoundExtra sound = zip::SoundExtraFields(extra);
  if (skipped != nullptr) {
    for (const std::string& field : sound.skipped)
      skipped->push_back(field + " of its central record");
  }
  std::vector<std::uint8_t> out;
  for (const zip::ExtraField& f : zip::ExtraFields(sound.bytes)) {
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

std::vector<std::uint8_t> SingleEntryDirectory(const ZipEntry& e, std::uint64_t directoryOffset,
                                               std::vector<std::string>* skipped) {
  const bool bigSizes = e.compressedSize >= kEscaped32 || e.uncompressedSize >= kEscaped32;
  std::vector<std::uint8_t> extra = ExtraWithoutZip64(e.extra, skipped);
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

std::vector<std::uint8_t> LocalHeaderForEngine(ByteSource& source, const LocalHeaderResult& local,
                                               std::vector<std::string>* skipped) {
  constexpr std::size_t kNameLengthAt = 26, kExtraLengthAt = 28;
  std::vector<std::uint8_t> header(static_cast<std::size_t>(local.dataStart - local.headerStart));
  if (header.size() < zip::LocalHeader::kSize ||
      !source.ReadAt(local.headerStart, header.data(), header.size())) {
    return {};
  }
  const std::size_t extraAt = zip::LocalHeader::kSize + zipbytes::Le16(&header[kNameLengthAt]);
  if (extraAt > header.size()) return {};
  const zip::SoundExtra sound =
      zip::SoundExtraFields(std::span<const std::uint8_t>(header).subspan(extraAt));
  if (skipped != nullptr) {
    for (const std::string& field : sound.skipped)
      skipped->push_back(field + " of its local header");
  }
  header.resize(extraAt);
  header.insert(header.end(), sound.bytes.begin(), sound.bytes.end());
  const auto extraLength = static_cast<std::uint16_t>(sound.bytes.size());
  header[kExtraLengthAt] = static_cast<std::uint8_t>(extraLength);
  header[kExtraLengthAt + 1] = static_cast<std::uint8_t>(extraLength >> 8);
  return header;
}

EntryView::EntryView(ByteSource& source, const std::vector<std::uint8_t>& header,
                     std::uint64_t dataStart, std::uint64_t dataLength,
                     const std::vector<std::uint8_t>& directory, std::vector<std::uint8_t>& buffer)
    : source_(source),
      header_(header),
      dataStart_(dataStart),
      dataLength_(dataLength),
      directory_(directory),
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
  // The two headers are handed out from where they are, the data through the read buffer.
  const auto fromBytes = [&](const std::vector<std::uint8_t>& bytes, std::uint64_t begin) {
    const auto at = static_cast<std::size_t>(v->position_ - begin);
    *out = bytes.data() + at;
    const std::size_t n = bytes.size() - at;
    v->position_ += n;
    return static_cast<la_ssize_t>(n);
  };
  if (v->position_ < v->header_.size()) return fromBytes(v->header_, 0);
  if (v->position_ >= v->DataEnd()) return fromBytes(v->directory_, v->DataEnd());
  const std::uint64_t inData = v->position_ - v->header_.size();
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(v->buffer_.size(), v->dataLength_ - inData));
  if (!v->source_.ReadAt(v->dataStart_ + inData, v->buffer_.data(), n)) {
    v->readFailed_ = true;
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
