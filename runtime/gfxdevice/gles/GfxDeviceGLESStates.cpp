/*
 * Turns blend, depth, stencil and raster descriptions into cached GL state objects and sends the
 * GL calls that move the context from one object to the next. Create methods look a description up
 * in a map per kind and return the address of the stored entry, so equal pointers mean equal
 * state. Set methods may first swap in a substitute, for a render target that failed to create or
 * for an override, and the blend, depth and raster ones then pass it to an Apply method, which
 * compares it with the current object. The current-object members record what GL holds, so both
 * must change together.
 */
#include <cmath>

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

// Render-state objects: one per distinct description, applied by pointer with
// only the GL calls for the fields that differ from the previous object.

BlendStateGLES MakeBlendStateGLES(const BlendStateDesc& desc)
{
    BlendStateGLES state = {};
    state.sourceState = desc;
    state.srcColor = uint16_t(TranslationTablesGLES::GetBlendFactor(desc.srcColorFactor));
    state.dstColor = uint16_t(TranslationTablesGLES::GetBlendFactor(desc.dstColorFactor));
    state.srcAlpha = uint16_t(TranslationTablesGLES::GetBlendFactor(desc.srcAlphaFactor));
    state.dstAlpha = uint16_t(TranslationTablesGLES::GetBlendFactor(desc.dstAlphaFactor));
    state.colorOp = uint16_t(TranslationTablesGLES::GetBlendOp(desc.colorBlendOp));
    state.alphaOp = uint16_t(TranslationTablesGLES::GetBlendOp(desc.alphaBlendOp));
    // These are the engine's operation numbers, tested before translation: 3 and 4 count as
    // min/max, 21 to 35 inclusive as advanced. One channel in a range is enough to set the class
    // bit, so a colour op of 0 with an alpha op of 4 gives kBlendClassMinMax.
    auto isMinMax = [](uint8_t op) { return op == 3 || op == 4; };
    auto isAdvanced = [](uint8_t op) { return op >= 21 && op <= 35; };
    state.blendClass = 0;
    if (isMinMax(desc.colorBlendOp) || isMinMax(desc.alphaBlendOp))
        state.blendClass |= kBlendClassMinMax;
    if (isAdvanced(desc.colorBlendOp) || isAdvanced(desc.alphaBlendOp))
        state.blendClass |= kBlendClassAdvanced;
    return state;
}

DepthStateGLES MakeDepthStateGLES(const DepthStateDesc& desc)
{
    DepthStateGLES state = {};
    state.sourceState = desc;
    state.glFunction = uint16_t(TranslationTablesGLES::GetCompareFunction(desc.depthFunc));
    return state;
}

DepthStencilStateGLES MakeDepthStencilStateGLES(const StencilStateDesc& desc)
{
    DepthStencilStateGLES state = {};
    state.sourceState = desc;
    state.frontFunction = uint16_t(TranslationTablesGLES::GetCompareFunction(desc.front.func));
    state.frontPass = uint16_t(TranslationTablesGLES::GetStencilOp(desc.front.passOp));
    state.frontFail = uint16_t(TranslationTablesGLES::GetStencilOp(desc.front.failOp));
    state.frontDepthFail = uint16_t(TranslationTablesGLES::GetStencilOp(desc.front.depthFailOp));
    state.backFunction = uint16_t(TranslationTablesGLES::GetCompareFunction(desc.back.func));
    state.backPass = uint16_t(TranslationTablesGLES::GetStencilOp(desc.back.passOp));
    state.backFail = uint16_t(TranslationTablesGLES::GetStencilOp(desc.back.failOp));
    state.backDepthFail = uint16_t(TranslationTablesGLES::GetStencilOp(desc.back.depthFailOp));
    return state;
}

namespace
{
// Descriptions are keys by their bytes: bytes the engine leaves unused are
// zeroed so that equal descriptions make one key.
BlendStateDesc Canonical(BlendStateDesc desc)
{
    desc.unused = 0;
    return desc;
}

DepthStateDesc Canonical(DepthStateDesc desc)
{
    desc.unused[0] = desc.unused[1] = desc.unused[2] = 0;
    return desc;
}

StencilStateDesc Canonical(StencilStateDesc desc)
{
    desc.unused = 0;
    return desc;
}

// Factors of one and zero write the source unchanged under the add equation, the same result as GL
// with blending disabled. The test reads the translated GL factors, so it needs a state that
// MakeBlendStateGLES has filled.
bool IsBlendOff(const BlendStateGLES& state)
{
    return state.srcColor == GL_ONE && state.dstColor == GL_ZERO && state.srcAlpha == GL_ONE &&
           state.dstAlpha == GL_ZERO;
}
} // namespace

