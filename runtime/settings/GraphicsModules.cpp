/*
 * Keeps the pointer to the installed graphics modules, falling back to a base object whose queries
 * answer false and whose setters do nothing.
 */
#include "runtime/settings/GraphicsModules.h"

namespace
{
// constinit has the object and the pointer ready before any dynamic initialiser runs, so
// GetGraphicsModules also works from static constructors elsewhere.
constinit IGraphicsModules g_NoGraphicsModules;
constinit IGraphicsModules* g_GraphicsModules = &g_NoGraphicsModules;
} // namespace

IGraphicsModules::~IGraphicsModules() = default;

bool IGraphicsModules::GfxDeviceExists()
{
    return false;
}

bool IGraphicsModules::SupportsLinearColorSpace()
{
    return false;
}

void IGraphicsModules::SetAnisotropicFilteringMode(int32_t) {}

void IGraphicsModules::SetMasterTextureLimit(int32_t) {}

bool IGraphicsModules::LODManagerExists()
{
    return false;
}

void IGraphicsModules::SetLODBias(float) {}

void IGraphicsModules::SetMaximumLODLevel(int32_t) {}

IGraphicsModules& GetGraphicsModules()
{
    return *g_GraphicsModules;
}

void SetGraphicsModules(IGraphicsModules* graphicsModules)
{
    g_GraphicsModules = graphicsModules != nullptr ? graphicsModules : &g_NoGraphicsModules;
}
