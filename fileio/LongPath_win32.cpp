#include "LongPath_win32.h"

#include <windows.h>

#include <string_view>

namespace k38::fileio {

namespace {

constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kDevice = L"\\\\.\\";
constexpr std::wstring_view kNtObjects = L"\\??\\";

// Win32's own resolution of `path`, or empty when it has none (an empty or malformed path, whose
// refusal the system itself then gives).
std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the length it needs, its terminator included
  }
}

}  // namespace

std::wstring SystemPath(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  if (given.starts_with(kExtended) || given.starts_with(kDevice) || given.starts_with(kNtObjects)) {
    return given;
  }
  const std::wstring full = FullPath(given);
  if (full.size() < kLongPathFrom || full.starts_with(kDevice) || full.starts_with(kExtended)) {
    return given;
  }
  if (full.starts_with(L"\\\\")) return std::wstring(kExtended) + L"UNC" + full.substr(1);
  return std::wstring(kExtended) + full;
}

}  // namespace k38::fileio
