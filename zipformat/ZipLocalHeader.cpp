// Finding an entry's local header and checking it against its central record.

#include <optional>
#include <string>
#include <vector>

#include "ZipBytes.h"
#include "ZipDirectory.h"

namespace k38 {
namespace {

using zipbytes::Le16;
using zipbytes::Le32;

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint64_t kLocalSize = 30;

/// The name in an Info-ZIP Unicode path field (0x7075, version 1), if there is one.
std::optional<std::string> UnicodePath(const std::vector<std::uint8_t>& extra) {
  std::size_t p = 0;
  while (p + 4 <= extra.size()) {
    const std::uint16_t id = Le16(&extra[p]), len = Le16(&extra[p + 2]);
    if (p + 4 + len > extra.size()) break;
    if (id == 0x7075 && len > 5 && extra[p + 4] == 1) {
      return std::string(extra.begin() + static_cast<std::ptrdiff_t>(p + 9),
                         extra.begin() + static_cast<std::ptrdiff_t>(p + 4 + len));
    }
    p += 4 + len;
  }
  return std::nullopt;
}

}  // namespace

LocalHeaderResult LocateLocalHeader(ByteSource& src, const ZipDirectory& d, const ZipEntry& e) {
  LocalHeaderResult r;
  std::vector<std::uint64_t> tries{e.localHeaderOffset};
  if (d.directoryShift > 0) {
    tries.push_back(e.localHeaderOffset + static_cast<std::uint64_t>(d.directoryShift));
  } else if (d.directoryShift < 0 &&
             e.localHeaderOffset >= static_cast<std::uint64_t>(-d.directoryShift)) {
    tries.push_back(e.localHeaderOffset - static_cast<std::uint64_t>(-d.directoryShift));
  }
  r.error = "its local header is missing or damaged";
  for (std::uint64_t at : tries) {
    std::uint8_t h[kLocalSize];
    if (at >= d.directoryStart || d.directoryStart - at < kLocalSize || !src.ReadAt(at, h, sizeof h) ||
        Le32(h) != kLocalSig) {
      continue;
    }
    const std::uint16_t nameLen = Le16(h + 26), extraLen = Le16(h + 28);
    std::string name(nameLen, '\0');
    std::vector<std::uint8_t> extra(extraLen);
    if (!src.ReadAt(at + kLocalSize, name.data(), nameLen) ||
        !src.ReadAt(at + kLocalSize + nameLen, extra.data(), extraLen)) {
      continue;
    }
    // Some writers put another code page's bytes in one of the two headers; they still name the
    // same file when both carry the same Unicode path.
    if (name != e.rawName) {
      auto local = UnicodePath(extra), central = UnicodePath(e.extra);
      if (!local || !central || *local != *central) {
        r.error = "its local header names another file";
        continue;
      }
    }
    const std::uint16_t flags = Le16(h + 6);
    const std::uint32_t crc = Le32(h + 14), csize = Le32(h + 18), usize = Le32(h + 22);
    // A local value of 0 (or an escaped size) means "see the central record", as writers do.
    const bool known = (flags & 0x0008) == 0;
    if (Le16(h + 8) != e.method || (flags & 0x0041) != (e.flags & 0x0041) ||
        (known && crc != 0 && crc != e.crc32) ||
        (known && csize != 0 && csize != 0xFFFFFFFF && csize != e.compressedSize) ||
        (known && usize != 0 && usize != 0xFFFFFFFF && usize != e.uncompressedSize)) {
      r.error = "its local header does not agree with the central directory";
      continue;
    }
    const std::uint64_t dataStart = at + kLocalSize + nameLen + extraLen;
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
