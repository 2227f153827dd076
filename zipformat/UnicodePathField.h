#pragma once
// Info-ZIP's Unicode path extra field (0x7075): the entry's name in UTF-8, stored beside a header
// name in some code page by Info-ZIP's zip and several Windows tools. Version 1 holds the CRC-32
// of the header's name, so a tool that renamed the entry and left the field alone is found out.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace k38::zip {

/// The field as stored.
struct UnicodePathField {
  std::uint32_t headerNameCrc = 0;
  std::string name;
};

/// The first Unicode path field of version 1 among `extra`, if there is one.
std::optional<UnicodePathField> FindUnicodePath(std::span<const std::uint8_t> extra);

/// The name the field gives to the entry whose header holds `headerName`: only when its CRC is
/// that of `headerName` and it is well-formed UTF-8 that names something.
std::optional<std::string> UnicodeNameFor(std::string_view headerName,
                                          std::span<const std::uint8_t> extra);

}  // namespace k38::zip
