#pragma once
// A new file in a folder that gets its final name only when it is complete.
//
// Where the system allows it the file has no name at all while it is written, so a crash leaves
// nothing behind; elsewhere it is a hidden file named "<prefix><process id>-<random>", so a later
// run can tell a stale one (its process is gone) from one being written. The file is created only
// where that name is new, in the folder itself (never through its path).
//
// The folder must outlive the temporary file. Flush the contents before naming the file when it
// has to survive a power cut; flush the folder afterwards for the name to survive too.

#include <optional>
#include <string>
#include <string_view>

#include "File.h"
#include "FileError.h"
#include "FileStatus.h"
#include "Folder.h"

namespace k38::fileio {

/// The MS-DOS attributes an archive records for a file.
struct DosAttributes {
  bool readOnly = false;
  bool hidden = false;
  bool system = false;
  bool archive = false;
};

class TempFile {
 public:
  TempFile() noexcept = default;
  /// Removes the file unless it was named.
  ~TempFile();
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  /// Creates a temporary file in `folder`, writable, with the permissions of a newly created
  /// file (0666 less the umask). `prefix` names it where it needs a name (e.g. ".k38unz-").
  static TempFile Create(const Folder& folder, std::string_view prefix, FileError& error);

  bool IsOpen() const noexcept { return file_.IsOpen(); }
  /// True while the file has no name (a crash cannot leave it behind).
  bool IsUnnamed() const noexcept { return IsOpen() && name_.empty(); }
  File& Contents() noexcept { return file_; }

  /// Gives the file the permissions and, where the process may, the owner of `like`.
  FileError TakeAttributesOf(const FileStatus& like);

  /// The attributes the file takes once it has its name (ReplaceAs, LinkAs), so that it is never
  /// read-only while it is written or renamed. Windows gives them to the file; POSIX has no place
  /// for them, and the file keeps its permission bits.
  void GiveAttributesWhenNamed(const DosAttributes& attributes) { attributes_ = attributes; }

  /// Closes the file and gives it the name `name`, replacing a file or a link of that name (the
  /// link itself, never its target) in one step. Where the file of that name is in use by another
  /// program (Windows refuses to replace it then), the replacement is tried again for about two
  /// seconds, then refused as busy (std::errc::device_or_resource_busy). A read-only file of that
  /// name (Windows' attribute; POSIX renames over any file) is refused
  /// (FileError::IsReadOnly), unless `evenReadOnly`: then its attribute is cleared just before
  /// the replacement, and set again when the replacement fails.
  FileError ReplaceAs(const std::string& name, bool evenReadOnly = false);
  /// Closes the file and gives it the name `name` unless something has that name already: then
  /// `existed` is set, the existing entry stays untouched and the new file is dropped.
  FileError LinkAs(const std::string& name, bool& existed);

  /// Closes the complete file under a hidden name of ours ("<prefix><process id>-..."), where it
  /// waits for ReplaceAs or LinkAs to name it; until then it is removed when the object goes, and
  /// after a crash a later run can tell it is stale.
  FileError CloseHidden();

  /// For tests: make Create take the named way even where unnamed files work.
  static void ForceNamedForTesting(bool force) noexcept;

 private:
  FileError NameUnnamed(const std::string& name);
  std::string NamePrefix() const;
  /// The random end of a hidden name.
  static std::string RandomNamePart();

  const Folder* folder_ = nullptr;
  File file_;
  std::string name_;    // empty while unnamed
  std::string prefix_;  // as given; NamePrefix() adds the process id
  bool done_ = false;
  std::optional<DosAttributes> attributes_;
};

}  // namespace k38::fileio
