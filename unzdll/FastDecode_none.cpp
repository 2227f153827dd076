#include <zlib.h>

#include "FastDecode.h"

// This build has no decoder of its own: the engine decodes every entry, and the CRC is zlib's,
// the one the engine itself would use.

namespace k38::unz {

std::optional<std::string> FastDecode(ByteSource&, std::uint64_t, const ZipEntry&, OutputFile&,
                                      Callbacks&, const std::string&, bool& inData) {
  inData = false;
  return std::nullopt;
}

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t size) {
  return static_cast<std::uint32_t>(crc32_z(crc, p, size));
}

}  // namespace k38::unz
