#include "Printable.h"

namespace k38::text {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
}

}  // namespace

std::string Printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0u;
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      AppendHex(out, b, 2);
    } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F in UTF-8
      out += "\\u";
      AppendHex(out, next, 4);
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Quoted(std::string_view s) {
  std::string q(1, '"');
  q += Printable(s);
  q += '"';
  return q;
}

}  // namespace k38::text
