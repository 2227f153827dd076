#pragma once
// The unzip library, loaded at run time. The handle is owned here and closed with the object.

#include <string>

#include "Library.h"
#include "UnzDll.h"

namespace k38 {

class UnzLibrary {
 public:
  UnzLibrary() = default;
  UnzLibrary(UnzLibrary&&) noexcept = default;
  UnzLibrary& operator=(UnzLibrary&&) noexcept = default;

  /// Loads `file`: a path when it holds a separator (which must be a regular file), else a name
  /// for the system's library search. On failure, `error` holds the loader's own text (developer
  /// detail).
  bool Open(const std::string& file, std::string& error);
  void Close();
  bool IsOpen() const { return library_.IsLoaded(); }
  /// What was loaded, as it was asked for.
  const std::string& File() const { return file_; }

  /// The entry points, or null when the library lacks them. Never call one without checking.
  UnzDllExecFn Exec() const { return exec_; }
  GetUnzDllVersionFn Version() const { return version_; }

 private:
  fileio::Library library_;
  std::string file_;
  UnzDllExecFn exec_ = nullptr;
  GetUnzDllVersionFn version_ = nullptr;
};

}  // namespace k38
