#include "TargetName.h"

namespace k38::unz {
namespace {

bool HasForbiddenByte(const std::string& s) {
  return s.find('\0') != std::string::npos || s.find(':') != std::string::npos;
}

std::vector<std::string> SplitElements(const std::string& storedName) {
  std::vector<std::string> parts(1);
  for (char c : storedName) {
    if (c == '/' || c == '\\') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Moves the usable folder elements of `parts` into `t`; false (with the refusal) on a forbidden
// character.
bool TakeFolders(std::vector<std::string>& parts, TargetName& t) {
  for (std::string& p : parts) {
    if (p.empty() || p == "." || p == "..") continue;
    if (HasForbiddenByte(p)) {
      t.refusal = "a folder in its name holds a character that is not allowed (NUL or ':')";
      return false;
    }
    t.folders.push_back(std::move(p));
  }
  return true;
}

}  // namespace

TargetName MakeTargetName(const std::string& storedName, bool keepFolders) {
  TargetName t;
  std::vector<std::string> parts = SplitElements(storedName);
  t.file = parts.back();
  parts.pop_back();
  if (t.file.empty() || t.file == "." || t.file == "..") {
    t.refusal = "its name has no usable last element";
    return t;
  }
  if (HasForbiddenByte(t.file)) {
    t.refusal = "its name holds a character that is not allowed (NUL or ':')";
    return t;
  }
  if (keepFolders && !TakeFolders(parts, t)) return t;
  t.ok = true;
  return t;
}

TargetName MakeFolderTargetName(const std::string& storedName) {
  TargetName t;
  std::vector<std::string> parts = SplitElements(storedName);
  t.ok = TakeFolders(parts, t);
  return t;
}

}  // namespace k38::unz
