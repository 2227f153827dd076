#include "CoreText.h"

#include <windows.h>

namespace vcl {
namespace {

constexpr UINT kWindows1252 = 1252;

std::wstring Decode(UINT codePage, DWORD flags, std::string_view text) {
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (wide <= 0) {
    return {};
  }
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, out.data(), wide);
  return out;
}

}  // namespace

std::wstring FromCoreText(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  std::wstring utf8 = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  if (!utf8.empty()) {
    return utf8;
  }
  return Decode(kWindows1252, 0, text);
}

std::string ToCoreText(std::wstring_view text) {
  const int size = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return {};
  }
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace vcl
