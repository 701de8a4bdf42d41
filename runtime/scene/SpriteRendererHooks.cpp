/*
 * Holds the process-wide hooks object, which starts as a default that resolves no sprite;
 * installing null brings that default back.
 */
#include "runtime/scene/SpriteRendererHooks.h"

namespace
{
SpriteRendererHooks g_DefaultHooks;
SpriteRendererHooks* g_Hooks = &g_DefaultHooks;
} // namespace

SpriteRendererHooks::~SpriteRendererHooks() = default;

bool SpriteRendererHooks::GetSpriteSize(Component&, SpriteSize&)
{
    return false;
}

SpriteRendererHooks& GetSpriteRendererHooks()
{
    return *g_Hooks;
}

void SetSpriteRendererHooks(SpriteRendererHooks* hooks)
{
    g_Hooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}
