#include "TextureSlot.h"

#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "IniDialect.h"
#include "PathKind.h"

namespace k38 {

namespace fs = std::filesystem;

namespace {

// The platform's file names ignore letter case and drop trailing dots and blanks.
std::string FolderKey(std::string name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return ini::LowerAscii(name);
}

std::string FolderName(std::int32_t m) { return "texture." + std::to_string(m); }

// Anything there, a file or a dangling link too, is not ours to fill.
bool Exists(const fs::path& path) { return fileio::NameTaken(path); }

}  // namespace

std::int32_t ChooseTextureSlot(const TIniFile& ini, std::int32_t slot,
                               const fs::path& aircraftFolder) {
  const std::string ownSection = "fltsim." + std::to_string(slot);
  std::set<std::string> claimed;
  for (const auto& [section, value] : ini.ReadKeyOfEverySection("texture")) {
    if (!ini::NamesEqual(section, ownSection)) claimed.insert(FolderKey("texture." + value));
  }
  const auto isClaimed = [&](std::int32_t m) {
    return claimed.count(FolderKey(FolderName(m))) > 0;
  };
  if (!isClaimed(slot)) return slot;
  std::int32_t m = slot;
  while (m < std::numeric_limits<std::int32_t>::max()) {
    ++m;
    if (!isClaimed(m) && !Exists(aircraftFolder / FolderName(m))) return m;
  }
  throw std::length_error("no free texture folder");
}

}  // namespace k38
