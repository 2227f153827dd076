#include <windows.h>

#include <filesystem>
#include <utility>

#include "File.h"
#include "Library.h"
#include "LongPath_win32.h"
#include "Win32Text_win32.h"

namespace k38::fileio {

Library::~Library() {
  if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

Library::Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Library Library::Load(const std::string& file, std::string& error) {
  std::filesystem::path path(Wide(file));
  if (file.find_first_of("/\\") != std::string::npos) {
    FileError refused;
    File::OpenForReading(path, refused);
    if (refused) {
      error = file + ": " + refused.Message();
      return {};
    }
    // LoadLibraryW searches for a relative path as for a bare name; a full path is taken as it
    // is, in the long form where it needs one.
    std::error_code ignored;
    path = SystemPath(std::filesystem::absolute(path, ignored));
  }
  // No "cannot find the library" box of the system's own: the caller reports the failure.
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const HMODULE module = ::LoadLibraryW(path.c_str());
  const DWORD code = ::GetLastError();
  ::SetErrorMode(oldMode);
  if (module == nullptr) {
    error = file + ": " + SystemMessage(code);
    return {};
  }
  error.clear();
  return Library(module);
}

void* Library::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace k38::fileio
