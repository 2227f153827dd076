#include "MessageText.h"

#include <archive.h>

namespace k38::unz {

// The engine ends some of its texts in a line break; a message is one line.
std::string EngineError(struct archive* a, const char* fallback) {
  const char* s = archive_error_string(a);
  std::string text = s != nullptr && *s != '\0' ? s : fallback;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string NamingRefusal(const fileio::FileError& error, const std::string& file) {
  if (error.Is(std::errc::device_or_resource_busy)) {
    return "it is in use by another program (is the simulator running?)";
  }
  if (error.IsReadOnly()) return "it is read-only";
  if (error.Is(std::errc::permission_denied)) return "access is denied";
  return "it cannot be written as " + Quoted(file) + " (" + error.Message() + ")";
}

}  // namespace k38::unz
