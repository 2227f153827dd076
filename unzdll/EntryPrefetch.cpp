#include "EntryPrefetch.h"

#include <algorithm>
#include <cstring>

namespace k38::unz {

void EntryPrefetch::Load(std::uint64_t offset, std::uint64_t length) {
  bytes_.clear();
  const std::uint64_t size = file_->Size();
  if (offset >= size || length > kMaxPrefetch) return;
  const auto n = static_cast<std::size_t>(std::min(length, size - offset));
  bytes_.resize(n);
  if (!file_->ReadAt(offset, bytes_.data(), n)) {
    bytes_.clear();
    return;
  }
  start_ = offset;
}

bool EntryPrefetch::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) {
  if (offset >= start_ && offset - start_ <= bytes_.size() &&
      length <= bytes_.size() - (offset - start_)) {
    if (length > 0) std::memcpy(buffer, bytes_.data() + (offset - start_), length);
    return true;
  }
  return file_->ReadAt(offset, buffer, length);
}

}  // namespace k38::unz
