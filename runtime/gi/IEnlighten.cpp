/*
 * Holds one manager pointer, not owned, null until set; setting replaces it.
 */
#include "runtime/gi/IEnlighten.h"

namespace
{
IEnlighten* g_Manager = nullptr;
}

IEnlighten* GetEnlightenRuntimeManager()
{
    return g_Manager;
}

void SetEnlightenRuntimeManager(IEnlighten* manager)
{
    g_Manager = manager;
}
