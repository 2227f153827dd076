#pragma once
// The read and write tables run three times: on the 8-bit file as written in the row, and on the
// same text saved as UTF-16 with its byte order mark, little-endian as a text editor's "Unicode"
// save makes it and big-endian as its "Unicode big endian" save does.

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace k38::test {

enum class Encoding { EightBit, Utf16, Utf16Be };

/// The row's 8-bit (Latin-1) text as the file of `encoding` holds it.
inline std::string AsFile(std::string_view latin1, Encoding encoding) {
  if (encoding == Encoding::EightBit) return std::string(latin1);
  const bool bigEndian = encoding == Encoding::Utf16Be;
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : latin1) {
    bytes.push_back(bigEndian ? '\0' : c);
    bytes.push_back(bigEndian ? c : '\0');
  }
  return bytes;
}

/// Each row with every encoding, except rows marked eightBitOnly (bytes that mean something only
/// in an 8-bit file, such as a UTF-8 byte order mark), which run once.
template <typename Row>
std::vector<std::tuple<Row, Encoding>> WithEncodings(const std::vector<Row>& rows) {
  std::vector<std::tuple<Row, Encoding>> all;
  for (const Row& row : rows) {
    all.emplace_back(row, Encoding::EightBit);
    if (row.eightBitOnly) continue;
    all.emplace_back(row, Encoding::Utf16);
    all.emplace_back(row, Encoding::Utf16Be);
  }
  return all;
}

inline const char* Suffix(Encoding encoding) {
  switch (encoding) {
    case Encoding::EightBit:
      break;
    case Encoding::Utf16:
      return "_utf16";
    case Encoding::Utf16Be:
      return "_utf16be";
  }
  return "";
}

}  // namespace k38::test
