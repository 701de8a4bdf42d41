// Draws: the pipeline key of the bound state, the constants of the bound
// stages (BeforeDrawCall), vertex streams and primitive counts.
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"

namespace
{
// clang-format off
const uint32_t kPrimitiveTypes[] = {
    kMTLPrimitiveTypeTriangle, kMTLPrimitiveTypeTriangleStrip, kMTLPrimitiveTypeTriangle,
    kMTLPrimitiveTypeLine, kMTLPrimitiveTypeLineStrip, kMTLPrimitiveTypePoint,
};
// clang-format on

__attribute__((always_inline)) inline int PrimitivesOf(int topology, int n)
{
    // Most draws are triangle lists: no jump through the table for them,
    // and the third by a multiplication (the compiler kept a division
    // instruction here, whose latency the draw's counters wait on).
    if (topology == kPrimitiveTriangles) [[likely]]
    {
        // A negative count has none: its third is masked to 0 rather than
        // branched around.
        const uint32_t third = uint32_t((uint64_t(uint32_t(n)) * 0xAAAAAAABull) >> 33);
        return int(third & ~uint32_t(n >> 31));
    }
    switch (topology)
    {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n - 2;
    case kPrimitiveQuads:
        return (n / 4) * 2;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n - 1;
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}

uint64_t PixelFormatOf(const MetalTexture* texture)
{
    return texture != nullptr ? texture->descriptor.pixelFormat : 0;
}

// Word by word, inline: the keys of consecutive draws mostly match.
bool SameKey(const MetalPipelineKey& a, const MetalPipelineKey& b)
{
    static_assert(sizeof(MetalPipelineKey) % 8 == 0, "the key compares in 64-bit words");
    uint64_t difference = 0;
    for (size_t i = 0; i < sizeof(MetalPipelineKey); i += 8)
    {
        uint64_t x, y;
        std::memcpy(&x, reinterpret_cast<const uint8_t*>(&a) + i, 8);
        std::memcpy(&y, reinterpret_cast<const uint8_t*>(&b) + i, 8);
        difference |= x ^ y;
    }
    return difference == 0;
}

// AddDraw of one range: the draw, its range and both primitive figures in
// one wide add, as the compiler gathers AddDraw's four narrow adds into a
// vector through eight moves.
__attribute__((always_inline)) inline void CountOneRangeDraw(GfxDeviceStats& stats, int primitives,
                                                             int vertices)
{
#if TAVRO_KERNELS_SSE
    using Counters = GfxDeviceStats::DrawCounters;
    static_assert(offsetof(Counters, drawRanges) == 4 && offsetof(Counters, primitives) == 8 &&
                      offsetof(Counters, primitivesAgain) == 12,
                  "the four figures lie side by side");
    Counters& counters = stats.GetCounters();
    __m128i* lead = reinterpret_cast<__m128i*>(&counters.drawCalls);
    _mm_storeu_si128(lead, _mm_add_epi32(_mm_loadu_si128(lead), _mm_set_epi32(primitives, primitives, 1, 1)));
    counters.vertices += vertices;
#else
    stats.AddDraw(1, primitives, vertices);
#endif
}

void MarkUsed(GfxBuffer* buffer, uint32_t frame)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        static_cast<IndexBufferMetal*>(buffer)->MarkUsed(frame);
    else
        static_cast<VertexBufferMetal*>(buffer)->MarkUsed(frame);
}
} // namespace

// The bindings of a draw whose vertex program has none: every channel of
// the mask bound to the shader input of its own number (the last mask's
// kept).
const VertexChannelBindings& GfxDeviceMetal::MaskBindings(ChannelMask mask)
{
    if (!m_MaskBindingsValid || mask != m_MaskBindingsMask)
    {
        m_MaskBindings = VertexChannelBindings();
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            if ((mask & (1u << channel)) != 0)
                m_MaskBindings.Bind(channel, 12 + channel);
        m_MaskBindingsMask = mask;
        m_MaskBindingsValid = true;
    }
    return m_MaskBindings;
}

