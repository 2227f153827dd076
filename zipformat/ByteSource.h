#pragma once
// Random access to an archive's bytes: a file for the real thing, memory for the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>

#include "File.h"
#include "FileError.h"

namespace k38 {

/// Bytes that can be read at any offset.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  /// Reads exactly `length` bytes at `offset`; false when they are not all there or a read fails.
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) = 0;
};

/// A byte source over a caller's buffer, which must outlive it.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

/// A byte source over an open file. The size is taken when the file is opened.
class FileByteSource final : public ByteSource {
 public:
  /// Opens `path` for reading without blocking. Returns null and sets `error` on failure; a
  /// folder, a pipe or a device is refused (FileError::NotRegularFile).
  static std::unique_ptr<FileByteSource> Open(const std::filesystem::path& path,
                                              fileio::FileError& error);
  /// As above, with the error's system code (errno): EISDIR for a folder, EINVAL for another
  /// file that is not a regular one.
  static std::unique_ptr<FileByteSource> Open(const std::filesystem::path& path, int& error);

  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override;

 private:
  FileByteSource(fileio::File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  fileio::File file_;
  std::uint64_t size_;
};

}  // namespace k38
