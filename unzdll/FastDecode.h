#pragma once
// What the build's choice of codec (K38_FAST_INFLATE) gives the library: a decoder of its own for
// the common entries (unencrypted, stored or deflated), where it has one faster than the engine's,
// and the CRC-32 that every entry's data is checked with. Every other entry, and every entry of a
// build without such a decoder, goes to the engine. Only the decoding differs: the entry's header
// is still read by the engine, and the sizes, CRC and refusal texts are EntryWriter's on both
// paths.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ByteSource.h"
#include "Callbacks.h"
#include "OutputFile.h"
#include "ZipDirectory.h"

namespace k38::unz {

/// Decodes `entry`'s data, its `compressedSize` bytes from `dataStart` in `source`, into `out`,
/// or declines (nullopt) before reading anything. The directory's sizes and CRC are the ones
/// checked (with a data descriptor the local header holds none). Otherwise as CopyEntryData: an
/// empty result means complete and verified, else a clause saying why not, with `inData` set when
/// the data itself is at fault (a damaged stream, a CRC that does not match, an unreadable
/// archive). `shown` is the entry as shown in progress calls.
std::optional<std::string> FastDecode(ByteSource& source, std::uint64_t dataStart,
                                      const ZipEntry& entry, OutputFile& out, Callbacks& cb,
                                      const std::string& shown, bool& inData);

/// `crc` (the CRC-32 of ZIP and gzip, 0 for no bytes) continued over `size` bytes at `p`.
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t size);

}  // namespace k38::unz
