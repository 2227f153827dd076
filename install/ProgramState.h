#pragma once
// The program-wide values: written by the start-up check, read by the entry writer and the
// install sequence; the entry writer moves them on when another installer has taken the slot
// since the check.

#include <cstdint>

namespace k38 {

/// N of the section fltsim.N the installation writes. Zero until the check chooses one; the entry
/// writer refuses zero, the aircraft's own section.
extern std::int32_t VariationSlot;
/// M of the texture folder texture.M, the value of the section's "texture" key. Usually
/// VariationSlot; another when another section's "texture" already names that folder, or when the
/// section being overwritten names a folder of its own.
extern std::int32_t TextureSlot;
/// Yes when that section replaces an installed variation of this add-on.
extern bool OverwriteVariation;

}  // namespace k38
