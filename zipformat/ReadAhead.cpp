#include "ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace k38 {

bool ReadAhead::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) {
  const auto inBlock = [&] {
    return offset >= start_ && offset - start_ <= block_.size() &&
           length <= block_.size() - (offset - start_);
  };
  if (!inBlock()) {
    // Longer reads (a large comment, say) go to the file as they are.
    if (length > kBlock / 2 || offset >= file_.Size()) return file_.ReadAt(offset, buffer, length);
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, file_.Size() - offset));
    block_.resize(n);
    if (!file_.ReadAt(offset, block_.data(), n)) {
      block_.clear();
      return false;
    }
    start_ = offset;
    if (!inBlock()) return false;  // the read runs past the end of the file
  }
  if (length > 0) std::memcpy(buffer, block_.data() + (offset - start_), length);
  return true;
}

}  // namespace k38