// The object is built from the canonical key, so its sourceState can be copied, edited and looked
// up again, as SetBlendState and ClearWithStates do. The returned address is kept in m_BlendState
// and compared later, so the map must not move or drop entries while the device uses them.
const BlendStateGLES* GfxDeviceGLES::FindOrCreateBlendState(const BlendStateDesc& desc)
{
    BlendStateDesc key = Canonical(desc);
    auto found = m_BlendStates.find(key);
    if (found == m_BlendStates.end())
        found = m_BlendStates.emplace(key, MakeBlendStateGLES(key)).first;
    return &found->second;
}

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const BlendStateDesc& desc)
{
    return FindOrCreateBlendState(desc);
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const DepthStateDesc& desc)
{
    DepthStateDesc key = Canonical(desc);
    auto found = m_DepthStates.find(key);
    if (found == m_DepthStates.end())
        found = m_DepthStates.emplace(key, MakeDepthStateGLES(key)).first;
    return &found->second;
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const StencilStateDesc& desc)
{
    StencilStateDesc key = Canonical(desc);
    auto found = m_StencilStates.find(key);
    if (found == m_StencilStates.end())
        found = m_StencilStates.emplace(key, MakeDepthStencilStateGLES(key)).first;
    return &found->second;
}

// Raster descriptions serve as keys just as given, with no Canonical step. DeriveRasterState also
// comes through here, so each distinct combination of bias and cull override adds an entry of its
// own.
const RasterStateGLES* GfxDeviceGLES::FindOrCreateRasterState(const RasterStateDesc& desc)
{
    auto found = m_RasterStates.find(desc);
    if (found == m_RasterStates.end())
    {
        RasterStateGLES state;
        state.sourceState = desc;
        found = m_RasterStates.emplace(desc, state).first;
    }
    return &found->second;
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const RasterStateDesc& desc)
{
    return FindOrCreateRasterState(desc);
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const BlendStateGLES* blend = static_cast<const BlendStateGLES*>(state);
    if (blend == nullptr)
        return;
    // When the first colour target failed to create, drawing must not write colour. A variant of
    // the same description with a zero write mask is used, which leaves the factors and operations
    // as requested.
    const RenderSurface* color0 = Framebuffers().GetPendingSetup().color[0];
    if (color0 != nullptr && (color0->flags & kSurfaceCreateFailed) != 0)
    {
        BlendStateDesc masked = blend->sourceState;
        masked.colorWriteMask = 0;
        blend = FindOrCreateBlendState(masked);
    }
    else if (blend->sourceState.colorWriteMask == 0)
        blend = m_NoColorState;
    // States that write no colour have been folded into m_NoColorState by now, so switching
    // between two of them stops at the pointer test and sends nothing.
    ApplyBlendState(blend);
}

