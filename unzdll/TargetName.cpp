#include "TargetName.h"

namespace k38::unz {
namespace {

// Control characters (NUL included) and DEL make names that terminals and scripts misread, and
// Windows refuses them as it refuses ':' (a drive, or an alternate data stream).
bool HasForbiddenByte(const std::string& s) {
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == ':') return true;
  }
  return false;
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
      t.refusal =
          "a folder in its name holds a character that is not allowed (a control character or ':')";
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
    t.refusal = "its name holds a character that is not allowed (a control character or ':')";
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
