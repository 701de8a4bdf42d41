/*
 * Holds one copy of the hook table; setting it replaces every entry at once.
 */
#include "runtime/graphics/renderers/RendererLightingHooks.h"

namespace
{
RendererLightingHooks g_Hooks;
} // namespace

const RendererLightingHooks& GetRendererLightingHooks()
{
    return g_Hooks;
}

void SetRendererLightingHooks(const RendererLightingHooks& hooks)
{
    g_Hooks = hooks;
}
