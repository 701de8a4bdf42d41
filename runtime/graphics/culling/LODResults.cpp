/*
 * Turns a renderer's levels and its group's mask and fade into the fade for that renderer.
 */
#include "runtime/graphics/culling/LODResults.h"

#include <bit>
#include <cmath>

float GetLODFade(uint32_t rendererMask, uint8_t groupMask, float groupFade)
{
    if (rendererMask == 0)
        return 0.0f;
    const int bits = std::popcount(uint32_t(groupMask));
    if (bits == 1)
        return groupFade < 0.0f ? 0.0f : -groupFade;
    if (bits == 0 || bits >= 3 || (rendererMask & groupMask) == groupMask)
        return 0.0f;
    // Isolates the lowest set bit, 0b0110 giving 0b0010; a renderer without that level takes 1 -
    // groupFade.
    uint32_t lower = uint32_t(groupMask) & (~uint32_t(groupMask) + 1u);
    float f = (rendererMask & lower) == 0 ? 1.0f - groupFade : groupFade;
    if (f <= 0.5f)
        return std::fmin(std::fmax(f, 0.0001f), 0.4999f);
    return std::fmin(std::fmax(f, 0.5001f), 0.9999f);
}
