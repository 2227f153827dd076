#include "TextureSlot.h"

#include <limits>
#include <optional>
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

// Something that cannot hold the textures: a file, a dangling link, a link to a file. A folder,
// or a link to one (a shared texture folder the user placed), can.
bool InTheWay(const fs::path& path) {
  std::error_code error;
  return Exists(path) && !fs::is_directory(path, error);
}

// M when the value names texture.M as the slot's own folder is named, else nothing (a folder
// such as texture.skin or texture.04 is never one the installer makes).
std::optional<std::int32_t> FolderNumber(const std::string& value) {
  std::int32_t m = 0;
  for (const char c : value) {
    if (c < '0' || c > '9' || m > (std::numeric_limits<std::int32_t>::max() - (c - '0')) / 10) {
      return std::nullopt;
    }
    m = m * 10 + (c - '0');
  }
  if (m <= 0 || std::to_string(m) != value) return std::nullopt;
  return m;
}

}  // namespace

std::int32_t ChooseTextureSlot(const TIniFile& ini, std::int32_t slot,
                               const fs::path& aircraftFolder) {
  const std::string ownSection = "fltsim." + std::to_string(slot);
  std::set<std::string> claimed;
  std::optional<std::int32_t> own;
  for (const auto& [section, value] : ini.ReadKeyOfEverySection("texture")) {
    if (ini::NamesEqual(section, ownSection)) {
      own = FolderNumber(value);
    } else {
      claimed.insert(FolderKey("texture." + value));
    }
  }
  const auto isClaimed = [&](std::int32_t m) {
    return claimed.count(FolderKey(FolderName(m))) > 0;
  };
  const auto usable = [&](std::int32_t m) {
    return !isClaimed(m) && !InTheWay(aircraftFolder / FolderName(m));
  };
  // A section being overwritten keeps the folder its files are in, renumbered or not.
  if (own && usable(*own)) return *own;
  if (usable(slot)) return slot;
  std::int32_t m = slot;
  while (m < std::numeric_limits<std::int32_t>::max()) {
    ++m;
    if (!isClaimed(m) && !Exists(aircraftFolder / FolderName(m))) return m;
  }
  throw std::length_error("no free texture folder");
}

}  // namespace k38
