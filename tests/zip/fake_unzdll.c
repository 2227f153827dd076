/* Stand-ins for the unzip library that lack an entry point or report an old version, so the
   component's loading rules can be tested. Built once per variant with FAKE_WITH_* defines. */
#include <stdint.h>

#include "UnzDll.h"

static int32_t execCalls;

/* How often UnzDllExec was called: the component must never call into a library it refused. */
int32_t FakeUnzExecCalls(void) { return execCalls; }

#ifdef FAKE_WITH_EXEC
int32_t UnzDllExec(const UnzExecRecord* record) {
  (void)record;
  return ++execCalls, 0;
}
#endif

#ifdef FAKE_WITH_VERSION
int32_t GetUnzDllVersion(void) { return FAKE_WITH_VERSION; }
#endif
