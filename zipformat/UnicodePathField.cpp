#include "UnicodePathField.h"

#include "Crc32.h"
#include "Utf8.h"
#include "ZipBytes.h"
#include "ZipExtraFields.h"
#include "ZipRecords.h"

namespace k38::zip {

std::optional<UnicodePathField> FindUnicodePath(std::span<const std::uint8_t> extra) {
  constexpr std::size_t kFixed = 5;  // the version byte and the CRC
  for (const ExtraField& f : ExtraFields(extra)) {
    if (f.id == kUnicodePathExtraId && f.data.size() >= kFixed && f.data[0] == 1) {
      return UnicodePathField{zipbytes::Le32(f.data.data() + 1),
                              std::string(f.data.begin() + kFixed, f.data.end())};
    }
  }
  return std::nullopt;
}

std::optional<std::string> UnicodeNameFor(std::string_view headerName,
                                          std::span<const std::uint8_t> extra) {
  std::optional<UnicodePathField> field = FindUnicodePath(extra);
  if (!field || field->name.empty() || field->headerNameCrc != Crc32(headerName) ||
      !text::IsValidUtf8(field->name)) {
    return std::nullopt;
  }
  return std::move(field->name);
}

}  // namespace k38::zip
