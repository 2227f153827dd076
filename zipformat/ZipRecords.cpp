#include "ZipRecords.h"

#include "ZipBytes.h"

namespace k38::zip {

using zipbytes::Le16;
using zipbytes::Le32;
using zipbytes::Le64;
using zipbytes::Put16;
using zipbytes::Put32;
using zipbytes::Put64;

LocalHeader LocalHeader::Decode(const std::uint8_t* p) {
  LocalHeader h;
  h.versionNeeded = Le16(p + 4);
  h.flags = Le16(p + 6);
  h.method = Le16(p + 8);
  h.dosTime = Le16(p + 10);
  h.dosDate = Le16(p + 12);
  h.crc32 = Le32(p + 14);
  h.compressedSize = Le32(p + 18);
  h.uncompressedSize = Le32(p + 22);
  h.nameLength = Le16(p + 26);
  h.extraLength = Le16(p + 28);
  return h;
}

CentralHeader CentralHeader::Decode(const std::uint8_t* p) {
  CentralHeader h;
  h.versionMadeBy = Le16(p + 4);
  h.versionNeeded = Le16(p + 6);
  h.flags = Le16(p + 8);
  h.method = Le16(p + 10);
  h.dosTime = Le16(p + 12);
  h.dosDate = Le16(p + 14);
  h.crc32 = Le32(p + 16);
  h.compressedSize = Le32(p + 20);
  h.uncompressedSize = Le32(p + 24);
  h.nameLength = Le16(p + 28);
  h.extraLength = Le16(p + 30);
  h.commentLength = Le16(p + 32);
  h.diskStart = Le16(p + 34);
  h.internalAttributes = Le16(p + 36);
  h.externalAttributes = Le32(p + 38);
  h.localHeaderOffset = Le32(p + 42);
  return h;
}

void CentralHeader::AppendTo(std::vector<std::uint8_t>& out) const {
  Put32(out, kSignature);
  Put16(out, versionMadeBy);
  Put16(out, versionNeeded);
  Put16(out, flags);
  Put16(out, method);
  Put16(out, dosTime);
  Put16(out, dosDate);
  Put32(out, crc32);
  Put32(out, compressedSize);
  Put32(out, uncompressedSize);
  Put16(out, nameLength);
  Put16(out, extraLength);
  Put16(out, commentLength);
  Put16(out, diskStart);
  Put16(out, internalAttributes);
  Put32(out, externalAttributes);
  Put32(out, localHeaderOffset);
}

EndRecord EndRecord::Decode(const std::uint8_t* p) {
  EndRecord r;
  r.disk = Le16(p + 4);
  r.directoryDisk = Le16(p + 6);
  r.countOnDisk = Le16(p + 8);
  r.count = Le16(p + 10);
  r.directorySize = Le32(p + 12);
  r.directoryOffset = Le32(p + 16);
  r.commentLength = Le16(p + 20);
  return r;
}

void EndRecord::AppendTo(std::vector<std::uint8_t>& out) const {
  Put32(out, kSignature);
  Put16(out, disk);
  Put16(out, directoryDisk);
  Put16(out, countOnDisk);
  Put16(out, count);
  Put32(out, directorySize);
  Put32(out, directoryOffset);
  Put16(out, commentLength);
}

Zip64Locator Zip64Locator::Decode(const std::uint8_t* p) {
  Zip64Locator l;
  l.endRecordDisk = Le32(p + 4);
  l.endRecordOffset = Le64(p + 8);
  l.diskCount = Le32(p + 16);
  return l;
}

void Zip64Locator::AppendTo(std::vector<std::uint8_t>& out) const {
  Put32(out, kSignature);
  Put32(out, endRecordDisk);
  Put64(out, endRecordOffset);
  Put32(out, diskCount);
}

Zip64EndRecord Zip64EndRecord::Decode(const std::uint8_t* p) {
  Zip64EndRecord r;
  r.recordSize = Le64(p + 4);
  r.versionMadeBy = Le16(p + 12);
  r.versionNeeded = Le16(p + 14);
  r.disk = Le32(p + 16);
  r.directoryDisk = Le32(p + 20);
  r.countOnDisk = Le64(p + 24);
  r.count = Le64(p + 32);
  r.directorySize = Le64(p + 40);
  r.directoryOffset = Le64(p + 48);
  return r;
}

void Zip64EndRecord::AppendTo(std::vector<std::uint8_t>& out) const {
  Put32(out, kSignature);
  Put64(out, recordSize);
  Put16(out, versionMadeBy);
  Put16(out, versionNeeded);
  Put32(out, disk);
  Put32(out, directoryDisk);
  Put64(out, countOnDisk);
  Put64(out, count);
  Put64(out, directorySize);
  Put64(out, directoryOffset);
}

}  // namespace k38::zip
