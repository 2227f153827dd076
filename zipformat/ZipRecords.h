#pragma once
// The fixed parts of the ZIP records (PKWARE's APPNOTE): their signatures, sizes and fields, read
// from stored bytes and written back. Names, extra fields and comments follow a record; their
// lengths are fields here, their bytes are the caller's.

#include <cstdint>
#include <vector>

namespace k38::zip {

/// Record signatures, as the little-endian value of their first four bytes ("PK\3\4" ...).
inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
/// The digital signature record that may close a central directory.
inline constexpr std::uint32_t kDirectorySignatureSignature = 0x05054b50;

/// A 16- or 32-bit field with this value means "see the ZIP64 record or extra field".
inline constexpr std::uint16_t kEscaped16 = 0xFFFF;
inline constexpr std::uint32_t kEscaped32 = 0xFFFFFFFF;
inline constexpr std::uint64_t kMaxCommentLength = 0xFFFF;

/// General purpose flag bits.
inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr std::uint16_t kFlagUtf8Names = 0x0800;

/// The method of entries encrypted with AES (the real one is in their AES extra field).
inline constexpr std::uint16_t kMethodAes = 99;

/// Extra field ids.
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
inline constexpr std::uint16_t kUnicodePathExtraId = 0x7075;   ///< Info-ZIP
inline constexpr std::uint16_t kExtendedTimeExtraId = 0x5455;  ///< Info-ZIP, "UT"

/// A local file header, without its name and extra field.
struct LocalHeader {
  static constexpr std::uint32_t kSignature = kLocalHeaderSignature;
  static constexpr std::uint64_t kSize = 30;
  std::uint16_t versionNeeded = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint16_t nameLength = 0;
  std::uint16_t extraLength = 0;

  /// `p` holds kSize bytes; the signature is the caller's to check.
  static LocalHeader Decode(const std::uint8_t* p);
};

/// A central directory header, without its name, extra field and comment.
struct CentralHeader {
  static constexpr std::uint32_t kSignature = kCentralHeaderSignature;
  static constexpr std::uint64_t kSize = 46;
  std::uint16_t versionMadeBy = 0;
  std::uint16_t versionNeeded = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint16_t nameLength = 0;
  std::uint16_t extraLength = 0;
  std::uint16_t commentLength = 0;
  std::uint16_t diskStart = 0;
  std::uint16_t internalAttributes = 0;
  std::uint32_t externalAttributes = 0;
  std::uint32_t localHeaderOffset = 0;

  static CentralHeader Decode(const std::uint8_t* p);
  void AppendTo(std::vector<std::uint8_t>& out) const;
};

/// The end of central directory record, without its comment.
struct EndRecord {
  static constexpr std::uint32_t kSignature = kEndRecordSignature;
  static constexpr std::uint64_t kSize = 22;
  std::uint16_t disk = 0;
  std::uint16_t directoryDisk = 0;
  std::uint16_t countOnDisk = 0;
  std::uint16_t count = 0;
  std::uint32_t directorySize = 0;
  std::uint32_t directoryOffset = 0;
  std::uint16_t commentLength = 0;

  static EndRecord Decode(const std::uint8_t* p);
  void AppendTo(std::vector<std::uint8_t>& out) const;
};

/// The ZIP64 end of central directory locator, which sits right before the end record.
struct Zip64Locator {
  static constexpr std::uint32_t kSignature = kZip64LocatorSignature;
  static constexpr std::uint64_t kSize = 20;
  std::uint32_t endRecordDisk = 0;
  std::uint64_t endRecordOffset = 0;
  std::uint32_t diskCount = 1;

  static Zip64Locator Decode(const std::uint8_t* p);
  void AppendTo(std::vector<std::uint8_t>& out) const;
};

/// The ZIP64 end of central directory record (version 1), without its extensible data.
struct Zip64EndRecord {
  static constexpr std::uint32_t kSignature = kZip64EndRecordSignature;
  static constexpr std::uint64_t kSize = 56;
  /// The size of the record after this field: kSize - 12 without extensible data.
  std::uint64_t recordSize = kSize - 12;
  std::uint16_t versionMadeBy = 0;
  std::uint16_t versionNeeded = 0;
  std::uint32_t disk = 0;
  std::uint32_t directoryDisk = 0;
  std::uint64_t countOnDisk = 0;
  std::uint64_t count = 0;
  std::uint64_t directorySize = 0;
  std::uint64_t directoryOffset = 0;

  static Zip64EndRecord Decode(const std::uint8_t* p);
  void AppendTo(std::vector<std::uint8_t>& out) const;
};

}  // namespace k38::zip
