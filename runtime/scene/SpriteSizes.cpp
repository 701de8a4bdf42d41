/*
 * Hands out the installed sprite size source; constant initialization makes the default usable
 * before other static objects are constructed.
 */
#include "runtime/scene/SpriteSizes.h"

namespace
{
constinit ISpriteSizes g_NoSpriteSizes;
constinit ISpriteSizes* g_SpriteSizes = &g_NoSpriteSizes;
} // namespace

ISpriteSizes::~ISpriteSizes() = default;

bool ISpriteSizes::GetSpriteSize(Component&, SpriteSize&)
{
    return false;
}

ISpriteSizes& GetSpriteSizes()
{
    return *g_SpriteSizes;
}

void SetSpriteSizes(ISpriteSizes* spriteSizes)
{
    g_SpriteSizes = spriteSizes != nullptr ? spriteSizes : &g_NoSpriteSizes;
}
