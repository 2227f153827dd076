#include "IniFileEdit.h"

#include <utility>

namespace k38::ini {

namespace {

// Whether `path` still holds what `read` was loaded from. The cache compares the identity and,
// while that could miss a change made in the same clock tick, the bytes.
bool StillAsRead(const std::filesystem::path& path, const LoadedDocument& read) {
  const LoadedDocument now = LoadDocument(path);
  if (now.state != read.state) return false;
  if (read.state != FileState::Read || now.document == read.document) return true;
  const IniDocument& was = *read.document;
  const IniDocument& is = *now.document;
  return is.Encoding() == was.Encoding() && is.Bytes() == was.Bytes() &&
         is.OddByte() == was.OddByte();
}

}  // namespace

std::error_code EditDocument(const std::filesystem::path& path, const DocumentEditor& edit,
                             const fileio::FileWriteCalls& calls, const fileio::LockWait& wait) {
  std::error_code error;
  const fileio::FileLock lock = fileio::LockForReplacing(path, error, wait);
  if (error) return error;

  for (int attempt = 0; attempt < kEditAttempts; ++attempt) {
    const LoadedDocument current = LoadDocument(path);
    DocumentEdit edited = edit(current);
    fileio::FileWriteCalls checked = calls;
    checked.stillCurrent = [&] {
      return StillAsRead(path, current) && (!calls.stillCurrent || calls.stillCurrent());
    };
    error = fileio::ReplaceFileContents(path, edited.fileBytes, checked);
    if (!error) {
      RememberDocument(path, std::move(edited.document));
      return {};
    }
    if (error != std::errc::resource_unavailable_try_again) return error;
  }
  return error;
}

}  // namespace k38::ini
