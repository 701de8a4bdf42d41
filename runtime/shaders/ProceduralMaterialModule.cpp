/*
 * Holds one unowned module pointer; setting replaces it, and null empties the slot.
 */
#include "runtime/shaders/ProceduralMaterialModule.h"

namespace
{
IProceduralMaterialModule* g_Module = nullptr;
}

IProceduralMaterialModule* GetProceduralMaterialModule()
{
    return g_Module;
}

void SetProceduralMaterialModule(IProceduralMaterialModule* module)
{
    g_Module = module;
}
