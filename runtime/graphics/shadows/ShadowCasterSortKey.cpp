/*
 * Packs a shadow caster's draw state and depth into one integer, so an ascending sort groups
 * casters by state first and orders them near to far within a group.
 */
#include "runtime/graphics/shadows/ShadowCasterSortKey.h"

#include <cmath>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"

namespace
{
constexpr uint32_t kDepthKeyMax = 16383;
}

uint64_t MakeShadowCasterSortKey(bool twoSided, uint32_t materialSortValue, int32_t meshValue,
                                 uint32_t depthKey)
{
    // Masking the mesh value after the unsigned cast keeps a negative one out of the material's
    // bits: -1 fills bits 16-31 and no others.
    return (uint64_t(twoSided ? 1 : 0) << 63) | (uint64_t(materialSortValue & 0x7FFFFFFFu) << 32) |
           (uint64_t(uint32_t(meshValue) & 0xFFFFu) << 16) | uint64_t(depthKey & kDepthKeyMax);
}

uint32_t ShadowCasterDepthKey(const Matrix4x4f& m, const Vector3f& c)
{
    const float z = m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * c.x + m.Get(3, 1) * c.y + m.Get(3, 2) * c.z + m.Get(3, 3);
    const float depth = z / w;
    // Compared before any conversion: a NaN or infinite depth never reaches
    // the integer cast.
    if (!std::isfinite(depth) || depth >= 1.0f)
        return kDepthKeyMax;
    if (depth <= 0.0f)
        return 0;
    // Truncates towards the near plane: depth 0.5 gives 8191.5, so key 8191.
    return uint32_t(depth * float(kDepthKeyMax));
}
