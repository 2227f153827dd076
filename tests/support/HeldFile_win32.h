#pragma once
// Another program holding a file open, as the simulator with the livery loaded holds a texture,
// or a virus scanner a file it is looking at: a process of its own (k38_hold_file.exe), so the
// system sees two programs, not two handles of one.

#include <windows.h>

#include <chrono>
#include <filesystem>

namespace k38::test {

class HeldFile {
 public:
  /// Starts the program, which opens `path` for reading, shares it only as `share` says
  /// (FILE_SHARE_* bits; 0 for not at all), and closes it `holdFor` after it opened it, or at
  /// Release when `holdFor` is zero. Returns once the file is open; throws when the program
  /// cannot open it.
  HeldFile(const std::filesystem::path& path, DWORD share,
           std::chrono::milliseconds holdFor = std::chrono::milliseconds::zero());
  /// Releases the file.
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  /// Tells the program to close the file now (unless its time is up already), and waits until
  /// it has.
  void Release();

 private:
  PROCESS_INFORMATION process_{};
  HANDLE tell_ = nullptr;  // closing it tells the program to let go
};

}  // namespace k38::test
