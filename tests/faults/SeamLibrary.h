#pragma once
// The tests' build of the unzip library (UnzDllTestSeams.cpp): the shipped library and one more
// entry point, which fixes the number of worker threads.

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace k38::test {

/// The tests' build of "UNZDLL.DLL".
inline std::filesystem::path SeamUnzDll() { return K38_SEAM_UNZDLL_PATH; }

/// Holds the library file at `path` loaded with `workers` worker threads (1: the caller's thread
/// alone) while it lives. The component, loading the same file, gets this same loaded copy.
class FixedWorkers {
 public:
  FixedWorkers(const std::filesystem::path& path, unsigned workers)
      : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
    set_ = reinterpret_cast<void (*)(unsigned)>(::dlsym(handle_, "UnzSetWorkersForTesting"));
    if (set_ == nullptr) throw std::runtime_error(path.string() + " is not the tests' build");
    set_(workers);
  }
  ~FixedWorkers() {
    set_(0);
    ::dlclose(handle_);
  }
  FixedWorkers(const FixedWorkers&) = delete;
  FixedWorkers& operator=(const FixedWorkers&) = delete;

 private:
  void* handle_;
  void (*set_)(unsigned) = nullptr;
};

}  // namespace k38::test
