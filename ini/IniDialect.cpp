#include "IniDialect.h"

namespace k38::ini {

namespace {

constexpr char LowerChar(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasLineStructureByte(std::string_view text) noexcept {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) noexcept {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool NamesEqual(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerChar(c);
  return lower;
}

std::string_view Unquote(std::string_view trimmedRaw) noexcept {
  if (trimmedRaw.size() >= 2) {
    const char first = trimmedRaw.front();
    if ((first == '"' || first == '\'') && trimmedRaw.back() == first) {
      return trimmedRaw.substr(1, trimmedRaw.size() - 2);
    }
  }
  return trimmedRaw;
}

std::string SingleLineValue(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
  std::string line;
  line.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      line.push_back(' ');
    } else {
      line.push_back(c);
    }
  }
  return line;
}

bool IsWritableSectionName(std::string_view name) noexcept {
  return !name.empty() && TrimBlanks(name).size() == name.size() &&
         name.find(']') == std::string_view::npos && !HasLineStructureByte(name);
}

bool IsWritableKeyName(std::string_view name) noexcept {
  return !name.empty() && TrimBlanks(name).size() == name.size() &&
         name.find('=') == std::string_view::npos && !HasLineStructureByte(name) &&
         name.front() != '[' && name.front() != ';' && !name.starts_with("//");
}

}  // namespace k38::ini