// The plans SetShaders kept, while they hold, say where the matrices go:
// each planned stage's are written, every stage with a program bound, the
// block committed.
__attribute__((always_inline)) inline void
GfxDeviceMetal::ApplyPlannedStages(MetalRenderCommandEncoder* encoder)
{
    // Most draws: a vertex and a fragment stage, one with all six in order.
    if (m_PlannedCommonDraw) [[likely]]
    {
        uint8_t* block = m_ConstantRing.MadeBlockContents();
        WriteBuiltinMatricesInOrder(block + m_ConstantRing.GetStageOffset(m_PlannedBuiltinStage) +
                                    m_PlannedBuiltinOffset);
        m_ConstantRing.BindVertexAndFragmentAndCommit(encoder);
        return;
    }
    if (m_PlannedBuiltinsInOrder)
        WriteBuiltinMatricesInOrder(m_ConstantRing.StageConstants(m_PlannedBuiltinStage) +
                                    m_PlannedBuiltinOffset);
    else
        for (uint32_t i = 0, n = m_PlannedBuiltinCount; i < n; ++i)
        {
            const PlannedStageMetal& planned = m_PlannedStages[m_PlannedBuiltinStages[i]];
            uint8_t* constants = m_ConstantRing.StageConstants(planned.stage);
            if (planned.builtinsInOrder)
                WriteBuiltinMatricesInOrder(constants + planned.builtinOffsets[0]);
            else
                WriteBuiltinMatrices(planned.builtinMask, planned.builtinOffsets, constants);
        }
    // Most draws bind a vertex and a fragment program.
    constexpr uint32_t kVertexAndFragment = (1u << kShaderStageVertex) | (1u << kShaderStageFragment);
    if (m_StagesWithPrograms == kVertexAndFragment)
        m_ConstantRing.BindVertexAndFragment(encoder);
    else
        for (uint32_t stages = m_StagesWithPrograms; stages != 0; stages &= stages - 1)
            m_ConstantRing.BindStage(__builtin_ctz(stages), encoder);
    m_ConstantRing.CommitBlock();
}

void GfxDeviceMetal::BeforeDrawCall()
{
    EnsureRenderPassMetal();
    MetalRenderCommandEncoder* encoder = CurrentMetalEncoder();
    if (m_StagePlansValid && PlannedStagesHold())
    {
        ApplyPlannedStages(encoder);
        return;
    }
    for (uint32_t stages = m_StagesWithPrograms; stages != 0; stages &= stages - 1)
    {
        const int stage = __builtin_ctz(stages);
        GpuProgramMetal* program = m_Programs[stage];
        if (const GpuProgramParameters* parameters = m_Parameters[stage])
        {
            // Where the stage's matrices go, worked out once for its
            // parameters (every draw while they change).
            uint32_t mask, offsetsOfChanged[kBuiltinPerObjectMatrixCount];
            const uint32_t* offsets = offsetsOfChanged;
            if (const MetalStagePlan* plan = program->PlanFor(*parameters))
            {
                mask = plan->builtinMask;
                offsets = plan->builtinOffsets;
            }
            else
            {
                const dynamic_array<ConstantBufferParameter>& buffers = parameters->GetConstantBuffers();
                mask = MetalBuiltinTargets(parameters->GetBuiltinMatrices(),
                                           buffers.empty() ? 0 : size_t(buffers[0].size), offsetsOfChanged);
            }
            // A stage that reads none of them has nothing to write.
            if (mask != 0)
                WriteBuiltinMatrices(mask, offsets, m_ConstantRing.StageConstants(stage));
        }
        m_ConstantRing.BindStage(stage, encoder);
    }
    m_ConstantRing.CommitBlock();
}

