#pragma once
// One read-modify-replace of an INI file, as one step among all writers of the file.
//
// Contract of EditDocument(path, edit):
// - The lock of LockForReplacing is held from the read to the replacement and released at the
//   end, however the edit ends; it is never held while the caller waits for anything else. It is
//   waited for as `wait` says (LockWait.h); a wait that ends without it fails the edit.
// - `edit` gets the file as it is now (through the cache) and returns the new file and its
//   document. It may throw; the exception goes on to the caller and nothing is written.
// - Right before the rename the file on disk is compared with the one that was read (its
//   identity: device, inode, size and times, and its bytes while that is not enough, see
//   IniFileCache.h). A program that does not take the lock may have changed it: then the edit is
//   made again on the new contents, up to kEditAttempts times in all, so its change is kept too.
// - On success the new document is remembered by the cache. On failure the error is the
//   writer's (AtomicFileWriter.h); after kEditAttempts changed files in a row it is
//   std::errc::resource_unavailable_try_again.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "AtomicFileWriter.h"
#include "IniDocument.h"
#include "IniFileCache.h"

namespace k38::ini {

/// What an edit makes: the bytes to write and the document they are.
struct DocumentEdit {
  std::string fileBytes;
  std::shared_ptr<const IniDocument> document;
};

using DocumentEditor = std::function<DocumentEdit(const LoadedDocument& current)>;

/// A foreign writer would have to change the file in each of this many windows between our read
/// and our rename in a row to make the write fail.
inline constexpr int kEditAttempts = 16;

/// Replaces `path` with what `edit` makes of its current contents. Returns an empty error code
/// on success.
std::error_code EditDocument(
    const std::filesystem::path& path, const DocumentEditor& edit,
    const fileio::FileWriteCalls& calls = fileio::FileWriteCalls::Standard(),
    const fileio::LockWait& wait = {});

}  // namespace k38::ini
