// Render-state objects, pipeline, depth-stencil and sampler caches, and the
// state applied at draw time.
#include <algorithm>
#include <cstdio>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"
#include "runtime/gfxdevice/metal/MetalShell.h"

namespace
{
// clang-format off
const uint32_t kBlendFactors[] = {
    kMTLBlendFactorZero, kMTLBlendFactorOne, kMTLBlendFactorDestinationColor, kMTLBlendFactorSourceColor,
    kMTLBlendFactorOneMinusDestinationColor, kMTLBlendFactorSourceAlpha, kMTLBlendFactorOneMinusSourceColor,
    kMTLBlendFactorDestinationAlpha, kMTLBlendFactorOneMinusDestinationAlpha, kMTLBlendFactorSourceAlphaSaturated,
    kMTLBlendFactorOneMinusSourceAlpha,
};
// Indexed by the engine's operation number, so the order of the entries is the mapping and must
// not be rearranged: 2 gives reverse subtract, and 5 is past the end and takes the caller's
// fallback.
const uint32_t kBlendOperations[] = {
    kMTLBlendOperationAdd, kMTLBlendOperationSubtract, kMTLBlendOperationReverseSubtract, kMTLBlendOperationMin,
    kMTLBlendOperationMax,
};
// Both ends of the table mean "always": 0 and 8 give the same Metal function. The stencil code
// still tells them apart, because it treats a face whose function is 0 as switched off before it
// looks here.
const uint32_t kCompareFunctions[] = {
    kMTLCompareFunctionAlways, kMTLCompareFunctionNever, kMTLCompareFunctionLess, kMTLCompareFunctionEqual,
    kMTLCompareFunctionLessEqual, kMTLCompareFunctionGreater, kMTLCompareFunctionNotEqual,
    kMTLCompareFunctionGreaterEqual, kMTLCompareFunctionAlways,
};
const uint32_t kStencilOperations[] = {
    kMTLStencilOperationKeep, kMTLStencilOperationZero, kMTLStencilOperationReplace,
    kMTLStencilOperationIncrementClamp, kMTLStencilOperationDecrementClamp, kMTLStencilOperationInvert,
    kMTLStencilOperationIncrementWrap, kMTLStencilOperationDecrementWrap,
};
const uint32_t kCullModes[] = {kMTLCullModeNone, kMTLCullModeFront, kMTLCullModeBack};
// Filter modes 1 and 2 are both linear within a level and differ only in the mip table below,
// where 1 picks the nearest level and 2 blends between levels.
const uint32_t kMinMagFilters[] = {kMTLSamplerMinMagFilterNearest, kMTLSamplerMinMagFilterLinear,
                                   kMTLSamplerMinMagFilterLinear};
const uint32_t kMipFilters[] = {kMTLSamplerMipFilterNearest, kMTLSamplerMipFilterNearest,
                                kMTLSamplerMipFilterLinear};
const uint32_t kAddressModes[] = {kMTLSamplerAddressModeRepeat, kMTLSamplerAddressModeClampToEdge};
// clang-format on

template <size_t N> uint32_t Lookup(const uint32_t (&table)[N], int index, uint32_t fallback)
{
    // The sign is tested before the cast, since a negative index turned into size_t would become a
    // huge number. For a table of 5, index 4 reads the last entry while 5 and -1 both give the
    // fallback.
    return index >= 0 && size_t(index) < N ? table[index] : fallback;
}

// Shader input n is bound through slot 12 + n, so the 16 inputs take slots 12 to 27 of the channel
// bindings.
constexpr int kFirstShaderInputSlot = 12;
constexpr int kShaderInputCount = 16;
} // namespace

uint32_t MetalBlendFactorFor(int factor)
{
    return Lookup(kBlendFactors, factor, kMTLBlendFactorZero);
}

uint32_t MetalBlendOperationFor(int operation)
{
    return Lookup(kBlendOperations, operation, kMTLBlendOperationAdd);
}

uint32_t MetalCompareFunctionFor(int function)
{
    return Lookup(kCompareFunctions, function, kMTLCompareFunctionAlways);
}

uint32_t MetalStencilOperationFor(int operation)
{
    return Lookup(kStencilOperations, operation, kMTLStencilOperationKeep);
}

