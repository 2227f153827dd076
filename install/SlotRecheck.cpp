#include "SlotRecheck.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "TIniFile.h"
#include "TextureSlot.h"

namespace k38 {

namespace {

std::string SectionOf(std::int32_t n) { return "fltsim." + std::to_string(n); }

}  // namespace

LiverySlot RecheckSlot(const std::filesystem::path& configFile, const LiverySlot& chosen,
                       const std::filesystem::path& aircraftFolder) {
  const TIniFile ini(configFile);
  const std::string section = SectionOf(chosen.variation);
  // A free slot someone has written into is taken, whoever wrote it: two sections of one livery
  // are what a second install with No would give, one over the other loses a section. A section
  // being overwritten was ours at the check, and no other installer chooses it.
  if (chosen.overwrite || !ini.SectionExists(section)) return chosen;
  std::int32_t n = chosen.variation;
  do {
    if (n == std::numeric_limits<std::int32_t>::max()) throw std::length_error("no free section");
    ++n;
  } while (ini.SectionExists(SectionOf(n)));
  return {n, ChooseTextureSlot(ini, n, aircraftFolder), false};
}

}  // namespace k38
