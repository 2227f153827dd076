#pragma once
// Our own reader of a ZIP archive's end record and central directory (PKWARE's published format,
// ZIP64 records included). Both the archive component and the unzip library use it: the component
// to list the archive, the library to know exactly which bytes belong to which entry.
//
// Contract:
// - Success: one entry per central record, in directory order, folders included.
// - Failure: an error text saying what is wrong, for the user ("no end record was found ...").
//   Nothing is listed then.
// - Two irregularities do not fail the reading; they are reported in the result:
//   (a) the directory does not start where the end record says (bytes in front, as in
//       self-extracting archives, or bytes cut off): it is read from where it does start;
//   (b) bytes follow the end record (after its comment) that are not zeros padding the file to a
//       multiple of 512 bytes. Any all-zero tail that ends on a multiple of 512 counts as padding,
//       however many blocks it fills.
//
// Dialect choices:
// - The end record is looked for in the last 65,557 bytes. Of several candidates, the one nearest
//   the end whose directory start checks out wins, except that a candidate with neither
//   irregularity is preferred to one with either (a ZIP stored in another's comment).
// - A ZIP64 locator and record, when present, give the counts and sizes, and the directory is
//   expected to end where the ZIP64 record starts.
// - Names without the UTF-8 flag (bit 11) are CP437, and so are names under the flag that are not
//   well-formed UTF-8, unless an Info-ZIP Unicode path field (0x7075) of the central record gives
//   the name in UTF-8 and its CRC is that of the stored name; then that is the name.
// - Entries whose data would overlap (two records sharing a local header included) or reach past
//   the directory make the reading fail. An entry's data is where its local header puts it: after
//   that header's own name and extra field, whose lengths may differ from the central record's.

#include <cstdint>
#include <string>
#include <vector>

#include "ByteSource.h"
#include "ZipRecords.h"

namespace k38 {

/// Special: a pipe, a device or a socket, which is never created.
enum class ZipEntryKind { File, Folder, Link, Special };

/// One central directory record.
struct ZipEntry {
  std::string name;     ///< the stored name, as UTF-8
  std::string rawName;  ///< the stored name's bytes
  std::uint16_t versionMadeBy = 0;
  std::uint16_t versionNeeded = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;    ///< ZIP64 value when the 32-bit field is escaped
  std::uint64_t uncompressedSize = 0;  ///< likewise
  std::uint64_t localHeaderOffset =
      0;  ///< as recorded (add the directory shift if it is not there)
  std::uint16_t internalAttributes = 0;
  std::uint32_t externalAttributes = 0;
  std::vector<std::uint8_t> extra;  ///< the central extra fields as stored
  ZipEntryKind kind = ZipEntryKind::File;

  bool Encrypted() const { return (flags & zip::kFlagEncrypted) != 0; }
  bool StrongEncryption() const { return (flags & zip::kFlagStrongEncryption) != 0; }
  bool HasDataDescriptor() const { return (flags & zip::kFlagDataDescriptor) != 0; }
};

struct ZipDirectory {
  std::vector<ZipEntry> entries;  ///< directory order, folders included
  std::uint64_t fileSize = 0;
  std::uint64_t directoryStart = 0;  ///< where the directory really starts
  std::uint64_t directorySize = 0;
  std::int64_t directoryShift = 0;  ///< really minus recorded start; irregularity (a) when not 0
  std::uint64_t endRecordEnd = 0;   ///< the end of the end record and its comment
  std::uint64_t trailingBytes = 0;  ///< bytes after that; irregularity (b) when not padding
  bool trailingIrregular = false;
  bool zip64 = false;

  /// Entries that are not folders: what the component lists.
  std::size_t FileCount() const;
};

struct ZipReadResult {
  bool ok = false;
  std::string
      error;  ///< when !ok: what is wrong, as a clause ("the central directory is cut short")
  ZipDirectory directory;
};

/// Reads the end record and the central directory. Never throws (memory exhaustion is an error).
ZipReadResult ReadZipDirectory(ByteSource& source);

/// Where an entry's local header and data are, after checking the local header against the
/// central record (signature, name bytes, method, encryption, and CRC and sizes where the local
/// header carries them).
struct LocalHeaderResult {
  bool ok = false;
  std::string error;  ///< when !ok, a clause ("its local header is missing or damaged")
  std::uint64_t headerStart = 0;
  std::uint64_t dataStart = 0;
};

/// Looks for the local header at the recorded offset first, then shifted like the directory
/// (archives with bytes in front whose offsets were not adjusted).
LocalHeaderResult LocateLocalHeader(ByteSource& source, const ZipDirectory& directory,
                                    const ZipEntry& entry);

}  // namespace k38
