#include <dlfcn.h>

#include <utility>

#include "File.h"
#include "Library.h"

namespace k38::fileio {

Library::~Library() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

Library::Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Library Library::Load(const std::string& file, std::string& error) {
  if (file.find('/') != std::string::npos) {
    FileError refused;
    File::OpenForReading(file, refused);
    if (refused) {
      error = file + ": cannot open shared object file: " + refused.Message();
      return {};
    }
  }
  ::dlerror();
  // RTLD_NOW: a library whose own dependencies are missing fails here, not in the middle of a run.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = why != nullptr ? why : "unknown loader error";
    return {};
  }
  error.clear();
  return Library(handle);
}

void* Library::Symbol(const char* name) const {
  return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace k38::fileio
