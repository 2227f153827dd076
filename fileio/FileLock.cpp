// Ownership of a lock, the same on every system; taking and releasing it are the system's.

#include "FileLock.h"

#include <utility>

namespace k38::fileio {

FileLock::~FileLock() { Release(); }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    name_ = std::move(other.name_);
  }
  return *this;
}

}  // namespace k38::fileio
