#pragma once

#include <cstdint>

class BaseRenderer;

// One node of the renderer scene, as the culling jobs read it; 32 bytes.
// lodField is the node's level-of-detail manager index, lodGroup its group in
// that manager and lodMask the levels it draws in (0: in no group). A node
// whose removal is pending is excluded from culling.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    int32_t staticIndex = -1;
    uint16_t lodField = 0;
    uint16_t lodGroup = 0;
    uint32_t lodMask = 0;
    uint8_t hasWillRenderReceivers = 0;
    uint8_t boundsDirty = 0;
    uint8_t removalPending = 0;
};
static_assert(sizeof(SceneNode) == 32, "a scene node is 32 bytes");
