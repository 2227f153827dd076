// Moving a temporary file, the same on every system: the old one of the target is removed
// as it is destroyed, and the moved-from one removes nothing.

#include "TempFile.h"

#include <utility>

namespace k38::fileio {

TempFile::TempFile(TempFile&& other) noexcept
    : folder_(other.folder_),
      file_(std::move(other.file_)),
      name_(std::move(other.name_)),
      prefix_(std::move(other.prefix_)),
      done_(std::exchange(other.done_, true)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    TempFile old(std::move(*this));
    folder_ = other.folder_;
    file_ = std::move(other.file_);
    name_ = std::move(other.name_);
    prefix_ = std::move(other.prefix_);
    done_ = std::exchange(other.done_, true);
  }
  return *this;
}

}  // namespace k38::fileio
