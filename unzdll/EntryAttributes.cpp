#include "EntryAttributes.h"

#include <cstdint>

namespace k38::unz {
namespace {

// The systems an entry names in the high byte of "version made by".
constexpr unsigned kMsDos = 0;
constexpr unsigned kUnix = 3;
constexpr unsigned kOs2 = 6;
constexpr unsigned kNtfs = 10;
constexpr unsigned kVfat = 14;

constexpr std::uint32_t kReadOnly = 0x01;
constexpr std::uint32_t kHidden = 0x02;
constexpr std::uint32_t kSystem = 0x04;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kAnyoneMayWrite = 0222;

}  // namespace

fileio::DosAttributes EntryAttributes(const ZipEntry& e) {
  const unsigned host = e.versionMadeBy >> 8;
  const std::uint32_t dos = e.externalAttributes & 0xFF;
  fileio::DosAttributes a;
  if (host == kMsDos || host == kOs2 || host == kNtfs || host == kVfat) {
    a.readOnly = (dos & kReadOnly) != 0;
    a.hidden = (dos & kHidden) != 0;
    a.system = (dos & kSystem) != 0;
    a.archive = (dos & kArchive) != 0;
    return a;
  }
  if (host == kUnix) {
    // A mode of 0 is no mode at all (some writers store none); some put the MS-DOS read-only
    // mark beside the mode as well.
    const std::uint32_t mode = e.externalAttributes >> 16;
    a.readOnly = (mode != 0 && (mode & kAnyoneMayWrite) == 0) || (dos & kReadOnly) != 0;
  }
  a.archive = true;  // changed since the last backup, as every new file is
  return a;
}

}  // namespace k38::unz
