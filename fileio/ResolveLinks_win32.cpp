#include <filesystem>
#include <system_error>

#include "AtomicFileWriter.h"

namespace k38::fileio {

// The system's calls follow a link on their own, and a Windows user seldom meets one (making one
// takes a privilege): the path is written as it is given, so a link at its end is replaced by the
// new file rather than followed.
std::filesystem::path ResolveLinks(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  return path;
}

}  // namespace k38::fileio