void GfxDeviceMetal::UpdatePipelineTargets()
{
    const RenderSurfaceMetal* depth = static_cast<const RenderSurfaceMetal*>(m_Setup.depth);
    const bool depthStorage = depth != nullptr && (depth->flags & kSurfaceNoStorage) == 0;
    m_TargetsHaveDepth =
        depth != nullptr && PixelFormatOf(depth->texture) != 0 && (depthStorage || depth->texture);
    m_TargetsHaveStencil = depth != nullptr && PixelFormatOf(depth->secondTexture) != 0;
    const int colorCount = std::min(m_Setup.colorCount, 8);
    for (int i = 0; i < 8; ++i)
    {
        const RenderSurfaceMetal* color =
            i < colorCount ? static_cast<const RenderSurfaceMetal*>(m_Setup.color[i]) : nullptr;
        m_TargetColorFormats[i] = color != nullptr ? PixelFormatOf(color->texture) : 0;
    }
    m_TargetDepthFormat = m_TargetsHaveDepth ? PixelFormatOf(depth->texture) : 0;
    m_TargetStencilFormat = m_TargetsHaveStencil ? PixelFormatOf(depth->secondTexture) : 0;
    const RenderSurface* color0 = m_Setup.color[0];
    m_TargetSampleCount = uint32_t(color0 != nullptr ? std::max(color0->samples, 1) : 1);
    m_PipelineTargetsValid = true;
}

// Draws one range from the bound streams, indexed or not; answers the
// indices or vertices it drew.
static __attribute__((always_inline)) inline int
DrawRangeMetal(MetalRenderCommandEncoder* encoder, bool indexed, MetalBuffer* indices, const DrawRange& range)
{
    const uint32_t primitive = range.topology >= 0 && range.topology <= kPrimitivePoints
                                   ? kPrimitiveTypes[range.topology]
                                   : kMTLPrimitiveTypeTriangle;
    if (indexed)
    {
        MetalRenderEncoderDrawIndexedPrimitives(encoder, primitive, range.indexCount, kMTLIndexTypeUInt16,
                                                indices, range.firstIndexByte);
        return int(range.indexCount);
    }
    MetalRenderEncoderDrawPrimitives(encoder, primitive, range.firstVertex, range.vertexCount);
    return int(range.vertexCount);
}

__attribute__((always_inline)) inline void
GfxDeviceMetal::DrawOneRange(MetalRenderCommandEncoder* encoder, IndexBuffer* indexBuffer,
                             const VertexStream& stream, const DrawRange& range, bool usesDefaultStream,
                             uint32_t frame)
{
    // A stream's buffer is a vertex buffer: no asking its kind.
    const MetalBuffer* buffer = nullptr;
    if (VertexBufferMetal* vertices = static_cast<VertexBufferMetal*>(stream.buffer))
    {
        vertices->MarkUsed(frame);
        buffer = vertices->GetCurrentBuffer();
    }
    const int64_t offset = int64_t(range.baseVertex) * stream.stride;
    if (buffer != m_BoundVertexBuffers[0] || offset != m_BoundVertexOffsets[0]) [[unlikely]]
    {
        MetalRenderEncoderSetVertexBuffer(encoder, buffer, size_t(offset), 1);
        m_BoundVertexBuffers[0] = buffer;
        m_BoundVertexOffsets[0] = offset;
    }
    if (usesDefaultStream) [[unlikely]]
        MetalRenderEncoderSetVertexBuffer(encoder, m_DefaultVertexBuffer, 0, 5);
    // Counted first, so that the draw is the last call (and a jump). A
    // triangle list, most draws, takes its type without the table.
    const uint32_t primitive = range.topology == kPrimitiveTriangles ? uint32_t(kMTLPrimitiveTypeTriangle)
                               : range.topology >= 0 && range.topology <= kPrimitivePoints
                                   ? kPrimitiveTypes[range.topology]
                                   : kMTLPrimitiveTypeTriangle;
    if (indexBuffer != nullptr)
    {
        IndexBufferMetal* indices = static_cast<IndexBufferMetal*>(indexBuffer);
        indices->MarkUsed(frame);
        CountOneRangeDraw(GetFrameStats(), std::max(PrimitivesOf(range.topology, int(range.indexCount)), 0),
                          int(range.vertexCount));
        MetalRenderEncoderDrawIndexedPrimitives(encoder, primitive, range.indexCount, kMTLIndexTypeUInt16,
                                                indices->GetCurrentBuffer(), range.firstIndexByte);
        return;
    }
    CountOneRangeDraw(GetFrameStats(), std::max(PrimitivesOf(range.topology, int(range.vertexCount)), 0),
                      int(range.vertexCount));
    MetalRenderEncoderDrawPrimitives(encoder, primitive, range.firstVertex, range.vertexCount);
}