uint32_t MetalCullModeFor(int cullMode)
{
    return Lookup(kCullModes, cullMode, kMTLCullModeNone);
}

// Relies on Metal numbering the sizes of one vertex type consecutively: a float channel of
// dimension 3 is Float + 2, which is Float3. Dimensions outside a type's range, 0 included, give
// the invalid format.
uint32_t MetalVertexFormatFor(const ChannelInfo& channel)
{
    const int d = channel.dimension;
    switch (channel.format)
    {
    case kChannelFormatFloat:
        return d >= 1 && d <= 4 ? uint32_t(kMTLVertexFormatFloat + (d - 1)) : kMTLVertexFormatInvalid;
    case kChannelFormatFloat16:
        // The smallest half format used here has two components, so the offset counts from 2 and a
        // one-component half channel is invalid.
        return d >= 2 && d <= 4 ? uint32_t(kMTLVertexFormatHalf2 + (d - 2)) : kMTLVertexFormatInvalid;
    // The dimension is ignored: a colour is four bytes, each read by the shader as 0 to 1.
    case kChannelFormatColor:
        return kMTLVertexFormatUChar4Normalized;
    case kChannelFormatByte:
        // Signed normalised bytes: read as raw unsigned bytes they would come
        // out as 0-255 integers.
        return d >= 2 && d <= 4 ? uint32_t(kMTLVertexFormatChar2Normalized + (d - 2))
                                : kMTLVertexFormatInvalid;
    default:
        return kMTLVertexFormatInvalid;
    }
}

// Equal descriptions give the same object, since try_emplace leaves an existing entry alone and
// returns it. The setters and the cache keys compare these objects by address only, so an entry
// must stay at its address while it is bound or named in a key. The three functions below follow
// the same rule.
const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const BlendStateDesc& desc)
{
    return &m_BlendStates.try_emplace(desc, DeviceBlendState{desc}).first->second;
}

const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const DepthStateDesc& desc)
{
    return &m_DepthStates.try_emplace(desc, DeviceDepthState{desc}).first->second;
}

const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const StencilStateDesc& desc)
{
    return &m_StencilStates.try_emplace(desc, DeviceStencilState{desc}).first->second;
}

const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const RasterStateDesc& desc)
{
    return &m_RasterStates.try_emplace(desc, DeviceRasterState{desc}).first->second;
}

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state)
{
    // Blending is part of the pipeline key and not a setting on the encoder, so there is no dirty
    // mark for it; a change clears m_ReadyEncoder instead, and binding the same state again leaves
    // it alone.
    if (state != m_BlendState)
        m_ReadyEncoder = nullptr;
    m_BlendState = state;
}

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state == m_RasterState)
        return;
    // The state is only recorded here. ApplyRasterStateMetal sends it to the encoder later, so
    // several changes between two draws cost one update.
    m_RasterState = state;
    MarkRasterDirty();
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state == m_DepthState)
        return;
    m_DepthState = state;
    MarkDepthStencilDirty();
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is not in the depth-stencil key, but ApplyDepthStencilMetal sends it
    // together with the state, so a change of the reference alone must mark the state dirty too.
    if (state == m_StencilState && stencilRef == m_StencilRef)
        return;
    m_StencilState = state;
    m_StencilRef = stencilRef;
    MarkDepthStencilDirty();
}

void GfxDeviceMetal::SetInvertProjection(bool invert)
{
    if (invert == m_InvertProjection)
        return;
    GfxDevice::SetInvertProjection(invert);
    // Both marks are needed: the front-face winding is worked out from this flag, and the
    // depth-stencil key carries it.
    MarkRasterDirty();
    MarkDepthStencilDirty();
    // Bit 0 is dropped from all three masks together and the other bits are kept, so a mask of 5
    // becomes 4.
    m_BuiltinsValid &= ~1u; // the device projection flipped
    m_BuiltinsMoved &= ~1u;
    m_MovableBuiltins &= ~1u;
}

void GfxDeviceMetal::SetUserFrontFaceFlip(bool flip)
{
    if (flip != m_UserFrontFaceFlip)
        MarkRasterDirty();
    m_UserFrontFaceFlip = flip;
}

