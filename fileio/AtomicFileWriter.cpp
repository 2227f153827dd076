#include "AtomicFileWriter.h"

#include <optional>

#include "FileStatus.h"
#include "Folder.h"
#include "InUseRetry.h"
#include "StaleTempFiles.h"

namespace k38::fileio {

namespace {

namespace fs = std::filesystem;

// Durability of the rename itself; the new file is complete either way, so a failure is ignored.
void FlushFolder(const Folder& folder) { [[maybe_unused]] auto ignored = folder.Flush(); }

fs::path FolderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

std::string TempPrefixFor(const std::string& name) { return "." + name + ".tmp-"; }

}  // namespace

FileWriteCalls FileWriteCalls::Standard() {
  return FileWriteCalls{
      [](File& file, std::string_view bytes) { return file.WriteAll(bytes.data(), bytes.size()); },
      [](File& file) { return file.Flush(); },
      [](TempFile& temporary, const std::string& name) { return temporary.ReplaceAs(name); },
      {},
  };
}

FileLock LockForReplacing(const fs::path& path, std::error_code& error, const LockWait& wait) {
  const fs::path target = ResolveLinks(path, error);
  if (error) return {};
  FileError failed;
  const Folder folder = Folder::Open(FolderOf(target), failed);
  if (!failed) {
    // Appended, not concatenated: GCC 12 warns falsely (-Wrestrict) on "." + name when optimising.
    std::string lockName = ".";
    lockName += target.filename().string();
    lockName += ".lock";
    FileLock lock = FileLock::Acquire(folder, lockName, failed, wait);
    if (!failed) return lock;
  }
  error = failed.Code();
  return {};
}

std::error_code ReplaceFileContents(const fs::path& path, std::string_view bytes,
                                    const FileWriteCalls& calls) {
  std::error_code error;
  const fs::path target = ResolveLinks(path, error);
  if (error) return error;

  FileError failed;
  const std::optional<FileStatus> old = StatusOf(target, failed);
  if (failed) return failed.Code();
  if (old) {
    if (!old->regular) return std::make_error_code(std::errc::is_a_directory);
    // No write bit at all is the read-only attribute: refused even where root could write.
    if (old->writeProtected) return std::make_error_code(std::errc::permission_denied);
    // Another program's hold on the file (a scanner, the simulator) is waited out for a while,
    // here as at the rename.
    if ((failed = RetryWhileInUse([&] { return CheckWritable(target); }))) return failed.Code();
  }

  const Folder folder = Folder::Open(FolderOf(target), failed);
  if (failed) return failed.Code();
  const std::string name = target.filename().string();
  RemoveStaleTempFiles(folder, TempPrefixFor(name));
  TempFile temporary = TempFile::Create(folder, TempPrefixFor(name), failed);
  if (failed) return failed.Code();
  if (old && (failed = temporary.TakeAttributesOf(*old))) return failed.Code();
  if ((failed = calls.write(temporary.Contents(), bytes))) return failed.Code();
  if ((failed = calls.flush(temporary.Contents()))) return failed.Code();
  if (calls.stillCurrent && !calls.stillCurrent()) {
    return std::make_error_code(std::errc::resource_unavailable_try_again);
  }
  if ((failed = calls.replace(temporary, name))) return failed.Code();
  FlushFolder(folder);
  return {};
}

}  // namespace k38::fileio
