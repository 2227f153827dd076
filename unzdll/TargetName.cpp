#include "TargetName.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace k38::unz {
namespace {

// Empty when `element` is usable under `rules`, else why not, as a clause about "its name". NUL
// and ':' (a drive or an alternate data stream on Windows) are refused under any rules.
std::string Unusable(const std::string& element, fileio::NameRules rules) {
  if (rules != fileio::NameRules::Windows) {
    return element.find_first_of(std::string_view("\0:", 2)) == std::string::npos
               ? std::string()
               : "holds a character that is not allowed (NUL or ':')";
  }
  for (unsigned char c : element) {
    if (c < 0x20 || c == 0x7f) return "holds a control character";
    if (std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      return "holds a character that is not allowed (one of <>:\"|?*)";
    }
  }
  if (element.back() == '.' || element.back() == ' ') return "ends in a dot or a space";
  // A device name stays a device with any extension ("nul.txt") and spaces before it.
  std::string base = element.substr(0, element.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
                        base[3] >= '1' && base[3] <= '9';
  if (numbered || std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices)) {
    return "is a device name (\"" + base + "\")";
  }
  return {};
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
bool TakeFolders(std::vector<std::string>& parts, fileio::NameRules rules, TargetName& t) {
  for (std::string& p : parts) {
    if (p.empty() || p == "." || p == "..") continue;
    if (const std::string why = Unusable(p, rules); !why.empty()) {
      t.refusal = "a folder in its name " + why;
      return false;
    }
    t.folders.push_back(std::move(p));
  }
  return true;
}

}  // namespace

TargetName MakeTargetName(const std::string& storedName, bool keepFolders,
                          fileio::NameRules rules) {
  TargetName t;
  std::vector<std::string> parts = SplitElements(storedName);
  t.file = parts.back();
  parts.pop_back();
  if (t.file.empty() || t.file == "." || t.file == "..") {
    t.refusal = "its name has no usable last element";
    return t;
  }
  if (const std::string why = Unusable(t.file, rules); !why.empty()) {
    t.refusal = "its name " + why;
    return t;
  }
  if (keepFolders && !TakeFolders(parts, rules, t)) return t;
  t.ok = true;
  return t;
}

TargetName MakeFolderTargetName(const std::string& storedName, fileio::NameRules rules) {
  TargetName t;
  std::vector<std::string> parts = SplitElements(storedName);
  t.ok = TakeFolders(parts, rules, t);
  return t;
}

}  // namespace k38::unz
