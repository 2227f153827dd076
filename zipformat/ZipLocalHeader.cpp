// Finding an entry's local header and checking it against its central record.

#include <optional>
#include <string>
#include <vector>

#include "UnicodePathField.h"
#include "ZipBytes.h"
#include "ZipDirectory.h"
#include "ZipRecords.h"

namespace k38 {
namespace {

using zip::LocalHeader;

// Where a local header may be: at the recorded offset, then moved like the directory.
std::vector<std::uint64_t> Candidates(const ZipDirectory& d, const ZipEntry& e) {
  std::vector<std::uint64_t> tries{e.localHeaderOffset};
  if (d.directoryShift > 0) {
    tries.push_back(e.localHeaderOffset + static_cast<std::uint64_t>(d.directoryShift));
  } else if (d.directoryShift < 0 &&
             e.localHeaderOffset >= static_cast<std::uint64_t>(-d.directoryShift)) {
    tries.push_back(e.localHeaderOffset - static_cast<std::uint64_t>(-d.directoryShift));
  }
  return tries;
}

// A local value of 0 (or an escaped size) means "see the central record", as writers do.
bool AgreesWithCentral(const LocalHeader& h, const ZipEntry& e) {
  constexpr std::uint16_t kEncryption = zip::kFlagEncrypted | zip::kFlagStrongEncryption;
  const bool known = (h.flags & zip::kFlagDataDescriptor) == 0;
  auto sizeAgrees = [&](std::uint32_t local, std::uint64_t central) {
    return !known || local == 0 || local == zip::kEscaped32 || local == central;
  };
  return h.method == e.method && (h.flags & kEncryption) == (e.flags & kEncryption) &&
         (!known || h.crc32 == 0 || h.crc32 == e.crc32) &&
         sizeAgrees(h.compressedSize, e.compressedSize) &&
         sizeAgrees(h.uncompressedSize, e.uncompressedSize);
}

}  // namespace

LocalHeaderResult LocateLocalHeader(ByteSource& src, const ZipDirectory& d, const ZipEntry& e) {
  LocalHeaderResult r;
  r.error = "its local header is missing or damaged";
  for (std::uint64_t at : Candidates(d, e)) {
    std::uint8_t b[LocalHeader::kSize];
    if (at >= d.directoryStart || d.directoryStart - at < LocalHeader::kSize ||
        !src.ReadAt(at, b, sizeof b) || zipbytes::Le32(b) != LocalHeader::kSignature) {
      continue;
    }
    const LocalHeader h = LocalHeader::Decode(b);
    std::string name(h.nameLength, '\0');
    std::vector<std::uint8_t> extra(h.extraLength);
    if (!src.ReadAt(at + LocalHeader::kSize, name.data(), h.nameLength) ||
        !src.ReadAt(at + LocalHeader::kSize + h.nameLength, extra.data(), h.extraLength)) {
      continue;
    }
    // Some writers put another code page's bytes in one of the two headers; they still name the
    // same file when both carry the same Unicode path.
    if (name != e.rawName) {
      const auto local = zip::FindUnicodePath(extra), central = zip::FindUnicodePath(e.extra);
      if (!local || !central || local->name.empty() || local->name != central->name) {
        r.error = "its local header names another file";
        continue;
      }
    }
    if (!AgreesWithCentral(h, e)) {
      r.error = "its local header does not agree with the central directory";
      continue;
    }
    const std::uint64_t dataStart = at + LocalHeader::kSize + h.nameLength + h.extraLength;
    if (dataStart > d.directoryStart || e.compressedSize > d.directoryStart - dataStart) {
      r.error = "its data runs into the central directory";
      continue;
    }
    r.ok = true;
    r.error.clear();
    r.headerStart = at;
    r.dataStart = dataStart;
    return r;
  }
  return r;
}

}  // namespace k38
