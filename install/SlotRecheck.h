#pragma once
// The slot chosen at start-up, checked again when the livery's first key is written: another
// installer started at the same time chose the same free section, and the first of the two to
// write has taken it.

#include <cstdint>
#include <filesystem>

namespace k38 {

/// Where the livery goes: the section fltsim.<variation>, the folder texture.<texture>, and
/// whether the section replaces an installed variation of this add-on.
struct LiverySlot {
  std::int32_t variation = 0;
  std::int32_t texture = 0;
  bool overwrite = false;
  bool operator==(const LiverySlot&) const = default;
};

/// `chosen` when it overwrites an installed variation, or when its section is still absent in
/// `configFile`, as the start-up check saw it. Taken since, the livery takes the first absent
/// section above it, with its texture folder (ChooseTextureSlot, over `aircraftFolder`). Throws
/// as the reads do.
LiverySlot RecheckSlot(const std::filesystem::path& configFile, const LiverySlot& chosen,
                       const std::filesystem::path& aircraftFolder);

}  // namespace k38
