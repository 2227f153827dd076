#pragma once
// The texture folder a livery takes. Liveries share or renumber folders, so a "texture" value of
// another section may already name texture.N: taking it would replace that livery's files.

#include <cstdint>
#include <filesystem>

#include "TIniFile.h"

namespace k38 {

/// M of the folder texture.M for the section fltsim.<slot>. When that section is there already
/// (it is being overwritten) and its own "texture" value is a number M, its files are in
/// texture.M: that M. Otherwise `slot` itself. Either only while no other section's "texture"
/// value names the folder and nothing that cannot hold files (a file, a dangling link) stands at
/// its name in `aircraftFolder`; else the first M above `slot` that no other section names and
/// that does not exist there. A folder is named by "texture." followed by the value as read,
/// compared as the platform compares file names (ASCII case-insensitive, trailing dots and blanks
/// not part of the name). Throws as the reads do.
std::int32_t ChooseTextureSlot(const TIniFile& ini, std::int32_t slot,
                               const std::filesystem::path& aircraftFolder);

}  // namespace k38
