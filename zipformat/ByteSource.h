#pragma once
// Random access to an archive's bytes: a file for the real thing, memory for the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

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
  /// Opens `path` for reading. Returns null and sets `error` (an errno value) on failure; a
  /// folder is refused with EISDIR.
  static std::unique_ptr<FileByteSource> Open(const std::filesystem::path& path, int& error);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override;

 private:
  FileByteSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

}  // namespace k38
