#pragma once
// The program-wide values: written only by the start-up check, read by the entry writer and the
// install sequence.

#include <cstdint>

namespace k38 {

/// N of the section fltsim.N the installation writes. Zero until the check chooses one; the entry
/// writer refuses zero, the aircraft's own section.
extern std::int32_t VariationSlot;
/// M of the texture folder texture.M, the value of the section's "texture" key. Usually
/// VariationSlot; higher when another section's "texture" already names that folder.
extern std::int32_t TextureSlot;
/// Yes when that section replaces an installed variation of this add-on.
extern bool OverwriteVariation;

}  // namespace k38
