#pragma once

#include <cstdint>

#include "runtime/gfxdevice/VertexChannels.h"

class ShaderObject;
class ShaderPropertySheet;
struct PassApplyContext;
namespace Tintforge
{
class Pass;
class PassState;

// The moment a pass reaches the device. A normal pass hands its variants for
// the context's keywords and their values to the device and binds its blend,
// depth, raster (and, where the context allows, stencil) states; a grab pass
// copies the current camera's target (GrabPasses.h); a use pass does nothing.
// Answers the vertex variant's channel bindings, or null.
const VertexChannelsInfo* ApplyPass(Pass& pass, int32_t stateKey, const ShaderPropertySheet* material,
                                    PassApplyContext& context, ShaderObject* shader);
const VertexChannelsInfo* ApplyPassState(PassState& state, int32_t stateKey,
                                         const ShaderPropertySheet* material, PassApplyContext& context,
                                         ShaderObject* shader);
} // namespace Tintforge
