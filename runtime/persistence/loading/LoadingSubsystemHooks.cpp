/*
 * Holds the process-wide hook table; setting it replaces all entries, defaulted ones included.
 */
#include "runtime/persistence/loading/LoadingSubsystemHooks.h"

namespace
{
LoadingSubsystemHooks g_Hooks;
}

void SetLoadingSubsystemHooks(const LoadingSubsystemHooks& hooks)
{
    g_Hooks = hooks;
}

const LoadingSubsystemHooks& GetLoadingSubsystemHooks()
{
    return g_Hooks;
}
