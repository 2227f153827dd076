#pragma once
// Access to an INI file, standing in for the platform's INI class over its profile functions.
// One object serves one piece of work and is released right after it.

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace k38 {

namespace ini {
class IniDocument;
}

/// The error of a refused write. what() is exactly "Unable to write to " followed by the path the
/// object was opened with.
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The error of a read of a file larger than the engine reads (ini::kMaxReadBytes, which leaves
/// room for the writes that follow). what() is the file's name followed by " is too large", e.g.
/// "Aircraft.cfg is too large".
class EIniFileTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads and writes one INI file (see IniDialect.h for the dialect). Every write goes to
/// the file at once, replacing it whole, and keeps every byte it does not change.
class TIniFile {
 public:
  /// What a write does while another writer holds the file's lock: called on the writing thread
  /// between attempts, about every 16 ms; false gives the wait up.
  using WaitingCall = std::function<bool()>;

  /// Remembers the path (and what a write does while it waits); touches no file and never fails.
  explicit TIniFile(std::filesystem::path fileName, WaitingCall whileWaiting = {});
  /// Releases the object: UpdateFile(), then nothing is held. Never fails.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  /// The path as opened.
  const std::filesystem::path& FileName() const noexcept { return fileName_; }

  /// The value of `ident` in `section` (names match without regard to ASCII case; the value is
  /// trimmed and one pair of surrounding quotes dropped), or `defaultValue` when the file, the
  /// section or the key does not exist. A file that cannot be read reads as empty; a file too
  /// large to read throws EIniFileTooLarge. Names and values are the program's 8-bit text, also
  /// for a UTF-16 file (converted, see IniEncoding.h).
  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view defaultValue) const;

  /// True when the section's first header has at least one key line under it. Throws as
  /// ReadString does.
  bool SectionExists(std::string_view section) const;

  /// Sets `ident` in `section` to `value`, adding the key or the section when missing. An empty
  /// value writes "ident=" and never deletes the key. The value is written on one line (see
  /// ini::SingleLineValue). Throws EIniFileException, with the file unchanged, when the write is
  /// refused: read-only or unreadable file, a file larger than ini::kMaxFileBytes before or after
  /// the write (one the reads accepted always has room), not a regular file, folder where no
  /// temporary file can be made, any I/O failure, or names that cannot be written as a key line.
  /// A write waits for another writer's lock (fileio/LockWait.h): given up by whileWaiting, or
  /// held by one holder for fileio::kLockWaitLimit (10 s), the wait ends and the write is refused.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);

  /// Chooses, under the writers' lock, the section a write goes to. It may read the file through
  /// a TIniFile of its own (no writer that takes the lock changes it meanwhile) and returns the
  /// section's name. It may run more than once for one write (when a program that does not take
  /// the lock changed the file, the write is made again on the new contents), and may throw: then
  /// nothing is written and the exception goes on to the caller.
  using SectionChoice = std::function<std::string()>;

  /// WriteString into the section `choose` names, so that a choice made from an earlier read is
  /// made again on what other writers have left. Returns the section written.
  std::string WriteStringInChosenSection(const SectionChoice& choose, std::string_view ident,
                                         std::string_view value);

  /// The platform's flush. Every write is already on disk, so nothing is left to do; never fails.
  void UpdateFile() noexcept;

  /// Each section (its first header, in file order) with the value of `ident` in it, for those
  /// that have the key; read as ReadString reads. Throws as ReadString does.
  std::vector<std::pair<std::string, std::string>> ReadKeyOfEverySection(
      std::string_view ident) const;

 private:
  [[noreturn]] void ThrowWriteError() const;
  std::shared_ptr<const ini::IniDocument> ReadableDocument() const;

  std::filesystem::path fileName_;
  WaitingCall whileWaiting_;
};

}  // namespace k38
