#include <filesystem>
#include <system_error>

#include "AtomicFileWriter.h"

namespace k38::fileio {

namespace fs = std::filesystem;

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

}  // namespace k38::fileio