// -1 means no override, and the raster state's own mode applies. 0 is a real override that turns
// culling off.
void GfxDeviceMetal::SetCullModeOverride(int cullMode)
{
    if (cullMode != m_CullModeOverride)
        MarkRasterDirty();
    m_CullModeOverride = cullMode;
}

void GfxDeviceMetal::SetWireframe(bool wireframe)
{
    if (wireframe != m_Wireframe)
        MarkRasterDirty();
    m_Wireframe = wireframe;
}

void GfxDeviceMetal::SetNegativeScaleWinding(bool negative)
{
    if (negative != m_NegativeScaleWinding)
        MarkRasterDirty();
    m_NegativeScaleWinding = negative;
}

void GfxDeviceMetal::SetDepthBias(float bias, float slopeBias)
{
    // Unlike the setters above, this one does not compare with the old values, so each call makes
    // the next ApplyRasterStateMetal send the whole raster state again.
    GfxDevice::SetDepthBias(bias, slopeBias);
    MarkRasterDirty();
}

// Looks the key up first and builds a pipeline only on a miss. Whatever decides the result has to
// be in the key, or two different needs would share one pipeline.
MetalRenderPipelineState* GfxDeviceMetal::GetPipelineStateMetal(const MetalPipelineKey& key)
{
    auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
        return found->second;

    MetalRenderPipelineDescriptor d;
    d.depthAttachmentPixelFormat = uint32_t(key.depthFormat);
    d.stencilAttachmentPixelFormat = uint32_t(key.stencilFormat);
    // A sample count of 0 in the key is raised to 1, the least Metal accepts.
    d.sampleCount = std::max(key.sampleCount, 1u);
    const BlendStateDesc* blend = key.blend != nullptr ? &key.blend->sourceState : nullptr;
    for (int i = 0; i < m_Setup.colorCount && i < 8; ++i)
    {
        MetalRenderPipelineColorAttachmentDescriptor& c = d.colorAttachments[i];
        c.pixelFormat = uint32_t(key.colorFormats[i]);
        if (blend == nullptr || c.pixelFormat == 0)
            continue;
        // One, zero, add with a full mask writes the source unchanged, so blending can stay off.
        // The mask belongs in the test because it is copied only on the path below: factors 1 and
        // 0 with a mask of 7 count as not opaque, and so go on to set that mask.
        const bool opaque = blend->srcColorFactor == 1 && blend->srcAlphaFactor == 1 &&
                            blend->dstColorFactor == 0 && blend->dstAlphaFactor == 0 &&
                            blend->colorBlendOp == 0 && blend->alphaBlendOp == 0 &&
                            blend->colorWriteMask == 15;
        c.blendingEnabled = !opaque;
        if (!c.blendingEnabled)
            continue;
        c.rgbBlendOperation = MetalBlendOperationFor(blend->colorBlendOp);
        c.alphaBlendOperation = MetalBlendOperationFor(blend->alphaBlendOp);
        c.sourceRGBBlendFactor = MetalBlendFactorFor(blend->srcColorFactor);
        c.destinationRGBBlendFactor = MetalBlendFactorFor(blend->dstColorFactor);
        c.sourceAlphaBlendFactor = MetalBlendFactorFor(blend->srcAlphaFactor);
        c.destinationAlphaBlendFactor = MetalBlendFactorFor(blend->dstAlphaFactor);
        c.writeMask = blend->colorWriteMask;
    }
    d.vertexFunction = key.vertexProgram != nullptr ? key.vertexProgram->GetFunction() : nullptr;
    d.fragmentFunction = key.fragmentProgram != nullptr ? key.fragmentProgram->GetFunction() : nullptr;
    if (key.fragmentProgram != nullptr && key.fragmentProgram->HasDebugName())
        d.label = key.fragmentProgram->GetDebugName();
    if (m_Verbose)
    {
        char text[512];
        std::snprintf(text, sizeof(text), "pipeline vertex: %p '%s', fragment: %p '%s'",
                      static_cast<const void*>(key.vertexProgram),
                      key.vertexProgram != nullptr ? key.vertexProgram->GetDebugName().c_str() : "",
                      static_cast<const void*>(key.fragmentProgram),
                      key.fragmentProgram != nullptr ? key.fragmentProgram->GetDebugName().c_str() : "");
        ReportMessage(text, 0, "", 0, 4, 0);
    }

    // Inputs whose channel the mesh lacks read the default stream (4, at
    // buffer index 5).
    const VertexChannelsLayout* layout = key.declaration != nullptr ? &key.declaration->GetLayout() : nullptr;
    // Entries 0 to 3 are the mesh's vertex streams and 4 is the default stream. Only streams that
    // some bound input reads get a buffer layout.
    bool streamUsed[5] = {};
    d.hasVertexDescriptor = true;
    for (int input = 0; input < kShaderInputCount; ++input)
    {
        const int slot = kFirstShaderInputSlot + input;
        if (!key.bindings.IsTargetBound(slot))
            continue;
        const int channel = key.bindings.GetSourceChannel(slot);
        // Starts from the default channel and replaces it only when the source channel is in
        // range, there is a declaration, and the mesh really has the channel (a dimension other
        // than 0).
        ChannelInfo info = m_DefaultChannel;
        if (channel >= 0 && channel < kVertexChannelCount && layout != nullptr &&
            layout->channels[channel].dimension != 0)
            info = layout->channels[channel];
        // Stream s is read from buffer index s + 1, so stream 0 is at buffer 1. The layouts below
        // must use the same shift. The attribute index is the input number, without the 12 added
        // for the slot.
        d.vertexDescriptor.attributes[input] = MetalVertexAttributeDescriptor{
            MetalVertexFormatFor(info), info.offset, uint32_t(info.stream) + 1};
        // The clamp keeps the index inside the five entries: any stream number above 4 is counted
        // as 4.
        streamUsed[std::min<int>(info.stream, 4)] = true;
    }
    for (int stream = 0; stream < 4; ++stream)
        if (streamUsed[stream] && key.streamStrides[stream] != 0)
            d.vertexDescriptor.layouts[stream + 1] = MetalVertexBufferLayoutDescriptor{
                key.streamStrides[stream], kMTLVertexStepFunctionPerVertex, 1};
    // A constant step with rate 0 makes every vertex read the same 16 bytes, so the default stream
    // needs no data per vertex.
    if (streamUsed[4])
        d.vertexDescriptor.layouts[5] =
            MetalVertexBufferLayoutDescriptor{16, kMTLVertexStepFunctionConstant, 0};

    MetalError error;
    MetalRenderPipelineState* state = MetalDeviceNewRenderPipelineState(CurrentMetalDevice(), d, &error);
    if (state == nullptr)
        ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
    // A null state is stored as well. A key that failed is then found by the lookup above and
    // returns null at once, so the error is printed once and the build is not tried again on each
    // draw.
    m_Pipelines.emplace(key, state);
    return state;
}

