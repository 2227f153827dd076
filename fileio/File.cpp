// Ownership of the handle, the same on every system; opening and closing are the system's.

#include "File.h"

#include <utility>

namespace k38::fileio {

File::~File() { Close(); }

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

}  // namespace k38::fileio
