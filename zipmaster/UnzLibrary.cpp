#include "UnzLibrary.h"

#include <dlfcn.h>

namespace k38 {

void UnzLibrary::Closer::operator()(void* handle) const { ::dlclose(handle); }

bool UnzLibrary::Open(const std::string& file, std::string& error) {
  Close();
  ::dlerror();
  // RTLD_NOW: a library whose own dependencies are missing fails here, not in the middle of a run.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    error = why != nullptr ? why : "unknown loader error";
    return false;
  }
  handle_.reset(handle);
  file_ = file;
  exec_ = reinterpret_cast<UnzDllExecFn>(::dlsym(handle, "UnzDllExec"));
  version_ = reinterpret_cast<GetUnzDllVersionFn>(::dlsym(handle, "GetUnzDllVersion"));
  error.clear();
  return true;
}

void UnzLibrary::Close() {
  exec_ = nullptr;
  version_ = nullptr;
  file_.clear();
  handle_.reset();
}

}  // namespace k38
