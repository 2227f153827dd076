#pragma once
// An open folder, so that names inside it are resolved against the folder that was checked, not
// against a path that someone may change in between. Names handed to a folder are single path
// components.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "File.h"
#include "FileError.h"

namespace k38::fileio {

class Folder {
 public:
  Folder() noexcept = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  /// Opens the folder `path` (links followed).
  static Folder Open(const std::filesystem::path& path, FileError& error);

  /// Opens the sub-folder `name`, creating it when it is missing (`created` says so). A link or
  /// a file of that name is an error, never followed.
  Folder OpenChild(const std::string& name, bool& created, FileError& error) const;

  bool IsOpen() const noexcept { return handle_ != kNoHandle; }
  NativeHandle Native() const noexcept { return handle_; }
  /// The path the folder was opened by (a child's is its parent's path and its name).
  const std::filesystem::path& Path() const noexcept { return path_; }
  /// Whether anything (a file, a folder, a link, even a broken one) has the name `name`.
  bool Has(const std::string& name) const;
  /// Every name in the folder ("." and ".." left out), in the system's order, into `names`. An
  /// allocation failure throws std::bad_alloc, as anywhere else (the standard library's folder
  /// iterators end the program instead).
  FileError Names(std::vector<std::string>& names) const;
  /// The identity of what has the name `name` (a link itself, never its target), or nothing when
  /// nothing has it or it cannot be looked at. Two names the file system takes for one, as
  /// "Panel.cfg" and "PANEL.CFG" on Windows, give the same device and inode.
  std::optional<FileIdentity> IdentityOf(const std::string& name) const;
  /// The longest file name the folder's file system takes.
  std::size_t NameMax() const;
  /// Waits until the folder's entries (names added, renamed, removed) are on the disk.
  FileError Flush() const;

 private:
  Folder(NativeHandle handle, std::filesystem::path path) noexcept
      : handle_(handle), path_(std::move(path)) {}
  NativeHandle handle_ = kNoHandle;
  std::filesystem::path path_;
};

}  // namespace k38::fileio
