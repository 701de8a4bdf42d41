#pragma once

#include <cstdint>

// What culling keeps per level-of-detail manager for one camera: the current
// mask byte and fade of each group.
struct LODResultEntry
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    int32_t groupCount = 0;
};

// A renderer's fade within its group (renderer mask, the group's mask and fade).
float GetLODFade(uint32_t rendererMask, uint8_t groupMask, float groupFade);
