#pragma once
// An open folder, so that names inside it are resolved against the folder that was checked, not
// against a path that someone may change in between. Names handed to a folder are single path
// components.
//
// What a folder object guarantees, on both systems:
// - Links: Open follows links on its way, as any path does. Below it nothing is reached through
//   a link: OpenChild refuses a link (or a junction) of that name, Has and RemoveFile look at a
//   link itself, and a file named in the folder (TempFile) replaces a link of that name, never
//   its target.
// - Renames while open: every name is opened, created, renamed and removed relative to the
//   folder's own handle, never through its path: POSIX with the *at calls on its descriptor,
//   Windows with the native layer's relative opens (RelativeOpen_win32.h). POSIX lets the folder
//   and those above it be renamed, moved or removed while it is open (then Path() no longer
//   names it); the names stay in the folder that was opened. Windows refuses to rename or
//   remove the folder while it is open (the handle does not share deletion), and NTFS the
//   folders above it as well, so its path keeps naming it.
// - Relative names: a name is taken as it is, never made absolute against the working folder.
//   Windows takes it as its native layer does, so Win32's rewriting of names does not happen:
//   trailing dots and spaces are kept and "CON" is a file, not the console. Callers refuse the
//   names Windows programs cannot open (see FileNames.h).
// - Path(): the path the folder was opened by, for messages and for the calls that can only take
//   a path; on Windows it may be relative (to the working folder at the time of the call).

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
  /// The identity of what has the name `name` (a link itself, never its target), or nothing when
  /// nothing has it or it cannot be looked at. Two names the file system takes for one, as
  /// "Panel.cfg" and "PANEL.CFG" on Windows, give the same device and inode.
  std::optional<FileIdentity> IdentityOf(const std::string& name) const;
  /// The names in the folder, "." and ".." left out, in no particular order. An allocation
  /// failure throws std::bad_alloc, as anywhere else (the standard library's folder iterators end
  /// the program instead).
  std::vector<std::string> Names(FileError& error) const;
  /// Removes the regular file `name`. Anything else of that name (a folder, a link) stays, and
  /// is an error.
  FileError RemoveFile(const std::string& name) const;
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
