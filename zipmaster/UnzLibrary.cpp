/*
 * Loads the unzip library at run time and resolves its entry points by name.
 */
#include "UnzLibrary.h"

namespace k38 {

bool UnzLibrary::Open(const std::string& file, std::string& error) {
  Close();
  library_ = fileio::Library::Load(file, error);
  if (!library_.IsLoaded()) return false;
  file_ = file;
  exec_ = library_.Entry<UnzDllExecFn>("UnzDllExec");
  version_ = library_.Entry<GetUnzDllVersionFn>("GetUnzDllVersion");
  // Succeeds even when an entry point is null.
  return true;
}

void UnzLibrary::Close() {
  // Pointers into the library must not outlive it.
  exec_ = nullptr;
  version_ = nullptr;
  file_.clear();
  library_ = fileio::Library();
}

}  // namespace k38
