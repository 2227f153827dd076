#include "AtomicFileWriter.h"

#include <optional>

#include "FileStatus.h"
#include "Folder.h"

namespace k38::ini {

namespace {

namespace fs = std::filesystem;

// Durability of the rename itself; the new file is complete either way, so a failure is ignored.
void FlushFolder(const fileio::Folder& folder) { [[maybe_unused]] auto ignored = folder.Flush(); }

}  // namespace

FileWriteCalls FileWriteCalls::Standard() {
  return FileWriteCalls{
      [](fileio::File& file, std::string_view bytes) {
        return file.WriteAll(bytes.data(), bytes.size());
      },
      [](fileio::File& file) { return file.Flush(); },
      [](fileio::TempFile& temporary, const std::string& name) {
        return temporary.ReplaceAs(name);
      },
  };
}

fs::path ResolveLinks(const fs::path& path, std::error_code& error) {
  error.clear();
  fs::path current = path;
  for (int depth = 0; depth < 40; ++depth) {
    if (!fs::is_symlink(fs::symlink_status(current, error))) {
      error.clear();  // a missing path is simply not a link
      return current;
    }
    const fs::path target = fs::read_symlink(current, error);
    if (error) return {};
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {};
}

std::error_code ReplaceFileContents(const fs::path& path, std::string_view bytes,
                                    const FileWriteCalls& calls) {
  std::error_code error;
  const fs::path target = ResolveLinks(path, error);
  if (error) return error;

  fileio::FileError failed;
  const std::optional<fileio::FileStatus> old = fileio::StatusOf(target, failed);
  if (failed) return failed.Code();
  if (old) {
    if (!old->regular) return std::make_error_code(std::errc::is_a_directory);
    // No write bit at all is the read-only attribute: refused even where root could write.
    if (old->writeProtected) return std::make_error_code(std::errc::permission_denied);
    if ((failed = fileio::CheckWritable(target))) return failed.Code();
  }

  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fileio::Folder folder = fileio::Folder::Open(parent, failed);
  if (failed) return failed.Code();
  const std::string name = target.filename().string();
  fileio::TempFile temporary = fileio::TempFile::Create(folder, "." + name + ".tmp-", failed);
  if (failed) return failed.Code();
  if (old && (failed = temporary.TakeAttributesOf(*old))) return failed.Code();
  if ((failed = calls.write(temporary.Contents(), bytes))) return failed.Code();
  if ((failed = calls.flush(temporary.Contents()))) return failed.Code();
  if ((failed = calls.replace(temporary, name))) return failed.Code();
  FlushFolder(folder);
  return {};
}

}  // namespace k38::ini
