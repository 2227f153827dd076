#include "ZipDirectory.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>

#include "Cp437.h"
#include "ZipBytes.h"

namespace k38 {
namespace {

using zipbytes::Le16;
using zipbytes::Le32;
using zipbytes::Le64;

constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kZip64EndSig = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kSignatureRecordSig = 0x05054b50;
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kLocatorSize = 20;
constexpr std::uint64_t kZip64EndSize = 56;
constexpr std::uint64_t kCentralSize = 46;
constexpr std::uint64_t kLocalSize = 30;
constexpr std::uint64_t kMaxComment = 0xFFFF;

bool SignatureAt(ByteSource& src, std::uint64_t offset, std::uint32_t sig) {
  std::uint8_t b[4];
  return src.ReadAt(offset, b, 4) && Le32(b) == sig;
}

/// What an end record candidate says, once its directory start has been found.
struct Candidate {
  std::uint64_t endRecord = 0;
  std::uint64_t endRecordEnd = 0;
  std::uint64_t count = 0;
  std::uint64_t directorySize = 0;
  std::uint64_t recordedOffset = 0;
  std::uint64_t directoryStart = 0;
  std::int64_t shift = 0;
  std::uint64_t trailing = 0;
  bool trailingIrregular = false;
  bool zip64 = false;
  bool Clean() const { return shift == 0 && !trailingIrregular; }
};

struct Zip64End {
  std::uint64_t start;
  std::uint32_t disk, directoryDisk;
  std::uint64_t countOnDisk, count, size, offset;
};

/// The ZIP64 end record that ends where its locator starts: at the recorded offset when that
/// fits, else right before the locator (bytes in front that the offsets do not count).
std::optional<Zip64End> FindZip64End(ByteSource& src, std::uint64_t locator) {
  std::uint8_t loc[kLocatorSize];
  if (!src.ReadAt(locator, loc, sizeof loc)) return std::nullopt;
  const std::uint64_t recorded = Le64(loc + 8);
  std::array<std::uint64_t, 2> tries = {recorded, locator >= kZip64EndSize
                                                      ? locator - kZip64EndSize
                                                      : std::numeric_limits<std::uint64_t>::max()};
  for (std::uint64_t at : tries) {
    std::uint8_t r[kZip64EndSize];
    if (at > locator || locator - at < kZip64EndSize || !src.ReadAt(at, r, sizeof r)) continue;
    if (Le32(r) != kZip64EndSig || Le64(r + 4) != locator - at - 12) continue;
    return Zip64End{at, Le32(r + 16), Le32(r + 20), Le64(r + 24), Le64(r + 32), Le64(r + 40),
                    Le64(r + 48)};
  }
  return std::nullopt;
}

/// Checks one "PK\5\6" found at `at`. On rejection, `why` says what is wrong with it.
std::optional<Candidate> Evaluate(ByteSource& src, const std::uint8_t* rec, std::uint64_t at,
                                  const std::vector<std::uint8_t>& tail, std::uint64_t tailStart,
                                  std::string& why) {
  const std::uint64_t size = src.Size();
  Candidate c;
  c.endRecord = at;
  c.endRecordEnd = at + kEndSize + Le16(rec + 20);
  if (c.endRecordEnd > size) {
    why = "its end record claims bytes past the end of the file";
    return std::nullopt;
  }
  std::uint32_t disk = Le16(rec + 4), directoryDisk = Le16(rec + 6);
  std::uint64_t countOnDisk = Le16(rec + 8);
  c.count = Le16(rec + 10);
  c.directorySize = Le32(rec + 12);
  c.recordedOffset = Le32(rec + 16);
  std::uint64_t directoryEnd = at;
  const bool escaped = c.count == 0xFFFF || countOnDisk == 0xFFFF ||
                       c.directorySize == 0xFFFFFFFF || c.recordedOffset == 0xFFFFFFFF ||
                       disk == 0xFFFF || directoryDisk == 0xFFFF;
  if (at >= kLocatorSize && SignatureAt(src, at - kLocatorSize, kZip64LocatorSig)) {
    if (auto z = FindZip64End(src, at - kLocatorSize)) {
      c.zip64 = true;
      disk = z->disk;
      directoryDisk = z->directoryDisk;
      countOnDisk = z->countOnDisk;
      c.count = z->count;
      c.directorySize = z->size;
      c.recordedOffset = z->offset;
      directoryEnd = z->start;
    } else if (escaped) {
      why = "its ZIP64 end record is missing or damaged";
      return std::nullopt;
    }
  } else if (escaped && (disk == 0xFFFF || directoryDisk == 0xFFFF)) {
    why = "its ZIP64 end record is missing";
    return std::nullopt;
  }
  if (disk != 0 || directoryDisk != 0 || countOnDisk != c.count) {
    why = "it is split over several disks, which is not supported";
    return std::nullopt;
  }
  if (c.directorySize > directoryEnd) {
    why = "its central directory would start before the file";
    return std::nullopt;
  }
  c.directoryStart = directoryEnd - c.directorySize;
  if (c.count == 0) {
    if (c.directorySize != 0) {
      why = "the entry count does not match the central directory";
      return std::nullopt;
    }
  } else if (c.directorySize < kCentralSize || !SignatureAt(src, c.directoryStart, kCentralSig)) {
    why = "its central directory was not found where the end record places it";
    return std::nullopt;
  }
  if (c.recordedOffset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    why = "its end record gives an impossible directory offset";
    return std::nullopt;
  }
  c.shift = static_cast<std::int64_t>(c.directoryStart) - static_cast<std::int64_t>(c.recordedOffset);
  c.trailing = size - c.endRecordEnd;
  if (c.trailing != 0) {
    const bool zeros = std::all_of(tail.begin() + static_cast<std::ptrdiff_t>(c.endRecordEnd - tailStart),
                                   tail.end(), [](std::uint8_t b) { return b == 0; });
    c.trailingIrregular = !(zeros && size % 512 == 0);
  }
  return c;
}

/// Reads a byte range in pieces, so that a large directory is never held whole.
class Cursor {
 public:
  Cursor(ByteSource& src, std::uint64_t begin, std::uint64_t end) : src_(src), pos_(begin), end_(end) {}
  std::uint64_t Position() const { return pos_; }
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
    const std::uint32_t type = (e.externalAttributes >> 16) & 0170000;
    if (type == 0040000) return ZipEntryKind::Folder;
    if (type == 0120000) return ZipEntryKind::Link;
  } else if (host == 0 && (e.externalAttributes & 0x10) != 0) {  // MS-DOS folder bit
    return ZipEntryKind::Folder;
  }
  return ZipEntryKind::File;
}

/// Takes the ZIP64 values for the fields that are escaped in the record.
bool ApplyZip64Extra(ZipEntry& e, bool& diskEscaped) {
  const bool needU = e.uncompressedSize == 0xFFFFFFFF, needC = e.compressedSize == 0xFFFFFFFF,
             needO = e.localHeaderOffset == 0xFFFFFFFF;
  if (!needU && !needC && !needO && !diskEscaped) return true;
  std::size_t p = 0;
  while (p + 4 <= e.extra.size()) {
    const std::uint16_t id = Le16(&e.extra[p]), len = Le16(&e.extra[p + 2]);
    if (p + 4 + len > e.extra.size()) break;
    if (id == 0x0001) {
      const std::uint8_t* f = &e.extra[p + 4];
      std::size_t left = len;
      auto take = [&](std::uint64_t& v) {
        if (left < 8) return false;
        v = Le64(f);
        f += 8;
        left -= 8;
        return true;
      };
      if (needU && !take(e.uncompressedSize)) return false;
      if (needC && !take(e.compressedSize)) return false;
      if (needO && !take(e.localHeaderOffset)) return false;
      if (diskEscaped) {
        if (left < 4) return false;
        diskEscaped = Le32(f) != 0;
      }
      return true;
    }
    p += 4 + len;
  }
  return false;
}

std::string Ordinal(std::uint64_t i) { return "central record " + std::to_string(i + 1); }

/// Reads every central record the candidate announces.
bool ReadEntries(ByteSource& src, const Candidate& c, std::vector<ZipEntry>& out,
                 std::string& why) {
  // Each record takes at least 46 bytes, so a count beyond that is a lie we need not allocate for.
  if (c.count > c.directorySize / kCentralSize) {
    why = "the end record announces more entries than the central directory can hold";
    return false;
  }
  out.reserve(static_cast<std::size_t>(c.count));
  Cursor cur(src, c.directoryStart, c.directoryStart + c.directorySize);
  for (std::uint64_t i = 0; i < c.count; ++i) {
    std::uint8_t h[kCentralSize];
    if (cur.Left() == 0) {
      why = "the end record announces " + std::to_string(c.count) +
            " entries, the central directory holds " + std::to_string(i);
      return false;
    }
    if (cur.Left() < kCentralSize) {
      why = Ordinal(i) + " is cut short";
      return false;
    }
    if (!cur.Read(h, sizeof h)) {
      why = "the central directory cannot be read";
      return false;
    }
    if (Le32(h) != kCentralSig) {
      why = Ordinal(i) + " has a wrong signature";
      return false;
    }
    ZipEntry e;
    e.versionMadeBy = Le16(h + 4);
    e.versionNeeded = Le16(h + 6);
    e.flags = Le16(h + 8);
    e.method = Le16(h + 10);
    e.dosTime = Le16(h + 12);
    e.dosDate = Le16(h + 14);
    e.crc32 = Le32(h + 16);
    e.compressedSize = Le32(h + 20);
    e.uncompressedSize = Le32(h + 24);
    const std::uint16_t nameLen = Le16(h + 28), extraLen = Le16(h + 30), commentLen = Le16(h + 32);
    bool diskEscaped = Le16(h + 34) == 0xFFFF;
    const bool otherDisk = !diskEscaped && Le16(h + 34) != 0;
    e.internalAttributes = Le16(h + 36);
    e.externalAttributes = Le32(h + 38);
    e.localHeaderOffset = Le32(h + 42);
    if (std::uint64_t{nameLen} + extraLen + commentLen > cur.Left()) {
      why = Ordinal(i) + " runs past the central directory";
      return false;
    }
    e.rawName.resize(nameLen);
    e.extra.resize(extraLen);
    if (!cur.Read(e.rawName.data(), nameLen) || !cur.Read(e.extra.data(), extraLen) ||
        !cur.Skip(commentLen)) {
      why = "the central directory cannot be read";
      return false;
    }
    if (!ApplyZip64Extra(e, diskEscaped)) {
      why = Ordinal(i) + " lacks its ZIP64 sizes";
      return false;
    }
    if (otherDisk || diskEscaped) {
      why = "it is split over several disks, which is not supported";
      return false;
    }
    e.name = (e.flags & 0x0800) != 0 ? e.rawName : Cp437ToUtf8(e.rawName);
    e.kind = KindOf(e);
    out.push_back(std::move(e));
  }
  if (cur.Left() != 0) {
    // A digital signature record may close the directory (APPNOTE 4.3.13).
    std::uint8_t s[6];
    if (!(cur.Left() >= 6 && cur.Read(s, 6) && Le32(s) == kSignatureRecordSig &&
          Le16(s + 4) == cur.Left())) {
      why = "the entry count does not match the central directory";
      return false;
    }
  }
  return true;
}

/// The local header must sit where the record says, or where the directory's shift moves it.
std::optional<std::uint64_t> PlausibleStart(const ZipEntry& e, std::int64_t shift,
                                            std::uint64_t directoryStart) {
  const std::uint64_t need = kLocalSize + e.rawName.size();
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

/// Sizes that do not fit the file, and entries whose data would overlap.
bool CheckLayout(const ZipDirectory& d, std::string& why) {
  std::vector<std::pair<std::uint64_t, std::size_t>> order;
  order.reserve(d.entries.size());
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const ZipEntry& e = d.entries[i];
    if (!PlausibleStart(e, d.directoryShift, d.directoryStart)) {
      why = "the sizes of entry \"" + e.name + "\" do not fit the file";
      return false;
    }
    order.emplace_back(e.localHeaderOffset, i);
  }
  std::sort(order.begin(), order.end());
  for (std::size_t k = 1; k < order.size(); ++k) {
    const ZipEntry& a = d.entries[order[k - 1].second];
    const std::uint64_t end = a.localHeaderOffset + kLocalSize + a.rawName.size() + a.compressedSize;
    if (end > order[k].first) {
      why = "entries \"" + a.name + "\" and \"" + d.entries[order[k].second].name + "\" overlap";
      return false;
    }
  }
  return true;
}

ZipReadResult ReadOrThrow(ByteSource& src) {
  ZipReadResult result;
  const std::uint64_t size = src.Size();
  if (size < kEndSize) {
    result.error = "it is too short to be a Zip file";
    return result;
  }
  const std::uint64_t window = std::min(size, kEndSize + kMaxComment);
  const std::uint64_t tailStart = size - window;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(window));
  if (!src.ReadAt(tailStart, tail.data(), tail.size())) {
    result.error = "it cannot be read";
    return result;
  }
  std::optional<Candidate> chosen, firstValid;
  std::string firstWhy;
  for (std::uint64_t i = window - kEndSize + 1; i-- > 0;) {
    if (Le32(&tail[i]) != kEndSig) continue;
    std::string why;
    auto c = Evaluate(src, &tail[i], tailStart + i, tail, tailStart, why);
    if (!c) {
      if (firstWhy.empty()) firstWhy = why;
      continue;
    }
    if (!firstValid) firstValid = c;
    if (c->Clean()) {
      chosen = c;
      break;
    }
  }
  if (!chosen) chosen = firstValid;
  if (!chosen) {
    result.error = firstWhy.empty() ? "no end record was found (it is not a Zip file)" : firstWhy;
    return result;
  }
  ZipDirectory& d = result.directory;
  d.fileSize = size;
  d.directoryStart = chosen->directoryStart;
  d.directorySize = chosen->directorySize;
  d.directoryShift = chosen->shift;
  d.endRecordEnd = chosen->endRecordEnd;
  d.trailingBytes = chosen->trailing;
  d.trailingIrregular = chosen->trailingIrregular;
  d.zip64 = chosen->zip64;
  if (!ReadEntries(src, *chosen, d.entries, result.error) || !CheckLayout(d, result.error)) {
    result.directory = ZipDirectory{};
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

std::size_t ZipDirectory::FileCount() const {
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const ZipEntry& e) {
    return e.kind != ZipEntryKind::Folder;
  }));
}

ZipReadResult ReadZipDirectory(ByteSource& source) {
  try {
    return ReadOrThrow(source);
  } catch (const std::bad_alloc&) {
    ZipReadResult r;
    r.error = "there is not enough memory to read its directory";
    return r;
  } catch (const std::length_error&) {
    ZipReadResult r;
    r.error = "there is not enough memory to read its directory";
    return r;
  }
}

}  // namespace k38