__attribute__((always_inline)) inline bool
GfxDeviceMetal::DrawQuietly(MetalRenderCommandEncoder* encoder, IndexBuffer* indexBuffer,
                            const VertexStream& stream, const DrawRange& range, uint8_t*& matrices)
{
    // Each test answers at once, so that a failed one leaves by one jump.
    VertexBufferMetal* vertices = static_cast<VertexBufferMetal*>(stream.buffer);
    if (!m_PlannedCommonDraw || indexBuffer != nullptr || vertices == nullptr ||
        m_LastPipelineKey.usesDefaultStream != 0 || range.topology != kPrimitiveTriangles ||
        !m_ConstantRing.CommitsInPlace() || !metal_standin::QuietEncoder(encoder) ||
        !metal_standin::QuietEncoderDraw(encoder, kMTLPrimitiveTypeTriangle))
        return false;
    if (vertices->GetCurrentBuffer() != m_BoundVertexBuffers[0] ||
        int64_t(range.baseVertex) * stream.stride != m_BoundVertexOffsets[0])
        return false;
    const size_t base = m_ConstantRing.GetBlockBase();
    const size_t vertexOffset = base + m_ConstantRing.GetStageOffset(kShaderStageVertex);
    size_t* vertexSlot = metal_standin::QuietEncoderOffsetSlot<true>(encoder, vertexOffset, 0);
    if (vertexSlot == nullptr)
        return false;
    const size_t fragmentOffset = base + m_ConstantRing.GetStageOffset(kShaderStageFragment);
    size_t* fragmentSlot = metal_standin::QuietEncoderOffsetSlot<false>(encoder, fragmentOffset, 0);
    if (fragmentSlot == nullptr)
        return false;
    matrices = m_ConstantRing.GetBlockContents() + m_ConstantRing.GetStageOffset(m_PlannedBuiltinStage) +
               m_PlannedBuiltinOffset;
    vertices->MarkUsed(MetalFrameCounter.load(std::memory_order_relaxed));
    *vertexSlot = vertexOffset;
    *fragmentSlot = fragmentOffset;
    m_ConstantRing.CommitInPlace();
    CountOneRangeDraw(GetFrameStats(), PrimitivesOf(kPrimitiveTriangles, int(range.vertexCount)),
                      int(range.vertexCount));
    metal_standin::CountQuietDraw(encoder);
    return true;
}

void GfxDeviceMetal::DrawLikeLast(MetalRenderCommandEncoder* encoder, IndexBuffer* indexBuffer,
                                  const VertexStream& stream, const DrawRange& range)
{
    ApplyPlannedStages(encoder);
    DrawOneRange(encoder, indexBuffer, stream, range, m_LastPipelineKey.usesDefaultStream != 0,
                 MetalFrameCounter.load(std::memory_order_relaxed));
}

void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                 const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                 ChannelMask channelMask)
{
    if (declaration == nullptr)
        return;
    // Draw after draw of one object: one range of one stream of the last
    // draw's declaration and layout through its pipeline in the open pass,
    // nothing the draw binds changed since and the planned stages still
    // hold. Every call here is the last one, so the case saves no
    // registers: the matrices go in after the draw is bound and counted, as
    // nothing reads the block before its next draw.
    if (MetalRenderCommandEncoder* ready = m_ReadyEncoder;
        g_MetalPassOpen && ready != nullptr && ((streamCount ^ 1) | (rangeCount ^ 1)) == 0 &&
        declaration == m_LastPipelineInputs.declaration &&
        (uint64_t(uint32_t(channelMask)) | uint64_t(uint8_t(streams[0].stride)) << 32) ==
            m_LastPipelineInputs.maskAndStrides &&
        PlannedStagesHold()) [[likely]]
    {
        uint8_t* matrices;
        if (DrawQuietly(ready, indexBuffer, streams[0], ranges[0], matrices)) [[likely]]
        {
            WriteBuiltinMatricesInOrder(matrices);
            return;
        }
        DrawLikeLast(ready, indexBuffer, streams[0], ranges[0]);
        return;
    }
    DrawBuffersChecked(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channelMask);
}

