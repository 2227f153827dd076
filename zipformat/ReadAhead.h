#pragma once
// The archive as the directory reader reads it: in blocks of kBlock bytes, each read once, so the
// central records and the local headers checked against them (a few small fields each) cost one
// system call per block instead of several per entry.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteSource.h"

namespace k38 {

class ReadAhead final : public ByteSource {
 public:
  static constexpr std::size_t kBlock = std::size_t{128} * 1024;

  /// `file` must outlive the object.
  explicit ReadAhead(ByteSource& file) : file_(file) {}

  std::uint64_t Size() const override { return file_.Size(); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override;

 private:
  ByteSource& file_;
  std::uint64_t start_ = 0;
  std::vector<std::uint8_t> block_;
};

}  // namespace k38
