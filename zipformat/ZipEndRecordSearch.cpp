#include "ZipEndRecordSearch.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "ZipBytes.h"
#include "ZipRecords.h"

namespace k38 {
namespace {

using zip::CentralHeader;
using zip::EndRecord;
using zip::kEscaped16;
using zip::kEscaped32;
using zip::Zip64EndRecord;
using zip::Zip64Locator;
using zipbytes::Le32;

bool SignatureAt(ByteSource& src, std::uint64_t offset, std::uint32_t sig) {
  std::uint8_t b[4];
  return src.ReadAt(offset, b, 4) && Le32(b) == sig;
}

bool Clean(const EndRecordChoice& c) { return c.shift == 0 && !c.trailingIrregular; }

// What the end record, or the ZIP64 record it leads to, says of the directory.
struct DirectoryClaims {
  std::uint64_t disk = 0;
  std::uint64_t directoryDisk = 0;
  std::uint64_t countOnDisk = 0;
  std::uint64_t count = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::uint64_t directoryEnd = 0;  // where the directory must end
  bool zip64 = false;
};

// The ZIP64 end record that ends where its locator starts: at the recorded offset when that
// fits, else right before the locator (bytes in front that the offsets do not count).
std::optional<std::pair<std::uint64_t, Zip64EndRecord>> FindZip64End(ByteSource& src,
                                                                     std::uint64_t locator) {
  std::uint8_t loc[Zip64Locator::kSize];
  if (!src.ReadAt(locator, loc, sizeof loc)) return std::nullopt;
  const std::uint64_t recorded = Zip64Locator::Decode(loc).endRecordOffset;
  const std::array<std::uint64_t, 2> tries = {
      recorded, locator >= Zip64EndRecord::kSize ? locator - Zip64EndRecord::kSize
                                                 : std::numeric_limits<std::uint64_t>::max()};
  for (std::uint64_t at : tries) {
    std::uint8_t r[Zip64EndRecord::kSize];
    if (at > locator || locator - at < Zip64EndRecord::kSize || !src.ReadAt(at, r, sizeof r)) {
      continue;
    }
    const Zip64EndRecord z = Zip64EndRecord::Decode(r);
    if (Le32(r) != Zip64EndRecord::kSignature || z.recordSize != locator - at - 12) continue;
    return std::make_pair(at, z);
  }
  return std::nullopt;
}

// The claims of the end record at `at`, replaced by the ZIP64 record's where there is one.
std::optional<DirectoryClaims> ReadClaims(ByteSource& src, const EndRecord& rec, std::uint64_t at,
                                          std::string& why) {
  const DirectoryClaims c{.disk = rec.disk,
                          .directoryDisk = rec.directoryDisk,
                          .countOnDisk = rec.countOnDisk,
                          .count = rec.count,
                          .size = rec.directorySize,
                          .offset = rec.directoryOffset,
                          .directoryEnd = at};
  const bool diskEscaped = rec.disk == kEscaped16 || rec.directoryDisk == kEscaped16;
  const bool escaped = diskEscaped || rec.count == kEscaped16 || rec.countOnDisk == kEscaped16 ||
                       rec.directorySize == kEscaped32 || rec.directoryOffset == kEscaped32;
  const bool hasLocator = at >= Zip64Locator::kSize &&
                          SignatureAt(src, at - Zip64Locator::kSize, Zip64Locator::kSignature);
  if (!hasLocator) {
    if (diskEscaped) {
      why = "its ZIP64 end record is missing";
      return std::nullopt;
    }
    return c;
  }
  auto z = FindZip64End(src, at - Zip64Locator::kSize);
  if (!z) {
    if (escaped) {
      why = "its ZIP64 end record is missing or damaged";
      return std::nullopt;
    }
    return c;
  }
  const Zip64EndRecord& r = z->second;
  return DirectoryClaims{.disk = r.disk,
                         .directoryDisk = r.directoryDisk,
                         .countOnDisk = r.countOnDisk,
                         .count = r.count,
                         .size = r.directorySize,
                         .offset = r.directoryOffset,
                         .directoryEnd = z->first,
                         .zip64 = true};
}

// Where the claimed directory starts, and how far that is from where the claims put it.
bool PlaceDirectory(ByteSource& src, const DirectoryClaims& claims, EndRecordChoice& c,
                    std::string& why) {
  if (claims.disk != 0 || claims.directoryDisk != 0 || claims.countOnDisk != claims.count) {
    why = "it is split over several disks, which is not supported";
    return false;
  }
  if (claims.size > claims.directoryEnd) {
    why = "its central directory would start before the file";
    return false;
  }
  c.directoryStart = claims.directoryEnd - claims.size;
  if (claims.count == 0) {
    if (claims.size != 0) {
      why = "the entry count does not match the central directory";
      return false;
    }
  } else if (claims.size < CentralHeader::kSize ||
             !SignatureAt(src, c.directoryStart, CentralHeader::kSignature)) {
    why = "its central directory was not found where the end record places it";
    return false;
  }
  if (claims.offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    why = "its end record gives an impossible directory offset";
    return false;
  }
  c.shift = static_cast<std::int64_t>(c.directoryStart) - static_cast<std::int64_t>(claims.offset);
  return true;
}

// Checks one "PK\5\6" found at `at`. On rejection, `why` says what is wrong with it.
std::optional<EndRecordChoice> Evaluate(ByteSource& src, const std::uint8_t* rec, std::uint64_t at,
                                        const std::vector<std::uint8_t>& tail,
                                        std::uint64_t tailStart, std::string& why) {
  const std::uint64_t size = src.Size();
  const EndRecord end = EndRecord::Decode(rec);
  EndRecordChoice c;
  c.endRecordEnd = at + EndRecord::kSize + end.commentLength;
  if (c.endRecordEnd > size) {
    why = "its end record claims bytes past the end of the file";
    return std::nullopt;
  }
  const std::optional<DirectoryClaims> claims = ReadClaims(src, end, at, why);
  if (!claims || !PlaceDirectory(src, *claims, c, why)) return std::nullopt;
  c.count = claims->count;
  c.directorySize = claims->size;
  c.zip64 = claims->zip64;
  c.trailing = size - c.endRecordEnd;
  if (c.trailing != 0) {
    const auto first = tail.begin() + static_cast<std::ptrdiff_t>(c.endRecordEnd - tailStart);
    const bool zeros = std::all_of(first, tail.end(), [](std::uint8_t b) { return b == 0; });
    c.trailingIrregular = !(zeros && size % 512 == 0);
  }
  return c;
}

// Of the end record candidates in the file's tail, nearest the end first, the first that checks
// out and shows neither irregularity; else the first that checks out.
std::optional<EndRecordChoice> ChooseEndRecord(ByteSource& src,
                                               const std::vector<std::uint8_t>& tail,
                                               std::uint64_t tailStart, std::string& why) {
  std::optional<EndRecordChoice> firstValid;
  std::string firstWhy;
  for (std::uint64_t i = tail.size() - EndRecord::kSize + 1; i-- > 0;) {
    if (Le32(&tail[i]) != EndRecord::kSignature) continue;
    std::string rejected;
    auto c = Evaluate(src, &tail[i], tailStart + i, tail, tailStart, rejected);
    if (!c) {
      if (firstWhy.empty()) firstWhy = rejected;
      continue;
    }
    if (Clean(*c)) return c;
    if (!firstValid) firstValid = c;
  }
  if (!firstValid) {
    why = firstWhy.empty() ? "no end record was found (it is not a Zip file)" : firstWhy;
  }
  return firstValid;
}

}  // namespace

std::optional<EndRecordChoice> FindEndRecord(ByteSource& src, std::string& why) {
  const std::uint64_t size = src.Size();
  if (size < EndRecord::kSize) {
    why = "it is too short to be a Zip file";
    return std::nullopt;
  }
  const std::uint64_t window = std::min(size, EndRecord::kSize + zip::kMaxCommentLength);
  const std::uint64_t tailStart = size - window;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(window));
  if (!src.ReadAt(tailStart, tail.data(), tail.size())) {
    why = "it cannot be read";
    return std::nullopt;
  }
  return ChooseEndRecord(src, tail, tailStart, why);
}

}  // namespace k38
