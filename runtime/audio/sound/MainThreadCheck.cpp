#include "runtime/audio/sound/MainThreadCheck.h"

#include <csignal>
#include <cstdlib>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/threads/MainThread.h"

void MainThreadCheck(const char* function)
{
    if (CurrentThreadIsMainThread())
        return;
    ReportMessageFormat(kLogModeError, 0, __LINE__, "Function %s may only be called from main thread!",
                        function);
    // The debug break; without a debugger to take it, the process ends here.
    std::raise(SIGTRAP);
    std::abort();
}
