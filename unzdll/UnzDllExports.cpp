// The library's two entry points. Nothing unwinds out of them.

#include <cstddef>
#include <new>

#include "Callbacks.h"
#include "Extractor.h"
#include "UnzDll.h"

// How an entry point leaves the library is the platform's business, so the build says it
// (UNZ_EXPORT_ATTRIBUTE: dllexport on Windows, default visibility elsewhere).
#define UNZ_EXPORT extern "C" UNZ_EXPORT_ATTRIBUTE

namespace {

// A caller built against this first layout hands at least this much.
constexpr std::size_t kRecordV1Size = offsetof(UnzExecRecord, user) + sizeof(void*);

}  // namespace

UNZ_EXPORT int32_t UnzDllExec(const UnzExecRecord* record) {
  if (record == nullptr || record->size < kRecordV1Size || record->version < 1 ||
      record->archivePath == nullptr || record->destination == nullptr ||
      (record->patternCount != 0 && record->patterns == nullptr)) {
    return UNZ_ERR_RECORD;
  }
  try {
    return k38::unz::RunExtraction(*record);
  } catch (const std::bad_alloc&) {
    k38::unz::Callbacks(*record).Message(UNZ_MSG_ERROR, nullptr,
                                         "The unzip library ran out of memory.");
  } catch (...) {
    k38::unz::Callbacks(*record).Message(UNZ_MSG_ERROR, nullptr,
                                         "The unzip library failed unexpectedly.");
  }
  return UNZ_ERR_INTERNAL;
}

UNZ_EXPORT int32_t GetUnzDllVersion(void) { return UNZ_LIBRARY_VERSION; }
