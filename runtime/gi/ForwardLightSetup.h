#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

struct CullResults;
struct ForwardLightBlock;
struct LightRecord;
struct SphericalHarmonicsL2;
struct VisibleLight;
struct VisibleRendererRecord;
struct AABB;

// Bits of the forward options' flags byte.
enum ForwardLightFlags : uint8_t
{
    kForwardObjectLightmapped = 1 << 0,
    // The shader has no per-pixel base pass: the object is lit per vertex.
    kForwardObjectVertexLit = 1 << 1,
    kForwardShaderHasNoAddPass = 1 << 2,
    kForwardProbesHaveCells = 1 << 3,
    kForwardProbesHavePositions = 1 << 4,
};

// Which of an object's lights (its importance-sorted light list in the cull
// results) light it how: the main directional light, pixel lights for the
// additive passes up to pixelLightLimit, up to four vertex lights, the rest
// folded into its spherical harmonics with ambient and probe lighting; with
// cross-fades where the budget cuts. The block's pixel then vertex lights
// are appended to lights.
void BuildForwardLightBlock(const CullResults& results, const VisibleRendererRecord& visible, uint8_t flags,
                            int32_t pixelLightLimit, const float ambientSH[27], ForwardLightBlock& block,
                            dynamic_array<const VisibleLight*>& lights);

// Folds a light into an object's lighting with the weight.
void AddLightToObjectSH(const AABB& bounds, const LightRecord& light, SphericalHarmonicsL2& lighting,
                        float weight);
