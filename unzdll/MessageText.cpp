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

}  // namespace k38::unz
