#pragma once
// A file being unpacked: written to a temporary file in its folder and renamed into place only
// when complete, so a failure never leaves a partial file nor destroys an old one.

#include <ctime>
#include <string>

namespace k38::unz {

class OutputFile {
 public:
  /// Creates a new temporary file in the folder `folderFd`. On failure `IsOpen()` is false and
  /// `error` holds the errno value.
  OutputFile(int folderFd, int& error);
  /// Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  /// Writes all of it; false with `error` (errno) otherwise.
  bool Write(const void* data, std::size_t length, int& error);
  /// Sets the file's modification time (best effort: a failure loses only the time).
  void SetModificationTime(std::time_t seconds, long nanoseconds);

  enum class Commit { Done, Kept, Failed };
  /// Closes the file and gives it its name. With `replace`, an existing file or link of that name
  /// is replaced (a link itself, never its target); without, an existing name is kept and the new
  /// file dropped (Kept). Failed sets `error`.
  Commit CommitAs(const std::string& name, bool replace, int& error);

 private:
  int folderFd_;
  int fd_ = -1;
  std::string tempName_;
  bool committed_ = false;
};

}  // namespace k38::unz
