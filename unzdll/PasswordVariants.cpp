#include "PasswordVariants.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "Cp437.h"

namespace k38::unz {
namespace {

using ByteOf = std::map<std::string, char>;  // a character's UTF-8 form -> its code page byte

std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
  return out;
}

const ByteOf& Cp437Bytes() {
  static const ByteOf table = [] {
    ByteOf t;
    for (int b = 0x80; b <= 0xFF; ++b)
      t[Cp437ToUtf8(std::string(1, static_cast<char>(b)))] = static_cast<char>(b);
    return t;
  }();
  return table;
}

// The upper half of Windows-1252: 0x80..0x9F differ from Latin-1 (0 where the byte is unused).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const ByteOf& Cp1252Bytes() {
  static const ByteOf table = [] {
    ByteOf t;
    for (int b = 0x80; b <= 0x9F; ++b) {
      if (kCp1252High[b - 0x80] != 0) t[Utf8Of(kCp1252High[b - 0x80])] = static_cast<char>(b);
    }
    for (int b = 0xA0; b <= 0xFF; ++b) t[Utf8Of(static_cast<char32_t>(b))] = static_cast<char>(b);
    return t;
  }();
  return table;
}

// `utf8` in the code page, or nothing when a character is not in it (or the text is not UTF-8).
std::optional<std::string> Encode(const std::string& utf8, const ByteOf& bytes) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1) {
      out += utf8[i++];
      continue;
    }
    const auto found = bytes.find(utf8.substr(i, length));
    if (found == bytes.end()) return std::nullopt;
    out += found->second;
    i += length;
  }
  return out;
}

}  // namespace

std::vector<std::string> PasswordVariants(const std::string& typed) {
  std::vector<std::string> forms{typed};
  for (const ByteOf* page : {&Cp437Bytes(), &Cp1252Bytes()}) {
    std::optional<std::string> form = Encode(typed, *page);
    if (form && std::find(forms.begin(), forms.end(), *form) == forms.end()) {
      forms.push_back(std::move(*form));
    }
  }
  return forms;
}

}  // namespace k38::unz
