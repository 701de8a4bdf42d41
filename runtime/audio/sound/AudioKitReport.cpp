/*
 * Formats and logs the kit-call failures that the inline ReportKitCall passes on.
 */
#include "runtime/audio/sound/AudioKitReport.h"

#include <string>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/memory/MemoryManager.h"

FMOD_RESULT ReportFailedKitCall(FMOD_RESULT result, const char* file, int line, const char* expression)
{
    // The named local keeps the characters alive while ReportMessage reads them through c_str().
    TempAllocString text = FormatTempString("%s(%d) : Error executing %s (%s)", file, line, expression,
                                            FMOD_ErrorString(result));
    ReportMessage(text.c_str(), 0, file, line, kLogModeKitCall, 0);
    return result;
}
