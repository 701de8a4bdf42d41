#pragma once
// What masks ask of the elements below them: stencil masks tell them to
// work out their stencil depth again, rectangle masks clip and cull them.
#include <cstdint>

#include "managed/engine/math/Rect.h"
#include "platform/pravik/Object.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{
class RectTransform;
}

namespace TavroEngine::UI
{

// The canvas shader's stencil values: pass operations, compare functions.
inline constexpr int32_t kStencilKeep = 0;
inline constexpr int32_t kStencilZero = 1;
inline constexpr int32_t kStencilReplace = 2;
inline constexpr int32_t kStencilEqual = 3;
inline constexpr int32_t kStencilAlways = 8;

class IStencilMaskable
{
    PRAVIK_INTERFACE(IStencilMaskable)
public:
    virtual void RefreshStencil() = 0;
};

class IRectClippable
{
    PRAVIK_INTERFACE(IRectClippable)
public:
    virtual void RefreshClipping() = 0;
    virtual RectTransform* ClipTargetTransform() = 0;
    virtual void UpdateCulling(Rect clipRect, bool clipRectValid) = 0;
    virtual void ApplyClipRect(Rect clipRect, bool valid) = 0;
};

} // namespace TavroEngine::UI
