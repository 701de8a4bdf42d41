/*
 * Keeps the current lighting implementation in one pointer that is never null, so callers can use
 * the returned reference unchecked.
 */
#include "runtime/graphics/renderers/RendererLighting.h"

namespace
{
constinit IRendererLighting g_NoRendererLighting;
constinit IRendererLighting* g_RendererLighting = &g_NoRendererLighting;
} // namespace

IRendererLighting& GetRendererLighting()
{
    return *g_RendererLighting;
}

void SetRendererLighting(IRendererLighting* lighting)
{
    g_RendererLighting = lighting != nullptr ? lighting : &g_NoRendererLighting;
}
