#include "MessageText.h"

#include <archive.h>

namespace k38::unz {

std::string Printable(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Quoted(const std::string& s) {
  std::string q(1, '"');
  q += Printable(s);
  q += '"';
  return q;
}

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
