#include "ZipDirectory.h"

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>

#include "CodePages.h"
#include "Printable.h"
#include "UnicodePathField.h"
#include "Utf8.h"
#include "ZipBytes.h"
#include "ZipEndRecordSearch.h"
#include "ZipExtraFields.h"
#include "ZipRecords.h"

namespace k38 {
namespace {

using zip::CentralHeader;
using zip::kEscaped16;
using zip::kEscaped32;
using zip::LocalHeader;
using zipbytes::Le16;
using zipbytes::Le32;
using zipbytes::Le64;

// Reads a byte range in pieces, so that a large directory is never held whole.
class Cursor {
 public:
  Cursor(ByteSource& src, std::uint64_t begin, std::uint64_t end)
      : src_(src), pos_(begin), end_(end) {}
  std::uint64_t Left() const { return end_ - pos_; }
  bool Read(void* out, std::size_t n) {
    if (n > Left() || !src_.ReadAt(pos_, out, n)) return false;
    pos_ += n;
    return true;
  }
  bool Skip(std::uint64_t n) {
    if (n > Left()) return false;
    pos_ += n;
    return true;
  }

 private:
  ByteSource& src_;
  std::uint64_t pos_, end_;
};

ZipEntryKind KindOf(const ZipEntry& e) {
  if (!e.rawName.empty() && (e.rawName.back() == '/' || e.rawName.back() == '\\')) {
    return ZipEntryKind::Folder;
  }
  const unsigned host = e.versionMadeBy >> 8;
  if (host == 3) {  // Unix: the mode is in the high half of the external attributes
    switch ((e.externalAttributes >> 16) & 0170000) {
      case 0:  // permissions only, as many writers store them
      case 0100000:
        return ZipEntryKind::File;
      case 0040000:
        return ZipEntryKind::Folder;
      case 0120000:
        return ZipEntryKind::Link;
      default:
        return ZipEntryKind::Special;
    }
  } else if (host == 0 && (e.externalAttributes & 0x10) != 0) {  // MS-DOS folder bit
    return ZipEntryKind::Folder;
  }
  return ZipEntryKind::File;
}

// Takes the ZIP64 values for the fields that are escaped in the record, in the order the
// format gives them.
bool ApplyZip64Extra(ZipEntry& e, bool& diskEscaped) {
  const bool needU = e.uncompressedSize == kEscaped32, needC = e.compressedSize == kEscaped32,
             needO = e.localHeaderOffset == kEscaped32;
  if (!needU && !needC && !needO && !diskEscaped) return true;
  const auto field = zip::FindExtraField(e.extra, zip::kZip64ExtraId);
  if (!field) return false;
  std::span<const std::uint8_t> left = field->data;
  auto take = [&](std::uint64_t& v) {
    if (left.size() < 8) return false;
    v = Le64(left.data());
    left = left.subspan(8);
    return true;
  };
  if (needU && !take(e.uncompressedSize)) return false;
  if (needC && !take(e.compressedSize)) return false;
  if (needO && !take(e.localHeaderOffset)) return false;
  if (diskEscaped) {
    if (left.size() < 4) return false;
    diskEscaped = Le32(left.data()) != 0;
  }
  return true;
}

std::string Ordinal(std::uint64_t i) { return "central record " + std::to_string(i + 1); }

// A name flagged as UTF-8 that is not was written by a tool that set the flag blindly; its bytes
// are most likely the DOS code page, and raw bytes would make a name no system shows. A name in a
// code page may have its UTF-8 form beside it in a Unicode path field, which other tools take
// while it still belongs to that name.
std::string NameOf(const ZipEntry& e) {
  if ((e.flags & zip::kFlagUtf8Names) != 0 && text::IsValidUtf8(e.rawName)) return e.rawName;
  if (std::optional<std::string> unicode = zip::UnicodeNameFor(e.rawName, e.extra)) {
    return std::move(*unicode);
  }
  return text::CodePageToUtf8(text::CodePage::Cp437, e.rawName);
}

// Reads central record `i` at the cursor, with its name and extra field.
bool ReadCentralRecord(Cursor& cur, std::uint64_t i, ZipEntry& e, std::string& why) {
  std::uint8_t h[CentralHeader::kSize];
  if (cur.Left() < CentralHeader::kSize) {
    why = Ordinal(i) + " is cut short";
    return false;
  }
  if (!cur.Read(h, sizeof h)) {
    why = "the central directory cannot be read";
    return false;
  }
  if (Le32(h) != CentralHeader::kSignature) {
    why = Ordinal(i) + " has a wrong signature";
    return false;
  }
  const CentralHeader c = CentralHeader::Decode(h);
  e.versionMadeBy = c.versionMadeBy;
  e.versionNeeded = c.versionNeeded;
  e.flags = c.flags;
  e.method = c.method;
  e.dosTime = c.dosTime;
  e.dosDate = c.dosDate;
  e.crc32 = c.crc32;
  e.compressedSize = c.compressedSize;
  e.uncompressedSize = c.uncompressedSize;
  e.internalAttributes = c.internalAttributes;
  e.externalAttributes = c.externalAttributes;
  e.localHeaderOffset = c.localHeaderOffset;
  if (std::uint64_t{c.nameLength} + c.extraLength + c.commentLength > cur.Left()) {
    why = Ordinal(i) + " runs past the central directory";
    return false;
  }
  e.rawName.resize(c.nameLength);
  e.extra.resize(c.extraLength);
  if (!cur.Read(e.rawName.data(), c.nameLength) || !cur.Read(e.extra.data(), c.extraLength) ||
      !cur.Skip(c.commentLength)) {
    why = "the central directory cannot be read";
    return false;
  }
  bool diskEscaped = c.diskStart == kEscaped16;
  if (!ApplyZip64Extra(e, diskEscaped)) {
    why = Ordinal(i) + " lacks its ZIP64 sizes";
    return false;
  }
  if (diskEscaped || (c.diskStart != kEscaped16 && c.diskStart != 0)) {
    why = "it is split over several disks, which is not supported";
    return false;
  }
  e.name = NameOf(e);
  e.kind = KindOf(e);
  return true;
}

// Whether what is left of the directory is exactly a digital signature record (APPNOTE 4.3.13).
bool OnlySignatureRecordLeft(Cursor& cur) {
  std::uint8_t s[6];
  return cur.Left() >= 6 && cur.Read(s, 6) && Le32(s) == zip::kDirectorySignatureSignature &&
         Le16(s + 4) == cur.Left();
}

// Reads every central record the candidate announces.
bool ReadEntries(ByteSource& src, const EndRecordChoice& c, std::vector<ZipEntry>& out,
                 std::string& why) {
  // Each record takes at least 46 bytes, so a count beyond that is a lie we need not allocate for.
  if (c.count > c.directorySize / CentralHeader::kSize) {
    why = "the end record announces more entries than the central directory can hold";
    return false;
  }
  out.reserve(static_cast<std::size_t>(c.count));
  Cursor cur(src, c.directoryStart, c.directoryStart + c.directorySize);
  for (std::uint64_t i = 0; i < c.count; ++i) {
    if (cur.Left() == 0) {
      why = "the end record announces " + std::to_string(c.count) +
            " entries, the central directory holds " + std::to_string(i);
      return false;
    }
    ZipEntry e;
    if (!ReadCentralRecord(cur, i, e, why)) return false;
    out.push_back(std::move(e));
  }
  if (cur.Left() != 0 && !OnlySignatureRecordLeft(cur)) {
    why = "the entry count does not match the central directory";
    return false;
  }
  return true;
}

// The local header must sit where the record says, or where the directory's shift moves it.
std::optional<std::uint64_t> PlausibleStart(const ZipEntry& e, std::int64_t shift,
                                            std::uint64_t directoryStart) {
  const std::uint64_t need = LocalHeader::kSize + e.rawName.size();
  if (e.compressedSize > directoryStart || need > directoryStart - e.compressedSize) {
    return std::nullopt;
  }
  const std::uint64_t last = directoryStart - e.compressedSize - need;
  if (e.localHeaderOffset <= last) return e.localHeaderOffset;
  if (shift < 0 && e.localHeaderOffset >= static_cast<std::uint64_t>(-shift) &&
      e.localHeaderOffset - static_cast<std::uint64_t>(-shift) <= last) {
    return e.localHeaderOffset - static_cast<std::uint64_t>(-shift);
  }
  return std::nullopt;
}

// The bytes one entry takes, from its local header to the end of its data.
struct Extent {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::size_t entry = 0;
  bool operator<(const Extent& o) const { return begin < o.begin; }
};

// Says which two entries share bytes, if any do.
bool Disjoint(std::vector<Extent>& extents, const ZipDirectory& d, std::string& why) {
  std::sort(extents.begin(), extents.end());
  for (std::size_t k = 1; k < extents.size(); ++k) {
    if (extents[k - 1].end > extents[k].begin) {
      why = "entries " + text::Quoted(d.entries[extents[k - 1].entry].name) + " and " +
            text::Quoted(d.entries[extents[k].entry].name) + " overlap";
      return false;
    }
  }
  return true;
}

// Sizes that do not fit the file, and entries whose data would overlap: as the records place
// them (which catches records that share a local header whatever it holds), and as the local
// headers that are found place them, their data after the header's own name and extra field.
// An entry whose local header is not found fails when it is unpacked, not the reading.
bool CheckLayout(ByteSource& src, const ZipDirectory& d, std::string& why) {
  std::vector<Extent> recorded, located;
  recorded.reserve(d.entries.size());
  located.reserve(d.entries.size());
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const ZipEntry& e = d.entries[i];
    if (!PlausibleStart(e, d.directoryShift, d.directoryStart)) {
      why = "the sizes of entry " + text::Quoted(e.name) + " do not fit the file";
      return false;
    }
    const std::uint64_t header = e.localHeaderOffset;
    recorded.push_back(
        {header, header + LocalHeader::kSize + e.rawName.size() + e.compressedSize, i});
    const LocalHeaderResult local = LocateLocalHeader(src, d, e);
    if (local.ok) located.push_back({local.headerStart, local.dataStart + e.compressedSize, i});
  }
  return Disjoint(recorded, d, why) && Disjoint(located, d, why);
}

ZipReadResult ReadOrThrow(ByteSource& src) {
  ZipReadResult result;
  const std::optional<EndRecordChoice> chosen = FindEndRecord(src, result.error);
  if (!chosen) return result;
  ZipDirectory& d = result.directory;
  d.fileSize = src.Size();
  d.directoryStart = chosen->directoryStart;
  d.directorySize = chosen->directorySize;
  d.directoryShift = chosen->shift;
  d.endRecordEnd = chosen->endRecordEnd;
  d.trailingBytes = chosen->trailing;
  d.trailingIrregular = chosen->trailingIrregular;
  d.zip64 = chosen->zip64;
  if (!ReadEntries(src, *chosen, d.entries, result.error) || !CheckLayout(src, d, result.error)) {
    result.directory = ZipDirectory{};
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

std::size_t ZipDirectory::FileCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(),
                    [](const ZipEntry& e) { return e.kind != ZipEntryKind::Folder; }));
}

ZipReadResult ReadZipDirectory(ByteSource& source) {
  // An announced count or size can exhaust memory either way before a byte of it is read.
  try {
    return ReadOrThrow(source);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ZipReadResult r;
  r.error = "there is not enough memory to read its directory";
  return r;
}

}  // namespace k38
