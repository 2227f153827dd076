#include "IniEncoding.h"

#include "Utf8.h"

namespace k38::ini {

namespace {

using text::AppendUtf8;

void AppendUnit(std::string& out, std::uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

constexpr bool IsLead(std::uint32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsTrail(std::uint32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One code point of UTF-8 from `pos`; a byte that starts no valid sequence stands for itself in
// Latin-1, so no input is ever dropped. Surrogates are taken: a lone one of the file is kept so.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto decoded = text::DecodeUtf8At(text, pos, text::Surrogates::Accepted);
  if (!decoded) return static_cast<unsigned char>(text[pos++]);
  pos += decoded->length;
  return decoded->code;
}

}  // namespace

FileEncoding DetectEncoding(std::string_view fileBytes) noexcept {
  return fileBytes.starts_with(kUtf16LeBom) ? FileEncoding::Utf16Le : FileEncoding::EightBit;
}

std::string Utf16LeToUtf8(std::string_view fileBytes, std::string& oddByte) {
  const std::size_t units = fileBytes.size() / 2;
  oddByte.assign(fileBytes.substr(units * 2));
  std::string text;
  text.reserve(fileBytes.size());
  const auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(fileBytes[2 * i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(fileBytes[2 * i + 1])) << 8;
  };
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = unitAt(i);
    if (IsLead(unit) && i + 1 < units && IsTrail(unitAt(i + 1))) {
      AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(text, unit);  // a lone surrogate too, so it comes back as it was
    }
  }
  return text;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::uint32_t code = NextCodePoint(text, pos);
    if (code >= 0x10000) {
      AppendUnit(bytes, 0xD800 + ((code - 0x10000) >> 10));
      AppendUnit(bytes, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      AppendUnit(bytes, code);
    }
  }
  return bytes;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string Utf8ToLatin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::uint32_t code = NextCodePoint(text, pos);
    out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
  }
  return out;
}

}  // namespace k38::ini
