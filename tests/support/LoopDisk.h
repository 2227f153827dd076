#pragma once
// A small file system of a test's own, on a loop device, for what only a real disk shows: write
// errors that appear at write-back, long after write() succeeded, and whole-second file times.
// The image lives on a tmpfs of its own, mounted for it; when that tmpfs is full, every data block
// the file system allocates afterwards fails at write-back (a loop device can only grow its image
// into free room). Needs root (mount, loop devices) and mke2fs; where the system refuses, Make
// says why, and the test skips, or fails where every test must run (LoopDisksRequired).
// Linux only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace k38::test {

class LoopDisk {
 public:
  struct Layout {
    std::uint64_t storeBytes = std::uint64_t{8} << 20;  ///< the tmpfs that holds the image
    std::uint64_t imageBytes = std::uint64_t{64} << 20;
    /// mke2fs's options ("-t ext2", "-I 128" for whole-second times, ...).
    std::vector<std::string> format{"-t", "ext2", "-b", "4096"};
  };

  /// Makes the image in `folder` (made when missing; it must stay until the object is gone),
  /// formats it, attaches a free loop device and mounts it. Null with `refusal` saying why.
  static std::unique_ptr<LoopDisk> Make(const std::filesystem::path& folder, const Layout& layout,
                                        std::string& refusal);
  ~LoopDisk();
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  /// Where the file system is mounted.
  const std::filesystem::path& Root() const { return root_; }

  /// Writes out what is on the file system so far, then takes every free byte of the image's
  /// tmpfs: from then on the file system's new data blocks never reach the image, so every
  /// flush of them fails and they read as zeros once dropped from the cache.
  void FillStore() const;

  /// The bytes of `file` as the disk holds them: its pages are written out (errors ignored) and
  /// dropped from the cache before it is read, so what never reached the disk reads as the disk
  /// has it. Throws when the file cannot be opened.
  static std::string ReadFromDisk(const std::filesystem::path& file);

 private:
  LoopDisk() = default;

  std::filesystem::path store_;
  std::filesystem::path root_;
  bool storeMounted_ = false;
  bool rootMounted_ = false;
};

/// Whether tests that need a loop disk must run rather than skip: where every test must run (the
/// environment sets CI or K38_REQUIRE_LOOP_DISKS, as scripts/test.sh does).
bool LoopDisksRequired();

}  // namespace k38::test
