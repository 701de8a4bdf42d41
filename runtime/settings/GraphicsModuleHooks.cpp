/*
 * Gives out the installed graphics hooks, or a base object that reports no device, no linear
 * colour space and no LOD manager and ignores the values it is given.
 */
#include "runtime/settings/GraphicsModuleHooks.h"

namespace
{
GraphicsModuleHooks g_BaseHooks;
GraphicsModuleHooks* g_Hooks = &g_BaseHooks;
} // namespace

GraphicsModuleHooks::~GraphicsModuleHooks() = default;

bool GraphicsModuleHooks::GfxDeviceExists()
{
    return false;
}

bool GraphicsModuleHooks::SupportsLinearColorSpace()
{
    return false;
}

void GraphicsModuleHooks::SetAnisotropicFilteringMode(int32_t) {}

void GraphicsModuleHooks::SetMasterTextureLimit(int32_t) {}

bool GraphicsModuleHooks::LODManagerExists()
{
    return false;
}

void GraphicsModuleHooks::SetLODBias(float) {}

void GraphicsModuleHooks::SetMaximumLODLevel(int32_t) {}

GraphicsModuleHooks& GetGraphicsModuleHooks()
{
    return *g_Hooks;
}

void SetGraphicsModuleHooks(GraphicsModuleHooks* hooks)
{
    // Null goes back to the base object, so GetGraphicsModuleHooks can dereference without a test.
    g_Hooks = hooks != nullptr ? hooks : &g_BaseHooks;
}
