#include "ByteSource.h"

#include <cstring>

namespace k38 {

bool MemoryByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  if (length != 0) std::memcpy(buffer, bytes_.data() + offset, length);
  return true;
}

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::filesystem::path& path,
                                                     fileio::FileError& error) {
  fileio::File file = fileio::File::OpenForReading(path, error);
  fileio::FileIdentity identity;
  if (!error) error = file.Identity(identity);
  if (error) return nullptr;
  return std::unique_ptr<FileByteSource>(new FileByteSource(std::move(file), identity.size));
}

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::filesystem::path& path,
                                                     int& error) {
  fileio::FileError failed;
  auto source = Open(path, failed);
  error = failed.Code().value();
  return source;
}

bool FileByteSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) {
  if (offset > size_ || length > size_ - offset) return false;
  fileio::FileError error;
  return file_.ReadAt(offset, buffer, length, error) == length;
}

}  // namespace k38
