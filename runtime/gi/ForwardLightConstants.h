#pragma once

#include <cstdint>

class GfxDevice;
struct ForwardLightBlock;
struct PassApplyContext;
struct VisibleLight;

// The built-in light constants, light texture and light keywords of the
// forward passes: the base pass's main light and up to four vertex lights,
// one additive pass's light (faded), and the vertex-lit passes' up to eight
// lights.
void SetupBaseLightConstants(GfxDevice& device, PassApplyContext& context, const ForwardLightBlock& block,
                             const VisibleLight* const* lights);
void SetupAdditiveLightConstants(GfxDevice& device, PassApplyContext& context, const VisibleLight& light,
                                 float fade);
void SetupVertexLitLights(GfxDevice& device, PassApplyContext* context, const VisibleLight* const* lights,
                          int32_t count);

struct Rectf;
struct RectInt;

// Restricts an additive light's pass to the light's screen rectangle
// (viewport fractions): scaled by the viewport, moved to its origin unless
// the rectangle is already relative to it, rounded to whole pixels.
void SetLightScissorRect(GfxDevice& device, const Rectf& lightRect, const RectInt& viewport,
                         bool viewportRelative);