MetalDepthStencilState* GfxDeviceMetal::GetDepthStencilStateMetal(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencilStates.find(key);
    if (found != m_DepthStencilStates.end())
        return found->second;

    MetalDepthStencilDescriptor d;
    MetalStencilDescriptor front, back;
    bool hasFront = false, hasBack = false;
    // Without a stencil attachment the bound stencil state is ignored and both faces stay off.
    if (key.stencil != nullptr && key.hasStencil != 0)
    {
        const StencilStateDesc& s = key.stencil->sourceState;
        // The two faces have their own function and operations but share one read mask and one
        // write mask.
        auto fill = [&](const StencilFaceDesc& face, MetalStencilDescriptor& out)
        {
            out.stencilCompareFunction = MetalCompareFunctionFor(face.func);
            out.stencilFailureOperation = MetalStencilOperationFor(face.failOp);
            out.depthFailureOperation = MetalStencilOperationFor(face.depthFailOp);
            out.depthStencilPassOperation = MetalStencilOperationFor(face.passOp);
            out.readMask = s.readMask;
            out.writeMask = s.writeMask;
        };
        // A face with function 0 is left out altogether. Going through the table instead would
        // turn 0 into "always" and keep the face's operations running.
        hasFront = s.front.func != 0;
        hasBack = s.back.func != 0;
        if (hasFront)
            fill(s.front, front);
        if (hasBack)
            fill(s.back, back);
    }
    // With no depth state bound, the default description supplies the compare function and the
    // write flag.
    const DepthStateDesc depth = key.depth != nullptr ? key.depth->sourceState : DepthStateDesc();
    d.depthCompareFunction = MetalCompareFunctionFor(depth.depthFunc);
    // Depth is written only when there is an attachment for it, whatever the bound state asks.
    d.depthWriteEnabled = key.hasDepth != 0 && depth.depthWrite != 0;
    // Older systems face the stencil sides the other way under an inverted
    // projection.
    const bool swap = key.invertProjection != 0 && GetMetalShell().OSOlderThan81();
    // Each flag moves with its descriptor. If only the front face is in use and the sides are
    // swapped, the descriptor ends up with a back face holding the front's settings and no front
    // face.
    d.hasFrontFaceStencil = swap ? hasBack : hasFront;
    d.frontFaceStencil = swap ? back : front;
    d.hasBackFaceStencil = swap ? hasFront : hasBack;
    d.backFaceStencil = swap ? front : back;
    char label[32];
    // The number is the cache size before this entry is added, so the first state is labelled #0.
    std::snprintf(label, sizeof(label), "DepthState_#%i", int(m_DepthStencilStates.size()));
    d.label = label;
    MetalDepthStencilState* state = MetalDeviceNewDepthStencilState(CurrentMetalDevice(), d);
    m_DepthStencilStates.emplace(key, state);
    return state;
}

