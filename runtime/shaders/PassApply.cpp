/*
 * Takes a pass to the device. ApplyPass chooses the route by pass type; ApplyPassState selects a
 * variant per stage, creates the programs, hands over their values and then binds the render
 * states. Values come from the material's sheet and the context's global sheet. The channel
 * bindings returned point into the vertex variant, so they are valid only as long as it is.
 */
#include "runtime/shaders/PassApply.h"

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/shaders/GrabPasses.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/PassState.h"
#include "runtime/shaders/tintforge/Program.h"

namespace Tintforge
{
const VertexChannelsInfo* ApplyPass(Pass& pass, int32_t stateKey, const ShaderPropertySheet* material,
                                    PassApplyContext& context, ShaderObject* shader)
{
    switch (pass.passType)
    {
    case kPassNormal:
        return ApplyPassState(pass.state, stateKey, material, context, shader);
    case kPassGrab:
        ApplyGrabPass(pass.grabTextureName, context);
        return nullptr;
    default:
        return nullptr;
    }
}

const VertexChannelsInfo* ApplyPassState(PassState& state, int32_t stateKey,
                                         const ShaderPropertySheet* material, PassApplyContext& context,
                                         ShaderObject* shader)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return nullptr;
    // Every stage starts null, and one that SelectSubPrograms leaves null is skipped below.
    SubProgram* variants[kShaderStageCount] = {};
    state.SelectSubPrograms(shader, context, variants);

    StageProgram stages[kShaderStageCount];
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (variants[stage] == nullptr)
            continue;
        // Creation comes first because the next line reads gpuProgram.
        variants[stage]->CreateGpuProgram();
        stages[stage] = StageProgram{variants[stage]->gpuProgram, variants[stage]->parameters};
    }
    GpuProgram* programs[kShaderStageCount];
    const GpuProgramParameters* parameters[kShaderStageCount];
    if (device->IsThreadable())
    {
        const uint8_t* values[kShaderStageCount];
        dynamic_array<uint8_t>& buffer = device->GetParamValueBuffer();
        // The pointers in values point into this buffer, so nothing may append to it between the
        // packing and SetShaders.
        buffer.clear();
        PrepareGpuProgramValuesForAllStages(buffer, programs, parameters, values, stages, material,
                                            &context.globalProperties);
        static_cast<GfxThreadableDevice*>(device)->SetShaders(programs, parameters, values);
    }
    else
    {
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            programs[stage] = stages[stage].program;
            parameters[stage] = stages[stage].parameters;
        }
        // This branch packs nothing: the device gets the material's sheet first, then the programs
        // and parameters.
        if (material != nullptr)
            device->ApplyPropertySheetCopy(*material);
        device->SetShadersMainThread(programs, parameters);
    }
    SubProgram* vertex = variants[kShaderStageVertex];
    const VertexChannelsInfo* channels =
        vertex != nullptr && vertex->hasChannels ? &vertex->channels : nullptr;

    // The caller's key is replaced here, so the states for the new key must be created before the
    // lookup below can find them.
    if (state.needsKeyPerApply)
    {
        stateKey = state.ComputeStateKey(material, &context.globalProperties);
        state.CreateDeviceStates(stateKey, material, &context.globalProperties);
    }
    // When no set exists under the key, the device keeps the states it already had.
    if (const DeviceStateSet* set = state.FindDeviceStates(stateKey))
    {
        device->SetBlendState(set->blendState);
        device->SetDepthState(set->depthState);
        device->SetRasterState(set->rasterState);
        // The reference is resolved on each apply and passed beside the state object, so sets
        // found by key need not differ by it.
        const int stencilRef =
            int(PassState::ResolveValue(state.stencilRef, material, &context.globalProperties));
        // Render loops that use the stencil buffer themselves keep theirs,
        // and OR the pass's reference into their own.
        if (context.stencilAllowed)
            device->SetStencilState(set->stencilState, stencilRef);
        else
            device->SetUserStencilBits(stencilRef);
    }
    return channels;
}
} // namespace Tintforge
