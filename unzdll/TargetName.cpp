#include "TargetName.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace k38::unz {
namespace {

// "COM1" to "COM9" and "LPT1" to "LPT9" (`base` in upper case). Windows takes the superscript
// digits one to three (Latin-1's, here in UTF-8) for digits too: "COM¹" is a port as well.
bool IsNumberedDevice(std::string_view base) {
  if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
  const std::string_view number = base.substr(3);
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  static constexpr std::string_view kSuperscripts[] = {"\xc2\xb9", "\xc2\xb2", "\xc2\xb3"};
  return std::find(std::begin(kSuperscripts), std::end(kSuperscripts), number) !=
         std::end(kSuperscripts);
}

// Empty when `element` is usable under `rules`, else why not, as a clause about "its name".
// Under any rules: control characters (NUL included) and DEL make names that terminals and scripts
// misread, and Windows refuses them as it refuses ':' (a drive, or an alternate data stream).
std::string Unusable(const std::string& element, fileio::NameRules rules) {
  for (const char c : element) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == ':') {
      return "holds a character that is not allowed (a control character or ':')";
    }
  }
  if (rules != fileio::NameRules::Windows) return {};
  if (element.find_first_of("<>\"|?*") != std::string::npos) {
    return "holds a character that Windows does not allow (one of <>\"|?*)";
  }
  if (element.back() == '.' || element.back() == ' ') return "ends in a dot or a space";
  // A device name stays a device with any extension ("nul.txt") and spaces before it.
  std::string base = element.substr(0, element.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (IsNumberedDevice(base) ||
      std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices)) {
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
