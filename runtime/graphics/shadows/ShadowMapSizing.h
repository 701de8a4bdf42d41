#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"

// The sizing steps of a light's shadow map: where the cascades split the
// shadowed depth, how many texels the map gets for the light and the
// viewport, and how far it shrinks to fit the device's memory budget.

// View depths and 0..1 fractions of the shadowed range at the cascade
// boundaries: [0] the camera's near plane, [cascades] the shadow distance;
// the slots after the last cascade continue by 1% steps. The inner fractions
// come from the two- and four-cascade split settings.
struct ShadowSplits
{
    float distances[5] = {};
    float fractions[5] = {};
};
ShadowSplits ComputeShadowSplits(int cascades, float nearPlane, float shadowDistance, float split2,
                                 const Vector3f& split4);

struct ShadowMapSizeInput
{
    int32_t lightType = 1; // 0 spot, 1 directional, 2 point, other
    // The light's screen extent as viewport fractions.
    float lightScreenWidth = 0.0f;
    float lightScreenHeight = 0.0f;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    // 3 minus the light's (or the quality level's) shadow resolution.
    int32_t resolutionShift = 0;
    int32_t videoMemoryMB = 0;
    int32_t maxCubemapSize = 0;
    int32_t maxRenderTextureSize = 0;
    int32_t cascades = 1;
};
// Width and height of the map (the height halved for two cascades).
void ChooseShadowMapSize(const ShadowMapSizeInput& input, int32_t& width, int32_t& height);

// Halves the map while its memory (depth format 1, no anti-aliasing) is not
// below 0.3 of the memory the device has left; stops early once it is too
// small to halve. budgetKB: int((videoMemoryMB * 1024 - usedBytes / 1024) * 0.3).
int64_t ShadowMapMemoryBudgetKB(int32_t videoMemoryMB, int64_t usedTextureBytes);
void FitShadowMapToMemoryBudget(int32_t& width, int32_t& height, int32_t format, bool cube, int64_t budgetKB);

// How the cascades share the map: 2 x 2 tiles for four, 2 x 1 for two, one
// tile otherwise.
struct ShadowCascadeTiles
{
    int32_t across = 1;
    int32_t down = 1;
    int32_t width = 0;
    int32_t height = 0;
};
ShadowCascadeTiles GetShadowCascadeTiles(int cascades, int32_t mapWidth, int32_t mapHeight);

// What the device offers a shadow map.
struct ShadowMapFormatSupport
{
    bool cubeRenderTextures = false;
    bool nativeShadowMaps = false;
    // Point-light maps want colour format 0 on this device.
    bool pointShadowsInFormat0 = false;
    bool (*renderTextureFormatSupported)(int32_t format) = nullptr;
};
// The render-texture format and whether the map is a cube; false when the
// device cannot hold the light's map (no cube targets or no format).
bool ChooseShadowMapFormat(int32_t lightType, const ShadowMapFormatSupport& support, int32_t& format,
                           bool& cube);
