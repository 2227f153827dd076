// What is the same on every system: moving a temporary file (the old one of the target is
// removed as it is destroyed, and the moved-from one removes nothing), and the random end of a
// hidden name.

#include "TempFile.h"

#include <random>
#include <utility>

namespace k38::fileio {

std::string TempFile::RandomNamePart() {
  static constexpr char kDigits[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kDigits - 2);
  std::string part(6, '\0');
  for (char& c : part) c = kDigits[pick(generator)];
  return part;
}

TempFile::TempFile(TempFile&& other) noexcept
    : folder_(other.folder_),
      file_(std::move(other.file_)),
      name_(std::move(other.name_)),
      prefix_(std::move(other.prefix_)),
      done_(std::exchange(other.done_, true)),
      attributes_(other.attributes_) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    TempFile old(std::move(*this));
    folder_ = other.folder_;
    file_ = std::move(other.file_);
    name_ = std::move(other.name_);
    prefix_ = std::move(other.prefix_);
    done_ = std::exchange(other.done_, true);
    attributes_ = other.attributes_;
  }
  return *this;
}

}  // namespace k38::fileio
