#pragma once
// The one error type of the file layer: a system code to decide by, and the reason as a user may
// read it ("No space left on device"). An empty error means success.

#include <string>
#include <system_error>
#include <utility>

namespace k38::fileio {

/// What went wrong in a file operation. Converts to true when it holds an error.
class FileError {
 public:
  FileError() = default;
  /// An error with the code's own text as its reason.
  explicit FileError(std::error_code code) : code_(code), message_(code.message()) {}
  FileError(std::error_code code, std::string message)
      : code_(code), message_(std::move(message)) {}

  /// The error of the last failed system call of this thread (errno, GetLastError).
  static FileError LastSystemError();
  /// A path that exists but is a folder, a pipe, a device or a socket where a file is needed.
  static FileError NotRegularFile(bool isFolder) {
    FileError error = isFolder ? FileError(std::make_error_code(std::errc::is_a_directory))
                               : FileError(std::make_error_code(std::errc::invalid_argument),
                                           "it is not a regular file");
    error.notRegular_ = true;
    return error;
  }

  /// A file that cannot be written or replaced because it is marked read-only (Windows'
  /// attribute, which refuses every writer, the administrator too).
  static FileError ReadOnly() {
    FileError error(std::make_error_code(std::errc::permission_denied), "it is read-only");
    error.readOnly_ = true;
    return error;
  }

  explicit operator bool() const noexcept { return static_cast<bool>(code_); }
  const std::error_code& Code() const noexcept { return code_; }
  /// The reason, never empty for an error.
  const std::string& Message() const noexcept { return message_; }
  bool Is(std::errc condition) const noexcept { return code_ == condition; }
  /// Made by NotRegularFile.
  bool IsNotRegularFile() const noexcept { return notRegular_; }
  /// Made by ReadOnly.
  bool IsReadOnly() const noexcept { return readOnly_; }

 private:
  std::error_code code_;
  std::string message_;
  bool notRegular_ = false;
  bool readOnly_ = false;
};

}  // namespace k38::fileio
