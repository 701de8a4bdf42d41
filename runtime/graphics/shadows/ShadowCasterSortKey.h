#pragma once

#include <cstdint>

class Matrix4x4f;
struct Vector3f;

// The order shadow casters are drawn in within one view of a shadow map, so
// that consecutive draws share two-sidedness, material and mesh: bit 63 the
// two-sided flag, bits 32-62 the material's sort value (low 31 bits), bits
// 16-31 the mesh value (low 16 bits), bits 0-13 the caster's depth.
uint64_t MakeShadowCasterSortKey(bool twoSided, uint32_t materialSortValue, int32_t meshValue,
                                 uint32_t depthKey);

// The depth part: the bounds centre through the culling view-projection, z / w
// clamped to [0, 1] and scaled to 0..16383 (truncated). At or in front of the
// near plane 0; past the far plane, behind the camera (z / w above 1) or not
// finite 16383.
uint32_t ShadowCasterDepthKey(const Matrix4x4f& viewProjection, const Vector3f& center);
