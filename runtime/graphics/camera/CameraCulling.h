#pragma once

#include <cstdint>

class Camera;
class Object;

// How a caller asks for one camera's cull (built on the caller's stack).
struct CameraCullingParameters
{
    enum Flags : int32_t
    {
        kCullEvenWhenDisabled = 1,
        kOcclusionCulling = 2,
        kCullShadowCasters = 4,
    };

    Camera* camera = nullptr;
    // May be null: the camera's own replacement applies.
    const Object* replacementShader = nullptr;
    // A shader tag name index, -1 for none.
    int32_t replacementTag = -1;
    int32_t flags = 0;
    // Handed to an occlusion service's queries; none exists in this build.
    void* occlusionQueryContext = nullptr;
    int32_t occlusionQueryValue = 0;
};
