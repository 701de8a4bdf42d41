#pragma once

#include <cstdint>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/shaders/ShaderTextureSlot.h"

struct PassApplyContext;

// What a render outside the per-frame camera loop would otherwise leave
// changed: the device's viewport, sRGB write and matrices, the registry's
// current camera, the active render texture and the two camera depth
// textures of the global properties. Taken before and put back after the
// render.
struct RenderStateSnapshot
{
    // A global texture property as it was: absent, or its slot.
    struct GlobalTexture
    {
        bool present = false;
        ShaderTextureSlot slot;
    };

    RectInt viewport{0, 0, 0, 0};
    int32_t currentCamera = 0;
    int32_t activeRenderTexture = 0;
    bool sRGBWrite = false;
    Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f world = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    GlobalTexture depthTexture;
    GlobalTexture depthNormalsTexture;

    // From the current device, the camera registry and the context's global properties.
    void Save(const PassApplyContext& context);
    // The current camera first (set up again for its own view when it still
    // exists), then the active texture, device state and the depth textures.
    void Restore(PassApplyContext& context) const;
};
