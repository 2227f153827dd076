#pragma once
// Replaces a file's contents so that a crash at any moment leaves the old or the new file whole:
// the bytes go to a temporary file beside the target, are flushed to disk, and the temporary file
// is renamed over the target.
//
// Contract of ReplaceFileContents(path, bytes):
// - A symbolic link is followed (up to 40 links deep): its final target is written, the link
//   stays. (POSIX. Windows writes the path as it is given, so a link there is replaced.)
// - Refused, with nothing changed on disk: a target that exists but is not a regular file (a
//   folder, say); a target without any write permission bit, even for the superuser (the
//   platform's read-only attribute); a target the process may not write; a folder where the
//   temporary file cannot be created; any failure while writing, flushing or renaming. The
//   temporary file is removed on every failure. A target that another program holds open
//   (Windows refuses to write or replace it then) is waited for, about two seconds, first.
// - The new file keeps the old one's permission bits and, where the process may set them, its
//   owner and group. A new file gets the usual permissions of a created file (0666 less umask).
// - Hard links to the old file keep the old contents: the name gets a new file.
// - Just before the rename the caller may look at the target once more (stillCurrent): when it
//   answers no, nothing is renamed, the temporary file is removed and the error is
//   std::errc::resource_unavailable_try_again, so the caller can redo its edit on what is there.
// - Temporary files of this naming beside the target whose process no longer runs (left by a
//   kill while their name existed) are removed at each write.
//
// Writers of one file exclude each other only while they hold LockForReplacing's lock around
// their read and their replacement; ReplaceFileContents takes no lock itself.
//
// The last steps go through FileWriteCalls so a test can make any of them fail (a writer that
// fails at byte N, a full disk, a rename that is refused).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "File.h"
#include "FileError.h"
#include "FileLock.h"
#include "TempFile.h"

namespace k38::fileio {

/// The seam: the steps the writer takes once the temporary file is open. Defaults are the file
/// layer's.
struct FileWriteCalls {
  std::function<FileError(File& file, std::string_view bytes)> write;
  std::function<FileError(File& file)> flush;
  std::function<FileError(TempFile& temporary, const std::string& name)> replace;
  /// Asked after the flush, right before the rename: is the target still the file the new
  /// contents were made from? Empty: not asked.
  std::function<bool()> stillCurrent;

  static FileWriteCalls Standard();
};

/// The final target of `path` after following symbolic links (relative links resolve against
/// the link's folder). A path that is not a link is returned as it is. Fails on a link loop.
/// POSIX; Windows returns every path as it is.
std::filesystem::path ResolveLinks(const std::filesystem::path& path, std::error_code& error);

/// Waits, as `wait` says (LockWait.h), for the lock that writers of `path` (its final target,
/// links followed) hold around each read-modify-replace, and holds it until the object goes. The
/// lock file is ".<name>.lock" beside the target, there only while the lock is held. Never hold
/// it across a question to the user: another writer waits for it.
FileLock LockForReplacing(const std::filesystem::path& path, std::error_code& error,
                          const LockWait& wait = {});

/// Replaces the contents of `path` (created if missing) with `bytes`. Returns an empty error code
/// on success.
std::error_code ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                                    const FileWriteCalls& calls = FileWriteCalls::Standard());

}  // namespace k38::fileio
