#include "PipesAndDevices.h"

namespace k38::test {

bool MakeFifo(const std::filesystem::path&) { return false; }

bool MakeNullDevice(const std::filesystem::path&) { return false; }

}  // namespace k38::test