void GfxDeviceGLES::ApplyBlendState(const BlendStateGLES* state)
{
    if (state == m_BlendState)
        return;
    const BlendStateGLES* previous = m_BlendState;
    m_BlendState = state;
    const EntryPointsGLES& gl = m_Layer.GL();
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    uint32_t mask = state->sourceState.colorWriteMask;
    // Bit 8 is red, 4 green, 2 blue and 1 alpha, the reverse of the argument order's usual
    // low-to-high reading. A mask of 9 therefore writes red and alpha.
    if (previous == nullptr || previous->sourceState.colorWriteMask != mask)
        gl.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);

    // While blending is off, factors and equations are not sent, so the previous object's values
    // may never have reached GL. Coming from off, or from no object, hence resends both without
    // comparing. With no previous object blending is taken to be disabled, which is GL's initial
    // state, and a first object that is off makes no Disable call.
    bool wasOff = previous == nullptr || IsBlendOff(*previous);
    if (!IsBlendOff(*state))
    {
        if (wasOff)
            m_Layer.Enable(kCapBlend);
        if (wasOff || previous->srcColor != state->srcColor || previous->dstColor != state->dstColor ||
            previous->srcAlpha != state->srcAlpha || previous->dstAlpha != state->dstAlpha)
            gl.glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
        if (wasOff || previous->colorOp != state->colorOp || previous->alphaOp != state->alphaOp)
        {
            bool minMax = (state->blendClass & kBlendClassMinMax) != 0;
            // Advanced equations are accepted by glBlendEquation but not by the separate form, so
            // one operation, the colour one, covers both channels. If the device lacks the needed
            // capability no equation call is made and the one already in GL stays.
            if ((state->blendClass & kBlendClassAdvanced) != 0)
            {
                if (caps.hasBlendAdvanced)
                    gl.glBlendEquation(state->colorOp);
            }
            else if (!minMax || caps.hasBlendMinMax)
                gl.glBlendEquationSeparate(state->colorOp, state->alphaOp);
        }
    }
    else if (!wasOff)
        m_Layer.Disable(kCapBlend);

    if (state->sourceState.alphaToCoverage != 0)
        m_Layer.Enable(kCapSampleAlphaToCoverage);
    else
        m_Layer.Disable(kCapSampleAlphaToCoverage);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const DepthStateGLES* depth = static_cast<const DepthStateGLES*>(state);
    if (depth == nullptr)
        return;
    // A depth target that failed to create cannot be tested or written, so the requested state
    // gives way to m_DepthOffState.
    const RenderSurface* depthSurface = Framebuffers().GetPendingSetup().depth;
    if (depthSurface != nullptr && (depthSurface->flags & kSurfaceCreateFailed) != 0)
        depth = m_DepthOffState;
    ApplyDepthState(depth);
}