void GfxDeviceMetal::DrawBuffersChecked(IndexBuffer* indexBuffer, const VertexStream* streams,
                                        int streamCount, const DrawRange* ranges, int rangeCount,
                                        VertexDeclaration* declaration, ChannelMask channelMask)
{
    EnsureRenderPassMetal(); // a pass it opens forgets the ready encoder
    // A draw like the last one, in a pass open now.
    if (MetalRenderCommandEncoder* ready = m_ReadyEncoder;
        ready != nullptr && ((streamCount ^ 1) | (rangeCount ^ 1)) == 0 &&
        declaration == m_LastPipelineInputs.declaration &&
        (uint64_t(uint32_t(channelMask)) | uint64_t(uint8_t(streams[0].stride)) << 32) ==
            m_LastPipelineInputs.maskAndStrides &&
        PlannedStagesHold())
    {
        DrawLikeLast(ready, indexBuffer, streams[0], ranges[0]);
        return;
    }
    if (!m_PipelineTargetsValid)
    {
        UpdatePipelineTargets();
        m_LastPipelineInputsValid = false;
    }
    const bool hasDepth = m_TargetsHaveDepth;
    const bool hasStencil = m_TargetsHaveStencil;
    const VertexDeclarationMetal* layout = static_cast<const VertexDeclarationMetal*>(declaration);
    streamCount = std::clamp(streamCount, 0, 4);

    PipelineInputsMetal inputs;
    inputs.vertexProgram = m_Programs[kShaderStageVertex];
    inputs.fragmentProgram = m_Programs[kShaderStageFragment];
    inputs.declaration = layout;
    inputs.blend = m_BlendState;
    inputs.depth = m_DepthState;
    // Most draws have one stream.
    uint32_t streamStrides = streamCount == 1 ? uint32_t(uint8_t(streams[0].stride)) : 0;
    if (streamCount > 1)
        for (int s = 0; s < streamCount; ++s)
            streamStrides |= uint32_t(uint8_t(streams[s].stride)) << (8 * s);
    static_assert(sizeof(ChannelMask) <= sizeof(uint32_t), "the mask fits the word's low half");
    inputs.maskAndStrides = uint64_t(uint32_t(channelMask)) | uint64_t(streamStrides) << 32;

    // Draw after draw asks for the same pipeline: when nothing the key is
    // made of changed, the last pipeline is taken as it is.
    MetalRenderPipelineState* pipeline;
    const PipelineInputsMetal& last = m_LastPipelineInputs;
    if (m_LastPipelineInputsValid && inputs.vertexProgram == last.vertexProgram &&
        inputs.fragmentProgram == last.fragmentProgram && inputs.declaration == last.declaration &&
        inputs.blend == last.blend && inputs.depth == last.depth &&
        inputs.maskAndStrides == last.maskAndStrides)
        pipeline = m_LastPipeline;
    else
    {
        // Every field is set: the key has no padding, so it compares
        // byte-wise.
        MetalPipelineKey key;
        key.vertexProgram = inputs.vertexProgram;
        key.fragmentProgram = inputs.fragmentProgram;
        key.declaration = layout;
        key.blend = m_BlendState;
        const VertexChannelBindings& bindings =
            key.vertexProgram != nullptr && key.vertexProgram->GetBindings() != nullptr
                ? *key.vertexProgram->GetBindings()
                : MaskBindings(channelMask);
        std::memcpy(&key.bindings, &bindings, sizeof(bindings));
        for (int s = 0; s < 4; ++s)
            key.streamStrides[s] = uint8_t(streamStrides >> (8 * s));
        std::memcpy(key.colorFormats, m_TargetColorFormats, sizeof(key.colorFormats));
        key.depthFormat = m_TargetDepthFormat;
        key.stencilFormat = m_TargetStencilFormat;
        key.sampleCount = m_TargetSampleCount;
        key.depthWrite = hasDepth && m_DepthState != nullptr ? m_DepthState->sourceState.depthWrite : 0;
        key.hasStencil = hasStencil ? 1 : 0;
        key.usesDefaultStream = 0;
        key.zero = 0;
        // Shader inputs are target slots 12-27.
        for (uint32_t shaderInputs = (bindings.targetMask >> 12) & 0xFFFFu; shaderInputs != 0;
             shaderInputs &= shaderInputs - 1)
        {
            const int channel = bindings.sourceForTarget[12 + __builtin_ctz(shaderInputs)];
            if (channel < 0 || channel >= kVertexChannelCount ||
                layout->GetLayout().channels[channel].dimension == 0)
                key.usesDefaultStream = 1;
        }
        if (m_LastPipelineKeyValid && SameKey(key, m_LastPipelineKey))
            pipeline = m_LastPipeline;
        else
        {
            pipeline = GetPipelineStateMetal(key);
            m_LastPipelineKey = key;
            m_LastPipeline = pipeline;
            m_LastPipelineKeyValid = true;
        }
        m_LastPipelineInputs = inputs;
        m_LastPipelineInputsValid = true;
    }
    const bool usesDefaultStream = m_LastPipelineKey.usesDefaultStream != 0;
    // BeforeDrawCall, its planned stages' part in line.
    if (m_StagePlansValid && PlannedStagesHold())
    {
        EnsureRenderPassMetal();
        ApplyPlannedStages(CurrentMetalEncoder());
    }
    else
        GfxDeviceMetal::BeforeDrawCall();
    MetalRenderCommandEncoder* encoder = CurrentMetalEncoder();
    // A pipeline Metal refused draws nothing.
    if (pipeline == nullptr || encoder == nullptr)
        return;
    if (pipeline != m_BoundPipeline)
    {
        MetalRenderEncoderSetRenderPipelineState(encoder, pipeline);
        m_BoundPipeline = pipeline;
    }
    // Each is mostly clean: checked here, without a call.
    if (m_DepthStencilDirty)
        ApplyDepthStencilMetal(encoder, hasDepth, hasStencil);
    if (m_RasterDirty && m_RasterState != nullptr)
        ApplyRasterStateMetal(encoder);
    if (m_TexturesDirty)
        RebindTexturesMetal();
    // Until something it checked changes, the next draw of this layout
    // takes all of this as it stands.
    m_ReadyEncoder =
        m_LastPipelineInputsValid && pipeline == m_BoundPipeline && m_StagePlansValid ? encoder : nullptr;

    const uint32_t frame = MetalFrameCounter.load(std::memory_order_relaxed);
    // One range of one stream (most draws): the steps below without their
    // loops.
    if (streamCount == 1 && rangeCount == 1)
    {
        DrawOneRange(encoder, indexBuffer, streams[0], ranges[0], usesDefaultStream, frame);
        return;
    }
    MarkUsed(indexBuffer, frame);
    for (int s = 0; s < streamCount; ++s)
        MarkUsed(streams[s].buffer, frame);
    MetalBuffer* indices = CurrentMetalBuffer(indexBuffer);
    int64_t previousBase = -1;
    int drawnRanges = 0, primitives = 0, vertices = 0;
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawRange& range = ranges[r];
        if (int64_t(range.baseVertex) != previousBase)
        {
            previousBase = range.baseVertex;
            for (int s = 0; s < streamCount; ++s)
            {
                const MetalBuffer* buffer = CurrentMetalBuffer(streams[s].buffer);
                const int64_t offset = int64_t(range.baseVertex) * streams[s].stride;
                if (buffer != m_BoundVertexBuffers[s] || offset != m_BoundVertexOffsets[s])
                {
                    MetalRenderEncoderSetVertexBuffer(encoder, buffer, size_t(offset), uint32_t(s + 1));
                    m_BoundVertexBuffers[s] = buffer;
                    m_BoundVertexOffsets[s] = offset;
                }
            }
        }
        if (usesDefaultStream)
            MetalRenderEncoderSetVertexBuffer(encoder, m_DefaultVertexBuffer, 0, 5);
        const int n = DrawRangeMetal(encoder, indexBuffer != nullptr, indices, range);
        ++drawnRanges;
        primitives += std::max(PrimitivesOf(range.topology, n), 0);
        vertices += int(range.vertexCount);
    }
    GetFrameStats().AddDraw(drawnRanges, primitives, vertices);
}
