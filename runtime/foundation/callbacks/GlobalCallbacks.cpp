/*
 * Builds the one shared callback record on the first Get call.
 */
#include "runtime/foundation/callbacks/GlobalCallbacks.h"

GlobalCallbacks& GlobalCallbacks::Get()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}
