#pragma once

#include <cstdint>

class Material;
class Shader;
struct VisibleRendererRecord;

// Render queue ranges: opaque objects have queue 2500 or less, transparent
// ones 2501 or more.
inline constexpr int kOpaqueQueueLast = 2500;
inline constexpr int kQueueRangeOpaqueEnd = 2501;
inline constexpr int kQueueRangeTransparentEnd = 5000;
// The subshader word's value when the forward loop chooses the subshader.
inline constexpr uint16_t kSubShaderChosenLater = 0x7FFF;
inline constexpr uint16_t kSubShaderMirrored = 0x8000;

// One visible renderer's material slot as the render loops draw it.
struct RenderObject
{
    Material* material = nullptr;
    int16_t renderQueue = 0;
    int16_t subsetIndex = 0;
    // Low 15 bits: the subshader (kSubShaderChosenLater: the forward loop
    // chooses); bit 15: the renderer's transform mirrors.
    uint16_t subShader = kSubShaderChosenLater;
    int16_t materialSlot = 0;
    uint32_t lightmapIndices = 0xFFFFFFFFu; // static index low, dynamic index high
    int32_t staticBatchID = 0;
    // Transparent: negative squared distance or camera-space z, so that
    // smaller is farther; the renderer's sorting fudge is already subtracted.
    float sortDistance = 0.0f;
    float viewDepth = 0.0f;
    const VisibleRendererRecord* visibleRenderer = nullptr;
    Shader* shader = nullptr;
    int16_t batchSortIndex = 0;
    uint32_t sortingKey = 0;
};
