#include "ProgramState.h"

namespace k38 {

std::int32_t VariationSlot = 0;
std::int32_t TextureSlot = 0;
bool OverwriteVariation = false;

}  // namespace k38
