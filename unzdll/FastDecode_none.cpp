#include "FastDecode.h"

// This build has no decoder of its own: the engine decodes every entry.

namespace k38::unz {

std::optional<std::string> FastDecode(ByteSource&, std::uint64_t, const ZipEntry&, OutputFile&,
                                      Callbacks&, const std::string&, bool& inData) {
  inData = false;
  return std::nullopt;
}

}  // namespace k38::unz
