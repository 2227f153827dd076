#pragma once
// A new file in a folder that gets its final name only when it is complete.
//
// Where the system allows it the file has no name at all while it is written, so a crash leaves
// nothing behind; elsewhere it is a hidden file named "<prefix><process id>-<random>", so a later
// run can tell a stale one (its process is gone) from one being written. The random part comes
// from the C library, which also makes sure the name is new.
//
// The folder must outlive the temporary file. Flush the contents before naming the file when it
// has to survive a power cut; flush the folder afterwards for the name to survive too.

#include <string>
#include <string_view>

#include "File.h"
#include "FileError.h"
#include "FileStatus.h"
#include "Folder.h"

namespace k38::fileio {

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

  /// Closes the file and gives it the name `name`, replacing a file or a link of that name (the
  /// link itself, never its target) in one step.
  FileError ReplaceAs(const std::string& name);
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

  const Folder* folder_ = nullptr;
  File file_;
  std::string name_;    // empty while unnamed
  std::string prefix_;  // as given; NamePrefix() adds the process id
  bool done_ = false;
};

}  // namespace k38::fileio
