/*
 * Turns a light, a viewport and device limits into the numbers a shadow map is made with: split
 * depths, texel size, format and cascade tiles. The public functions keep no state and do not call
 * each other, so the caller sets the order. FitShadowMapToMemoryBudget needs the size and format
 * already chosen, and the tiles have to be computed from the size it leaves.
 */
#include "runtime/graphics/shadows/ShadowMapSizing.h"

#include <algorithm>

#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/texture/RenderTexture.h"

namespace
{
constexpr float kSplitStep = 1.01f;
constexpr int32_t kMinimumLocalSize = 16;
constexpr int32_t kMinimumDirectionalSize = 32;
constexpr int32_t kOtherLightSize = 128;
constexpr int32_t kBigMemoryMB = 480;

// Zero and negative values give 1; the 2^30 bound ends the loop before the shift could overflow.
int32_t NextPowerOfTwo(int32_t value)
{
    int32_t result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}
} // namespace

ShadowSplits ComputeShadowSplits(int cascades, float nearPlane, float shadowDistance, float split2,
                                 const Vector3f& split4)
{
    ShadowSplits splits;
    const int c = std::clamp(cascades, 1, 4);
    splits.distances[0] = nearPlane;
    splits.distances[c] = shadowDistance;
    splits.fractions[0] = 0.0f;
    splits.fractions[c] = 1.0f;
    if (c == 2)
        splits.fractions[1] = split2;
    else if (c == 4)
    {
        splits.fractions[1] = split4.x;
        splits.fractions[2] = split4.y;
        splits.fractions[3] = split4.z;
    }
    // Near plane 1, shadow distance 101 and fraction 0.2 put the boundary at 1 + 100 * 0.2 = 21.
    for (int k = 1; k < c; ++k)
        splits.distances[k] = nearPlane + (shadowDistance - nearPlane) * splits.fractions[k];
    for (int k = c + 1; k <= 4; ++k)
    {
        splits.distances[k] = splits.distances[k - 1] * kSplitStep;
        splits.fractions[k] = splits.fractions[k - 1] * kSplitStep;
    }
    return splits;
}

void ChooseShadowMapSize(const ShadowMapSizeInput& input, int32_t& width, int32_t& height)
{
    const bool big = input.videoMemoryMB >= kBigMemoryMB;
    const float extent = std::max(input.lightScreenWidth * float(input.viewportWidth),
                                  input.lightScreenHeight * float(input.viewportHeight));
    // Shifting by a negative count is undefined, so a resolution above the top step counts as
    // shift 0.
    const int32_t shift = std::max(input.resolutionShift, 0);
    int32_t size = kOtherLightSize;
    int32_t cap = 0, minimum = 0;
    switch (input.lightType)
    {
    case 2:
        cap = std::min(big ? 1024 : 512, input.maxCubemapSize);
        size = NextPowerOfTwo(int32_t(extent)) >> shift;
        minimum = kMinimumLocalSize;
        break;
    case 0:
        cap = std::min(big ? 2048 : 1024, input.maxRenderTextureSize);
        // An extent of 300 texels doubles to 600, rounds up to 1024 and, with shift 1, becomes
        // 512.
        size = NextPowerOfTwo(int32_t(2.0f * extent)) >> shift;
        minimum = kMinimumLocalSize;
        break;
    case 1:
        cap = std::min(big ? 4096 : 2048, input.maxRenderTextureSize);
        // A 1920 wide viewport gives 7296, rounded up to 8192; shift 2 makes it 2048.
        size = NextPowerOfTwo(int32_t(float(std::max(input.viewportWidth, input.viewportHeight)) * 3.8f)) >>
               shift;
        minimum = kMinimumDirectionalSize;
        break;
    default:
        break;
    }
    // A minimum of 0 marks the light types that keep the default size unclamped. For the others
    // the minimum is tested first, so it wins even over a smaller device cap.
    if (minimum != 0)
        size = size < minimum ? minimum : std::min(size, cap);
    width = size;
    height = input.cascades == 2 ? size / 2 : size;
}

int64_t ShadowMapMemoryBudgetKB(int32_t videoMemoryMB, int64_t usedTextureBytes)
{
    return int64_t(double(int64_t(videoMemoryMB) * 1024 - usedTextureBytes / 1024) * 0.3);
}

// The size before halving decides when to give up, so a map that still does not fit leaves with a
// side below 5: 16 goes to 8, then 4, and stops. PrepareShadowMap rejects such a result.
void FitShadowMapToMemoryBudget(int32_t& width, int32_t& height, int32_t format, bool cube, int64_t budgetKB)
{
    for (;;)
    {
        const int64_t sizeKB = RenderTexture::CalculateRenderTextureMemorySize(
                                   width, height, 1, format, 1, cube ? kTexDimCube : kTexDim2D, false) /
                               1024;
        if (sizeKB < budgetKB)
            return;
        const int32_t oldWidth = width, oldHeight = height;
        width /= 2;
        height /= 2;
        if (oldHeight < 10 || oldWidth <= 9)
            return;
    }
}

ShadowCascadeTiles GetShadowCascadeTiles(int cascades, int32_t mapWidth, int32_t mapHeight)
{
    ShadowCascadeTiles tiles;
    if (cascades == 4)
        tiles.across = tiles.down = 2;
    else if (cascades == 2)
        tiles.across = 2;
    tiles.width = mapWidth / tiles.across;
    tiles.height = mapHeight / tiles.down;
    return tiles;
}

bool ChooseShadowMapFormat(int32_t lightType, const ShadowMapFormatSupport& support, int32_t& format,
                           bool& cube)
{
    auto supported = [&](int32_t candidate)
    {
        return support.renderTextureFormatSupported != nullptr &&
               support.renderTextureFormatSupported(candidate);
    };
    if (lightType != 2)
    {
        format = support.nativeShadowMaps ? 3 : 1;
        cube = false;
        return true;
    }
    cube = true;
    if (!support.cubeRenderTextures)
        return false;
    if (support.pointShadowsInFormat0)
    {
        format = 0;
        return supported(0);
    }
    // The first supported candidate wins, so the list order is the preference; on failure format
    // keeps the caller's value.
    for (int32_t candidate : {14, 12, 15})
    {
        if (supported(candidate))
        {
            format = candidate;
            return true;
        }
    }
    return false;
}
