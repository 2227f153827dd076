#pragma once
// The two program-wide values: written only by the start-up check, read by the entry writer and
// the install sequence.

#include <cstdint>

namespace k38 {

/// N of the section fltsim.N the installation writes, and the suffix of its texture folder.
extern std::int32_t VariationSlot;
/// Yes when that section replaces an installed variation of this add-on.
extern bool OverwriteVariation;

}  // namespace k38