MetalSamplerState* GfxDeviceMetal::GetSamplerStateMetal(const MetalSamplerKey& key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    MetalSamplerDescriptor d;
    // A filter mode past the tables, such as 3, is treated as 2: linear in both.
    d.minFilter = d.magFilter = Lookup(kMinMagFilters, key.filter, kMTLSamplerMinMagFilterLinear);
    d.mipFilter = Lookup(kMipFilters, key.filter, kMTLSamplerMipFilterLinear);
    // 0 leaves the descriptor's own value in place. Anything higher is capped at 16, Metal's
    // limit, so a level of 255 becomes 16.
    if (key.anisotropy != 0)
        d.maxAnisotropy = std::min<uint32_t>(key.anisotropy, 16);
    d.rAddressMode = d.sAddressMode = d.tAddressMode =
        Lookup(kAddressModes, key.wrap, kMTLSamplerAddressModeRepeat);
    char label[48];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", int(key.filter), int(key.wrap));
    d.label = label;
    MetalSamplerState* state = MetalDeviceNewSamplerState(CurrentMetalDevice(), d);
    m_Samplers.emplace(key, state);
    return state;
}

void GfxDeviceMetal::ApplyDepthStencilMetal(MetalRenderCommandEncoder* encoder, bool hasDepth,
                                            bool hasStencil)
{
    if (!m_DepthStencilDirty)
        return;
    // The flag is cleared here, so a later call does nothing until a setter marks the state again.
    // hasDepth and hasStencil are therefore looked at only on a dirty call.
    m_DepthStencilDirty = false;
    MetalDepthStencilKey key;
    // Clears the zero bytes at the end of the key as well, which none of the assignments below
    // touch; otherwise equal states could carry different leftover bytes.
    std::memset(&key, 0, sizeof(key));
    key.depth = m_DepthState;
    key.stencil = m_StencilState;
    key.invertProjection = m_InvertProjection ? 1 : 0;
    key.hasDepth = hasDepth ? 1 : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    MetalDepthStencilState* state = GetDepthStencilStateMetal(key);
    if (hasDepth)
        MetalRenderEncoderSetDepthStencilState(encoder, state);
    MetalRenderEncoderSetStencilReferenceValue(encoder, uint32_t(m_StencilRef));
}

