#pragma once
// One run of the unzip library: every selected entry, one after the other.

#include <cstdint>

#include "UnzDll.h"

namespace k38::unz {

/// Runs the extraction the record describes; the result is UnzDllExec's. May throw
/// std::bad_alloc; the entry point catches it.
int32_t RunExtraction(const UnzExecRecord& record);

}  // namespace k38::unz
