#pragma once
// The archive as one entry's unpacking reads it: a small entry's local header and data are read
// from the file in one go beforehand, and every read inside that range (the header check, the
// engine's reads, which go back and forth) is served from memory. Reads outside it go to the file.
// A small entry thus costs one read instead of one per header field and engine request.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteSource.h"

namespace k38::unz {

class EntryPrefetch final : public ByteSource {
 public:
  /// Entries whose local header and data take more than this are read as they are needed.
  static constexpr std::size_t kMaxPrefetch = std::size_t{256} * 1024;

  /// `file` may be shared with other prefetches, on other threads: it is only read at offsets.
  explicit EntryPrefetch(std::shared_ptr<ByteSource> file) : file_(std::move(file)) {}

  /// Replaces the range in memory by `length` bytes from `offset` (fewer at the end of the
  /// file); a length over kMaxPrefetch, or a failed read, leaves none.
  void Load(std::uint64_t offset, std::uint64_t length);

  std::uint64_t Size() const override { return file_->Size(); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override;

 private:
  std::shared_ptr<ByteSource> file_;
  std::uint64_t start_ = 0;
  std::vector<std::uint8_t> bytes_;  // the range in memory; its capacity is kept between entries
};

}  // namespace k38::unz
