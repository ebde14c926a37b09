// Ties the harness's watchdog to the bench: a test that times out leaves a screenshot and no
// program of its own running behind it.
#include "bench.h"
#include "check.h"

static const bool timeoutHookSet = (TestTimeoutHook = EndProgramsAfterATimeout, true);
