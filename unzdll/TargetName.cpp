#include "TargetName.h"

namespace k38::unz {
namespace {

bool HasForbiddenByte(const std::string& s) {
  return s.find('\0') != std::string::npos || s.find(':') != std::string::npos;
}

}  // namespace

TargetName MakeTargetName(const std::string& storedName, bool keepFolders) {
  TargetName t;
  std::vector<std::string> parts(1);
  for (char c : storedName) {
    if (c == '/' || c == '\\') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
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
  if (keepFolders) {
    for (std::string& p : parts) {
      if (p.empty() || p == "." || p == "..") continue;
      if (HasForbiddenByte(p)) {
        t.refusal = "a folder in its name holds a character that is not allowed (NUL or ':')";
        return t;
      }
      t.folders.push_back(std::move(p));
    }
  }
  t.ok = true;
  return t;
}

}  // namespace k38::unz