void GfxDeviceGLES::ApplyDepthState(const DepthStateGLES* state)
{
    if (state == m_DepthState)
        return;
    const DepthStateGLES* previous = m_DepthState;
    m_DepthState = state;
    // A depthFunc of 0 stands for no depth test, and glDepthFunc is then left alone. GL also stops
    // writing depth while the test is disabled, whatever glDepthMask says. Going from 4 to 6 sends
    // the new function and repeats the Enable.
    if (previous == nullptr || previous->sourceState.depthFunc != state->sourceState.depthFunc)
    {
        if (state->sourceState.depthFunc != 0)
        {
            m_Layer.Enable(kCapDepthTest);
            m_Layer.GL().glDepthFunc(state->glFunction);
        }
        else
            m_Layer.Disable(kCapDepthTest);
    }
    if (previous == nullptr || previous->sourceState.depthWrite != state->sourceState.depthWrite)
        m_Layer.GL().glDepthMask(state->sourceState.depthWrite != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const DepthStencilStateGLES* stencil = static_cast<const DepthStencilStateGLES*>(state);
    // The reference value is not part of the description, so the pointer alone cannot show that
    // nothing changed. The same object with a new reference must still reach the layer.
    if (stencil == nullptr || (stencil == m_StencilState && stencilRef == m_StencilRef))
        return;
    m_Layer.SetStencilState(stencil, uint32_t(stencilRef));
    m_StencilState = stencil;
    m_StencilRef = stencilRef;
}

// Adds the device-wide bias and cull override to a requested state. The cached entry is never
// edited, since other users share it; the changed copy is looked up as a description of its own,
// and with nothing to add the input pointer comes back.
const RasterStateGLES* GfxDeviceGLES::DeriveRasterState(const RasterStateGLES* state)
{
    RasterStateDesc desc = state->sourceState;
    bool changed = false;
    if (m_DepthBias != 0.0f || m_SlopeDepthBias != 0.0f)
    {
        // The sum is cut toward zero because the description holds an integer: a bias of 2 with a
        // device bias of -0.5 gives 1.5, stored as 1.
        desc.depthBias = int32_t(std::trunc(float(desc.depthBias) + m_DepthBias));
        desc.slopeScaledDepthBias = desc.slopeScaledDepthBias + m_SlopeDepthBias;
        changed = true;
    }
    // -1 means no override, so it can't be used as a cull mode here.
    if (m_CullModeOverride != -1)
    {
        desc.cullMode = m_CullModeOverride;
        changed = true;
    }
    return changed ? FindOrCreateRasterState(desc) : state;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
        return;
    ApplyRasterState(DeriveRasterState(static_cast<const RasterStateGLES*>(state)));
}

void GfxDeviceGLES::ApplyRasterState(const RasterStateGLES* state)
{
    if (state == m_RasterState)
        return;
    const RasterStateGLES* previous = m_RasterState;
    m_RasterState = state;
    const RasterStateDesc& desc = state->sourceState;
    if (previous == nullptr || previous->sourceState.cullMode != desc.cullMode)
        m_Layer.SetCullMode(uint32_t(desc.cullMode));
    // Both offsets travel in one GL call, so a change in either resends the pair. The slope goes
    // first, as GL's factor, and the constant bias second, as its units.
    if (previous == nullptr || previous->sourceState.depthBias != desc.depthBias ||
        previous->sourceState.slopeScaledDepthBias != desc.slopeScaledDepthBias)
    {
        m_Layer.GL().glPolygonOffset(desc.slopeScaledDepthBias, float(desc.depthBias));
        if (desc.depthBias == 0 && desc.slopeScaledDepthBias == 0.0f)
            m_Layer.Disable(kCapPolygonOffsetFill);
        else
            m_Layer.Enable(kCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetCullModeOverride(int cullMode)
{
    if (cullMode == m_CullModeOverride)
        return;
    m_CullModeOverride = cullMode;
    if (m_RasterState != nullptr)
    {
        const RasterStateGLES* current = m_RasterState;
        // With the pointer cleared, ApplyRasterState finds no previous object and sends cull mode
        // and polygon offset in full. Before any raster state is set, the override is just stored
        // and takes effect with the next SetRasterState.
        m_RasterState = nullptr;
        ApplyRasterState(DeriveRasterState(current));
    }
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // The two flips cancel each other: both false or both true gives clockwise fronts, exactly one
    // true gives counter-clockwise.
    m_Layer.GL().glFrontFace(m_UserFrontFaceFlip == m_NegativeScaleWinding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserFrontFaceFlip(bool flip)
{
    if (flip == m_UserFrontFaceFlip)
        return;
    m_UserFrontFaceFlip = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetNegativeScaleWinding(bool negative)
{
    if (negative == m_NegativeScaleWinding)
        return;
    m_NegativeScaleWinding = negative;
    ApplyFrontFace();
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // The stored flag counts only where the device can both handle sRGB targets and switch the
    // conversion; elsewhere the answer is false whatever was requested.
    return caps.hasSRGBReadWrite && caps.gles.hasSRGBWriteControl && m_SRGBWrite;
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // Without coherent support, advanced blending reads the destination, and overlapping draws
    // need a barrier between them to see each other's results. Coherent hardware orders this
    // itself, and the entry point may be null.
    if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent && m_Layer.GL().glBlendBarrier != nullptr)
        m_Layer.GL().glBlendBarrier();
}

void GfxDeviceGLES::SetLineSmoothing(bool enable)
{
    if (!GetGraphicsCapabilities().gles.hasPolygonMode)
        return;
    if (enable)
        m_Layer.Enable(kCapLineSmooth);
    else
        m_Layer.Disable(kCapLineSmooth);
}

// GL applies the write masks to clears too, so each requested buffer first gets its mask opened.
// This goes through state objects, not raw GL calls, so the current-object members stay true. The
// opened states remain current afterwards, and the next Set call compares against them.
void GfxDeviceGLES::ClearWithStates(bool color, bool depth, bool stencil, const float rgba[4],
                                    float depthValue, int stencilValue)
{
    uint32_t bits = 0;
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (color)
    {
        // Starting from the current description changes nothing but the mask. ApplyBlendState is
        // called directly because SetBlendState could swap in a variant with a zero mask.
        BlendStateDesc desc = m_BlendState != nullptr ? m_BlendState->sourceState : BlendStateDesc();
        desc.colorWriteMask = 15;
        ApplyBlendState(FindOrCreateBlendState(desc));
        bits |= GL_COLOR_BUFFER_BIT;
        if (caps.gles.hasCoverageSample)
            bits |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if (depth)
    {
        DepthStateDesc desc = m_DepthState != nullptr ? m_DepthState->sourceState : DepthStateDesc();
        desc.depthWrite = 1;
        ApplyDepthState(static_cast<const DepthStateGLES*>(CreateDepthState(desc)));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil)
    {
        StencilStateDesc desc = m_StencilState != nullptr ? m_StencilState->sourceState : StencilStateDesc();
        desc.writeMask = 255;
        // The current reference is passed back in, so the clear alters the write mask and leaves
        // the reference as it was.
        SetStencilState(CreateStencilState(desc), m_StencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    m_Layer.Clear(bits, rgba, depthValue, stencilValue);
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    Framebuffers().Clear(clearFlags, color, depth, stencil);
}
