/*
 * Keeps one process-wide hook table; setting it replaces every member, null ones included.
 */
#include "runtime/graphics/texture/TextureHooks.h"

namespace
{
TextureHooks g_Hooks;
} // namespace

void SetTextureHooks(const TextureHooks& hooks)
{
    g_Hooks = hooks;
}

const TextureHooks& GetTextureHooks()
{
    return g_Hooks;
}
