/*
 * Gives access to one replaceable seam object; the default answers false for any sprite, and
 * setting null returns to it.
 */
#include "runtime/scene/SpriteRendererSeam.h"

namespace
{
SpriteRendererSeam g_DefaultSeam;
SpriteRendererSeam* g_Seam = &g_DefaultSeam;
} // namespace

SpriteRendererSeam::~SpriteRendererSeam() = default;

bool SpriteRendererSeam::GetSpriteSize(Component&, SpriteSize&)
{
    return false;
}

SpriteRendererSeam& GetSpriteRendererSeam()
{
    return *g_Seam;
}

void SetSpriteRendererSeam(SpriteRendererSeam* seam)
{
    g_Seam = seam != nullptr ? seam : &g_DefaultSeam;
}
