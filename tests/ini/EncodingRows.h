#pragma once
// The read and write tables run twice: on the 8-bit file as written in the row, and on the same
// text saved as UTF-16 LE with its byte order mark, as a text editor's "Unicode" save does.

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace k38::test {

enum class Encoding { EightBit, Utf16 };

/// The row's 8-bit (Latin-1) text as the file of `encoding` holds it.
inline std::string AsFile(std::string_view latin1, Encoding encoding) {
  if (encoding == Encoding::EightBit) return std::string(latin1);
  std::string bytes = "\xFF\xFE";
  for (const char c : latin1) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

/// Each row with both encodings, except rows marked eightBitOnly (bytes that mean something only
/// in an 8-bit file, such as a UTF-8 byte order mark), which run once.
template <typename Row>
std::vector<std::tuple<Row, Encoding>> WithEncodings(const std::vector<Row>& rows) {
  std::vector<std::tuple<Row, Encoding>> all;
  for (const Row& row : rows) {
    all.emplace_back(row, Encoding::EightBit);
    if (!row.eightBitOnly) all.emplace_back(row, Encoding::Utf16);
  }
  return all;
}

inline const char* Suffix(Encoding encoding) {
  return encoding == Encoding::EightBit ? "" : "_utf16";
}

}  // namespace k38::test
