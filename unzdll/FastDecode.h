#pragma once
// A decoder of our own choosing for the common entries (unencrypted, stored or deflated), where
// the build has a faster one than the engine's; every other entry, and every entry on a build
// without one, goes to the engine. Only the decoding differs: the entry's header is still read
// by the engine, and the sizes, CRC and refusal texts are the ones the engine path gives.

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

}  // namespace k38::unz
