#pragma once
// Shared by the Windows implementation files: names are UTF-8 inside the program and UTF-16 at
// the system's calls, and a system error code as a reason a user may read.

#include <windows.h>

#include <string>
#include <string_view>

#include "FileError.h"

namespace k38::fileio {

inline std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
  return wide;
}

inline std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
  return utf8;
}

/// The system's text for `code`, without the closing full stop and line break it comes with, so
/// that it reads like the other reasons inside a sentence.
std::string SystemMessage(DWORD code);

/// `code` (a GetLastError value) as the layer's error: the common codes as their portable
/// conditions, so that callers decide by std::errc alike on every system.
FileError ErrorFromSystem(DWORD code);

}  // namespace k38::fileio