void GfxDeviceMetal::ApplyRasterStateMetal(MetalRenderCommandEncoder* encoder)
{
    // With no raster state bound the dirty flag is left set, so the settings are still applied by
    // the first call after one is bound.
    if (!m_RasterDirty || m_RasterState == nullptr)
        return;
    m_RasterDirty = false;
    const RasterStateDesc& r = m_RasterState->sourceState;
    const int cull = m_CullModeOverride != -1 ? m_CullModeOverride : r.cullMode;
    // Each of the three flags reverses the winding, so two of them cancel out. With all false,
    // (false == false) is true, which differs from false: clockwise. With only the negative scale
    // set, (true == false) is false, which equals false: counter-clockwise. A cull mode of 0
    // always gives clockwise.
    const bool counterClockwise =
        cull != 0 && ((m_NegativeScaleWinding == m_UserFrontFaceFlip) == m_InvertProjection);
    MetalRenderEncoderSetCullMode(encoder, MetalCullModeFor(cull));
    MetalRenderEncoderSetFrontFacingWinding(encoder, counterClockwise ? kMTLWindingCounterClockwise
                                                                      : kMTLWindingClockwise);
    // The state's own bias and the device's bias add up, and a clamp of 0 means the sum is not
    // limited.
    MetalRenderEncoderSetDepthBias(encoder, float(r.depthBias) + m_DepthBias,
                                   r.slopeScaledDepthBias + m_SlopeDepthBias, 0.0f);
    MetalRenderEncoderSetTriangleFillMode(encoder,
                                          m_Wireframe ? kMTLTriangleFillModeLines : kMTLTriangleFillModeFill);
}

void GfxDeviceMetal::RebindTexturesMetal()
{
    if (!m_TexturesDirty)
        return;
    // Sends the recorded textures to the current encoder again, as Metal bindings belong to one
    // encoder and do not carry over to the next. A record of 0 means nothing is bound at that
    // unit.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        for (int unit = 0; unit < 32; ++unit)
            if (m_BoundTextures[stage][unit] != 0)
                BindTextureMetal(stage, unit, unit, m_BoundTextures[stage][unit]);
    m_TexturesDirty = false;
}

void GfxDeviceMetal::SetTextures(ShaderStage stage, int count, const TextureBinding* textures)
{
    if (stage < 0 || stage >= kShaderStageCount || textures == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const TextureBinding& b = textures[i];
        // A texture already recorded at its unit is skipped. The range check has to come first,
        // because the same index is then used to read the record.
        if (b.textureIndex < 0 || b.textureIndex >= 32 || b.texture == m_BoundTextures[stage][b.textureIndex])
            continue;
        // The record changes only when the bind succeeds. An unknown texture leaves the old
        // record, so the same request is tried again next time.
        if (BindTextureMetal(stage, b.textureIndex, b.samplerIndex, b.texture))
            m_BoundTextures[stage][b.textureIndex] = b.texture;
    }
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode filter,
                                      TextureWrapMode wrap, int anisoLevel, float, bool hasMipMaps,
                                      ColorSpace)
{
    MetalTextureEntry* entry = FindTextureEntry(texture);
    if (entry == nullptr)
        return;
    entry->sampler.filter = uint8_t(filter);
    entry->sampler.wrap = uint8_t(wrap);
    // Clamped so that it fits the key's byte: 300 is kept as 255 and does not wrap round to 44.
    // The limit of 16 is applied when the sampler is made.
    entry->sampler.anisotropy = uint8_t(std::clamp(anisoLevel, 0, 255));
    // Only bit 0 is replaced; the other flags keep their values.
    entry->sampler.flags = uint8_t((entry->sampler.flags & ~1u) | (hasMipMaps ? 1u : 0u));
}

// False means only that the texture is unknown. Without an encoder the answer is still true, so
// SetTextures records the texture and RebindTexturesMetal can send it later.
bool GfxDeviceMetal::BindTextureMetal(int stage, int unit, int samplerUnit, TextureID texture)
{
    const MetalTextureEntry* entry = FindTextureEntry(texture);
    if (entry == nullptr)
        return false;
    MetalSamplerState* sampler = GetSamplerStateMetal(entry->sampler);
    MetalRenderCommandEncoder* encoder = CurrentMetalEncoder();
    if (encoder == nullptr)
        return true;
    if (stage == kShaderStageFragment)
    {
        MetalRenderEncoderSetFragmentTexture(encoder, entry->texture, uint32_t(unit));
        // A negative sampler unit binds the texture alone and leaves the stage's samplers as they
        // are.
        if (samplerUnit >= 0)
            MetalRenderEncoderSetFragmentSamplerState(encoder, sampler, uint32_t(samplerUnit));
    }
    else if (stage == kShaderStageVertex)
    {
        MetalRenderEncoderSetVertexTexture(encoder, entry->texture, uint32_t(unit));
        if (samplerUnit >= 0)
            MetalRenderEncoderSetVertexSamplerState(encoder, sampler, uint32_t(samplerUnit));
    }
    return true;
}
