#pragma once
// The extra fields that follow a local or central header's name: id, length, data, repeated.
// Every reader of them walks this one iterator, so all agree on where a malformed list ends.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>

#include "ZipBytes.h"

namespace k38::zip {

/// One extra field.
struct ExtraField {
  std::uint16_t id = 0;
  std::span<const std::uint8_t> data;   ///< after the id and length
  std::span<const std::uint8_t> whole;  ///< id, length and data, as stored
};

/// The extra fields of one header, in stored order. The walk ends at the first field whose
/// stated length runs past the end: a malformed tail is not a field.
class ExtraFields {
 public:
  explicit ExtraFields(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ExtraField;
    using difference_type = std::ptrdiff_t;
    using pointer = const ExtraField*;
    using reference = const ExtraField&;

    Iterator() = default;
    Iterator(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes) { Load(at); }
    reference operator*() const { return field_; }
    pointer operator->() const { return &field_; }
    Iterator& operator++() {
      Load(at_ + field_.whole.size());
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }

   private:
    static constexpr std::size_t kHeader = 4;
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

    void Load(std::size_t at) {
      at_ = kEnd;
      if (at > bytes_.size() || bytes_.size() - at < kHeader) return;
      const std::size_t length = zipbytes::Le16(bytes_.data() + at + 2);
      if (length > bytes_.size() - at - kHeader) return;
      at_ = at;
      field_.id = zipbytes::Le16(bytes_.data() + at);
      field_.whole = bytes_.subspan(at, kHeader + length);
      field_.data = field_.whole.subspan(kHeader);
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = kEnd;
    ExtraField field_;
  };

  Iterator begin() const { return Iterator(bytes_, 0); }
  Iterator end() const { return Iterator(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

/// The first extra field with `id`, if there is one.
inline std::optional<ExtraField> FindExtraField(std::span<const std::uint8_t> bytes,
                                                std::uint16_t id) {
  for (const ExtraField& f : ExtraFields(bytes)) {
    if (f.id == id) return f;
  }
  return std::nullopt;
}

}  // namespace k38::zip
