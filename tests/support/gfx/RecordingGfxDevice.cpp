/*
 * Implements a graphics device without a GPU: operations append a name and formatted arguments to
 * a call list, and a few also keep state that the getters answer from. Buffers are real memory, so
 * writes through UpdateBuffer or a mapping can be read back, and DrawBuffers can snapshot them
 * into a Draw for later inspection. Flags make mapping, surface creation or recovery fail on
 * demand. The file also holds the scope object that swaps the current device and restores it.
 */
#include "tests/support/gfx/RecordingGfxDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/gfxdevice/GenericDynamicVBO.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"

namespace
{
// Adds the byte store to either buffer class. MutableMemory and DeleteBuffer cast back to this
// type by the buffer's kind, so the buffers passed to this device must be ones it created.
template <class Base> class RecordingBuffer : public Base
{
public:
    RecordingGfxDevice::BufferMemory memory;
};

// Keeps the layout it was made from, so that a draw can record how its vertices are laid out.
class RecordingDeclaration : public VertexDeclaration
{
public:
    explicit RecordingDeclaration(const VertexChannelsLayout& inLayout) : layout(inLayout) {}
    VertexChannelsLayout layout;
};

// The surface record: the common part and an id of the device's own.
struct RecordingSurface : RenderSurfaceBase
{
    int32_t platformId;
    int32_t reserved;
};

// The key is the descriptor's raw bytes, so two descriptors share a state only when every byte
// matches, padding included.
template <class Desc> std::string KeyOf(const Desc& desc)
{
    return std::string(reinterpret_cast<const char*>(&desc), sizeof(desc));
}

template <class State, class Desc>
const State* FindOrCreateState(std::map<std::string, std::unique_ptr<State>>& states, const Desc& desc)
{
    // operator[] makes an empty slot for a new key, which is filled below. States sit behind
    // unique_ptr, and equal descriptors get the same pointer back for the device's lifetime.
    std::unique_ptr<State>& slot = states[KeyOf(desc)];
    if (!slot)
    {
        slot = std::make_unique<State>();
        slot->sourceState = desc;
    }
    return slot.get();
}
} // namespace

// Creates and destroys declarations with the same memory label, kMemGfxDevice, as the two calls
// must agree.
class RecordingGfxDevice::DeclarationCache : public VertexDeclarationCache
{
public:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override
    {
        return TavroNew<RecordingDeclaration>(kMemGfxDevice, layout);
    }
    void DestroyDeclaration(VertexDeclaration* declaration) override
    {
        TavroDelete(declaration, kMemGfxDevice);
    }
};

// Cuts one range's vertices out of the bytes kept for a stream. Bad indices, or a range that runs
// past the kept bytes, give an empty vector rather than a partial one.
std::vector<uint8_t> RecordingGfxDevice::Draw::RangeVertexBytes(int range, int stream) const
{
    if (range < 0 || range >= int(ranges.size()) || stream < 0 || stream >= int(streams.size()))
        return {};
    const DrawRange& r = ranges[range];
    size_t stride = streams[stream].stride;
    // With baseVertex 4, firstVertex 2, vertexCount 3 and a stride of 12, begin is 72 and end is
    // 108.
    size_t begin = (size_t(r.baseVertex) + r.firstVertex) * stride;
    size_t end = begin + size_t(r.vertexCount) * stride;
    const std::vector<uint8_t>& bytes = streamBytes[stream];
    if (end > bytes.size())
        return {};
    return std::vector<uint8_t>(bytes.begin() + long(begin), bytes.begin() + long(end));
}

// Reads the range's indices as 16-bit values, exactly as stored: baseVertex is not added. An index
// outside the ranges or a range past the kept bytes gives an empty vector.
std::vector<uint16_t> RecordingGfxDevice::Draw::RangeIndices(int range) const
{
    if (range < 0 || range >= int(ranges.size()))
        return {};
    const DrawRange& r = ranges[range];
    // firstIndexByte is a byte offset, not an index number: 12 with indexCount 6 covers bytes 12
    // to 24, the seventh to the twelfth index.
    size_t begin = r.firstIndexByte;
    size_t end = begin + size_t(r.indexCount) * 2;
    if (end > indexBytes.size())
        return {};
    std::vector<uint16_t> indices(r.indexCount);
    std::memcpy(indices.data(), indexBytes.data() + begin, end - begin);
    return indices;
}

RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer, int dynamicVBOUsage,
                                       uint32_t minVertexBufferBytes, uint32_t minIndexBufferBytes)
    : m_Declarations(std::make_unique<DeclarationCache>()), m_DynamicVBOUsage(dynamicVBOUsage),
      m_MinVertexBufferBytes(minVertexBufferBytes), m_MinIndexBufferBytes(minIndexBufferBytes)
{
    m_Renderer = renderer;
}

// The release happens in this body because virtual calls stop reaching this class once it ends,
// and releasing resources needs DeleteBuffer and the declaration cache. The buffer sweep comes
// last, after the owners above have let go of theirs.
RecordingGfxDevice::~RecordingGfxDevice()
{
    // The buffer operations must still work while these go.
    EndAllGeometryJobs();
    ReleaseDynamicVBO();
    ReleaseDeviceResources();
    m_Declarations->Clear();
    // Buffers a test left behind.
    for (int kind = 0; kind < 2; ++kind)
        while (GfxBuffer* buffer = m_BufferLists[kind].First())
            DeleteBuffer(buffer);
}

// Appends one entry, or nothing while m_Logging is off. A null format leaves the arguments empty.
void RecordingGfxDevice::Log(const char* name, const char* format, ...)
{
    if (!m_Logging)
        return;
    Call call;
    call.name = name;
    if (format != nullptr)
    {
        char text[512];
        va_list arguments;
        va_start(arguments, format);
        // vsnprintf cuts the text at 511 characters plus the terminator, so long names are
        // shortened in the log instead of overrunning the array.
        vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        call.arguments = text;
    }
    m_Calls.push_back(std::move(call));
}

std::vector<std::string> RecordingGfxDevice::CallNames() const
{
    std::vector<std::string> names;
    for (const Call& call : m_Calls)
        names.push_back(call.name);
    return names;
}

// Matches the whole name: "SetShaders" does not count "SetShadersX".
int RecordingGfxDevice::CountCalls(const std::string& name) const
{
    int count = 0;
    for (const Call& call : m_Calls)
        count += call.name == name ? 1 : 0;
    return count;
}

// Searches from the newest call back. An empty result can mean that the call was never made or
// that it was logged without arguments; CountCalls tells the two apart.
std::string RecordingGfxDevice::LastArguments(const std::string& name) const
{
    for (auto it = m_Calls.rbegin(); it != m_Calls.rend(); ++it)
        if (it->name == name)
            return it->arguments;
    return std::string();
}

// The kind decides the cast: a buffer that is not a vertex buffer is taken as an index buffer. The
// pointer must not be null.
RecordingGfxDevice::BufferMemory& RecordingGfxDevice::MutableMemory(GfxBuffer* buffer)
{
    if (buffer->GetKind() == GfxBuffer::kKindVertex)
        return static_cast<RecordingBuffer<VertexBuffer>*>(buffer)->memory;
    return static_cast<RecordingBuffer<IndexBuffer>*>(buffer)->memory;
}

// The const_cast only lets both accessors share one lookup; the result is const again. The
// reference is into the buffer itself, so it ends with DeleteBuffer.
const RecordingGfxDevice::BufferMemory& RecordingGfxDevice::Memory(const GfxBuffer* buffer)
{
    return MutableMemory(const_cast<GfxBuffer*>(buffer));
}

// Gives null for a null declaration and for one of another class, which dynamic_cast covers in one
// test.
const VertexChannelsLayout* RecordingGfxDevice::DeclarationLayout(const VertexDeclaration* declaration) const
{
    const RecordingDeclaration* recorded = dynamic_cast<const RecordingDeclaration*>(declaration);
    return recorded != nullptr ? &recorded->layout : nullptr;
}

void RecordingGfxDevice::InvalidateState()
{
    GfxDevice::InvalidateState();
    Log("InvalidateState");
}

// Reads all four colour components whatever the flags say, so color must point at four floats even
// for a depth-only clear.
void RecordingGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    Log("Clear", "flags=%u color=%g,%g,%g,%g depth=%g stencil=%d", clearFlags, color[0], color[1], color[2],
        color[3], depth, stencil);
}

void RecordingGfxDevice::SetInvertProjection(bool invert)
{
    GfxDevice::SetInvertProjection(invert);
    Log("SetInvertProjection", "%d", invert ? 1 : 0);
}

// Each request is logged, including one that finds an existing state, so the call count is the
// number of requests and not of distinct states.
const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const BlendStateDesc& desc)
{
    Log("CreateBlendState", "mask=%u", desc.colorWriteMask);
    return FindOrCreateState(m_BlendStates, desc);
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const DepthStateDesc& desc)
{
    Log("CreateDepthState", "write=%d func=%d", desc.depthWrite, desc.depthFunc);
    return FindOrCreateState(m_DepthStates, desc);
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const StencilStateDesc& desc)
{
    Log("CreateStencilState", "enabled=%d", desc.enabled);
    return FindOrCreateState(m_StencilStates, desc);
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const RasterStateDesc& desc)
{
    Log("CreateRasterState", "cull=%d bias=%d slope=%g", desc.cullMode, desc.depthBias,
        desc.slopeScaledDepthBias);
    return FindOrCreateState(m_RasterStates, desc);
}

// Logs the address. As equal descriptors share one state, comparing addresses is enough to see
// whether two calls set the same state.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    Log("SetBlendState", "%p", static_cast<const void*>(state));
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    // A null state stands for the default descriptor. The log shows the result of
    // MergeRasterState, which can differ from the descriptor the state was created with.
    RasterStateDesc merged = MergeRasterState(state != nullptr ? state->sourceState : RasterStateDesc());
    Log("SetRasterState", "cull=%d bias=%d slope=%g", merged.cullMode, merged.depthBias,
        merged.slopeScaledDepthBias);
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Log("SetDepthState", "%p", static_cast<const void*>(state));
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The logged reference includes the user bits: a stencilRef of 1 with user bits 128 is logged
    // as 129.
    Log("SetStencilState", "%p ref=%d", static_cast<const void*>(state), stencilRef | m_UserStencilBits);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    Log("SetSRGBWrite", "%d", enable ? 1 : 0);
}

// True only if sRGB writing was asked for and the capabilities report support, so after
// SetSRGBWrite(true) is logged this can still be false.
bool RecordingGfxDevice::GetSRGBWrite()
{
    return m_SRGBWrite && GetGraphicsCapabilities().hasSRGBReadWrite;
}

void RecordingGfxDevice::SetCullModeOverride(int cullMode)
{
    GfxDevice::SetCullModeOverride(cullMode);
    Log("SetCullModeOverride", "%d", cullMode);
}

void RecordingGfxDevice::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    Log("SetWireframe", "%d", wireframe ? 1 : 0);
}

// The base class stores the matrix before the call is logged. Elements 12 to 14 are the
// translation in column-major order, so a move by (1, 2, 3) is logged as t=1,2,3; rotation and
// scale are not in the log.
void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    Log("SetWorldMatrix", "t=%g,%g,%g", matrix[12], matrix[13], matrix[14]);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    Log("SetViewMatrix", "t=%g,%g,%g", matrix[12], matrix[13], matrix[14]);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    // Elements 0 and 5 are the x and y scale on the diagonal, logged from the matrix as passed in.
    Log("SetProjectionMatrix", "m00=%g m11=%g", matrix[0], matrix[5]);
}

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    Log("SetViewport", "%d,%d,%d,%d", rect.x, rect.y, rect.width, rect.height);
}

void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    // The rectangle is kept when DisableScissor later clears the flag, so the flag alone tells
    // whether it applies.
    m_Scissor = rect;
    m_ScissorEnabled = true;
    Log("SetScissorRect", "%d,%d,%d,%d", rect.x, rect.y, rect.width, rect.height);
}

void RecordingGfxDevice::DisableScissor()
{
    m_ScissorEnabled = false;
    Log("DisableScissor");
}

void RecordingGfxDevice::SetTextures(ShaderStage stage, int count, const TextureBinding* textures)
{
    // Only the first binding's texture is logged. With count 0 the array is not read, and 0 is
    // logged.
    Log("SetTextures", "stage=%d count=%d first=%d", stage, count, count > 0 ? textures[0].texture : 0);
}

void RecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dimension,
                                          TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                                          float mipBias, bool hasMipMaps, ColorSpace colorSpace)
{
    Log("SetTextureParams", "id=%d dim=%d filter=%d wrap=%d aniso=%d bias=%g mips=%d space=%d", texture,
        dimension, int(filter), int(wrap), anisoLevel, mipBias, hasMipMaps ? 1 : 0, int(colorSpace));
}

void RecordingGfxDevice::ApplyPropertySheetCopy(const ShaderPropertySheet& sheet)
{
    Log("ApplyPropertySheetCopy", "%p", static_cast<const void*>(&sheet));
    // The log holds only the sheet's address. An observer, when set, sees the contents, and does
    // so during the call, while the reference is still good.
    if (m_SheetObserver)
        m_SheetObserver(sheet);
}

void RecordingGfxDevice::SetShaders(GpuProgram* const programs[kShaderStageCount],
                                    const GpuProgramParameters* const[kShaderStageCount],
                                    const uint8_t* const[kShaderStageCount])
{
    // Every stage is overwritten on each call, so a stage whose entry is null becomes inactive. A
    // null array unbinds them all. The parameters and value buffers are not used.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        m_BoundPrograms[stage] = programs != nullptr ? programs[stage] : nullptr;
    Log("SetShaders", "vertex=%p fragment=%p", static_cast<void*>(m_BoundPrograms[kShaderStageVertex]),
        static_cast<void*>(m_BoundPrograms[kShaderStageFragment]));
}

// The range is tested before the array is read, so an out-of-range stage is simply inactive.
bool RecordingGfxDevice::IsShaderStageActive(ShaderStage stage) const
{
    return stage >= 0 && stage < kShaderStageCount && m_BoundPrograms[stage] != nullptr;
}

void RecordingGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    // Clears the program from each stage that holds it, so IsShaderStageActive does not go on
    // reporting a destroyed program.
    for (GpuProgram*& bound : m_BoundPrograms)
        if (bound == program)
            bound = nullptr;
    Log("DestroyGpuProgram", "%p", static_cast<void*>(program));
}

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    IndexBuffer* buffer = TavroNew<RecordingBuffer<IndexBuffer>>(kMemGfxDevice);
    // Linking puts the buffer where the destructor's sweep finds it if a test never deletes it.
    LinkBuffer(buffer);
    Log("CreateIndexBuffer", "%p", static_cast<void*>(buffer));
    return buffer;
}

VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    VertexBuffer* buffer = TavroNew<RecordingBuffer<VertexBuffer>>(kMemGfxDevice);
    LinkBuffer(buffer);
    Log("CreateVertexBuffer", "%p", static_cast<void*>(buffer));
    return buffer;
}

// Replaces the whole contents and size. Null data leaves size zero bytes. The vector may
// reallocate, so a pointer from an earlier BeginBufferWrite must not be used after this.
void RecordingGfxDevice::UpdateBuffer(GfxBuffer* buffer, int usageMode, int tag, size_t size,
                                      const void* data)
{
    BufferMemory& memory = MutableMemory(buffer);
    memory.bytes.assign(size, 0);
    if (data != nullptr && size != 0)
        std::memcpy(memory.bytes.data(), data, size);
    buffer->SetStorage(usageMode, tag, int32_t(size));
    Log("UpdateBuffer", "%p usage=%d tag=%d size=%zu data=%d", static_cast<void*>(buffer), usageMode, tag,
        size, data != nullptr ? 1 : 0);
}

// Returns a pointer straight into the buffer's bytes, so what the caller writes is stored at once,
// or null when the mapping is made to fail or does not fit.
void* RecordingGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    BufferMemory& memory = MutableMemory(buffer);
    // Size 0 asks for the rest of the buffer: offset 40 in 100 bytes gives 60. At offset 100 the
    // rest is still 0, which the next test turns into a failure.
    if (size == 0 && offset <= memory.bytes.size())
        size = memory.bytes.size() - offset;
    bool fits = offset + size <= memory.bytes.size() && size != 0;
    // Logged before the early return, so failed attempts appear too. The forced failure takes
    // precedence over the range in the text.
    Log("BeginBufferWrite", "%p offset=%zu size=%zu%s", static_cast<void*>(buffer), offset, size,
        m_FailBufferMaps ? " failed"
        : fits           ? ""
                         : " out of range");
    if (m_FailBufferMaps || !fits)
        return nullptr;
    memory.mapped = true;
    memory.mapOffset = offset;
    memory.mapSize = size;
    return memory.bytes.data() + offset;
}

void RecordingGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    // Only the mapped flag is cleared; the offset and size of the last mapping stay readable.
    // bytesWritten is logged and does not trim the contents, and nothing needs copying, since the
    // writes went into the buffer directly.
    BufferMemory& memory = MutableMemory(buffer);
    memory.mapped = false;
    Log("EndBufferWrite", "%p written=%zu", static_cast<void*>(buffer), bytesWritten);
}

void RecordingGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    // A null buffer is ignored and leaves no entry in the log.
    if (buffer == nullptr)
        return;
    Log("DeleteBuffer", "%p", static_cast<void*>(buffer));
    // Unlinked before it is freed. The destructor's loop depends on this: First() has to move on
    // to another buffer or to null.
    UnlinkBuffer(buffer);
    if (buffer->GetKind() == GfxBuffer::kKindVertex)
        TavroDelete(static_cast<RecordingBuffer<VertexBuffer>*>(buffer), kMemGfxDevice);
    else
        TavroDelete(static_cast<RecordingBuffer<IndexBuffer>*>(buffer), kMemGfxDevice);
}

// Goes through the cache, which calls CreateDeclaration for a layout it needs to make. These
// requests are not logged.
VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations->GetVertexDeclaration(layout);
}

// Counts the draw in the statistics and logs it, then, if draws are kept, stores a full copy of
// its inputs.
void RecordingGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                     const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                     ChannelMask channelMask)
{
    int primitives = 0;
    int vertices = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        // Primitives come from the index count in an indexed draw and from the vertex count
        // otherwise. The vertex total adds vertexCount either way, and instances are not
        // multiplied in.
        int count = int(indexBuffer != nullptr ? ranges[i].indexCount : ranges[i].vertexCount);
        primitives += GetPrimitiveCount(ranges[i].topology, count, false);
        vertices += int(ranges[i].vertexCount);
    }
    m_Stats.AddDraw(rangeCount, primitives, vertices);
    // The log describes the first range only: ranges of 4 and 8 vertices log vertices=4, while the
    // statistics get 12.
    Log("DrawBuffers", "indexed=%d streams=%d ranges=%d vertices=%u topology=%d",
        indexBuffer != nullptr ? 1 : 0, streamCount, rangeCount, rangeCount > 0 ? ranges[0].vertexCount : 0,
        rangeCount > 0 ? ranges[0].topology : -1);
    // Statistics and log come before this test, so they are complete even when no draws are kept.
    if (!m_KeepDraws)
        return;
    // The bytes are copied here, so later updates or deletes of the buffers don't change a kept
    // draw. Its buffer and declaration pointers are not owned and serve as identities once those
    // objects are gone.
    Draw draw;
    draw.indexBuffer = indexBuffer;
    draw.streams.assign(streams, streams + streamCount);
    draw.ranges.assign(ranges, ranges + rangeCount);
    draw.declaration = declaration;
    if (const VertexChannelsLayout* layout = DeclarationLayout(declaration))
        draw.layout = *layout;
    draw.channelMask = channelMask;
    // A stream without a buffer still adds an empty entry, which keeps streamBytes in step with
    // streams for RangeVertexBytes.
    for (int i = 0; i < streamCount; ++i)
        draw.streamBytes.push_back(streams[i].buffer != nullptr ? Memory(streams[i].buffer).bytes
                                                                : std::vector<uint8_t>());
    if (indexBuffer != nullptr)
        draw.indexBytes = Memory(indexBuffer).bytes;
    draw.again = m_DrawingAgain;
    m_Draws.push_back(std::move(draw));
}

void RecordingGfxDevice::DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams,
                                          int streamCount, const DrawRange* ranges, int rangeCount,
                                          VertexDeclaration* declaration, ChannelMask channelMask)
{
    // The flag is how the kept draw learns that it is a repeat. The log has no name of its own for
    // it: the call appears as "DrawBuffers" and is counted as one.
    m_DrawingAgain = true;
    DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channelMask);
    m_DrawingAgain = false;
}

void RecordingGfxDevice::RunSkinningJobs(SkinningJobFunction function, SkinningJobOutput* const* jobs,
                                         int count)
{
    // Logged before the jobs are run, so any device calls made while running them follow this
    // entry.
    Log("RunSkinningJobs", "count=%d", count);
    GfxDevice::RunSkinningJobs(function, jobs, count);
}

void RecordingGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poses)
{
    Log("DeleteGPUSkinPoseBuffer", "%p", static_cast<void*>(poses));
}

void RecordingGfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poses, const Matrix4x4f*, int boneCount)
{
    Log("UpdateSkinPoseBuffer", "%p bones=%d", static_cast<void*>(poses), boneCount);
}

void RecordingGfxDevice::SkinOnGPU(const VertexStreamSource&, VertexBuffer*, GPUSkinPoseBuffer*,
                                   VertexBuffer* destination, int vertexCount, int bonesPerVertex,
                                   ChannelMask channelMask, bool lastThisFrame)
{
    // Counted as one draw with a primitive for each vertex: 100 vertices add 100 to both totals.
    // The destination buffer's bytes are not changed.
    m_Stats.AddDraw(1, vertexCount, vertexCount);
    Log("SkinOnGPU", "%p vertices=%d bones=%d mask=%u last=%d", static_cast<void*>(destination), vertexCount,
        bonesPerVertex, channelMask, lastThisFrame ? 1 : 0);
}

void RecordingGfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The setup is copied, but the surfaces it points to are not. They must stay alive while the
    // target getters below are in use, since the size getters read through them.
    m_RenderTargets = setup;
    Log("SetRenderTargets", "colors=%d mip=%d face=%d", setup.colorCount, setup.mipLevel, setup.cubemapFace);
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurface* source, RenderSurface* destination)
{
    Log("ResolveColorSurface", "%p %p", static_cast<void*>(source), static_cast<void*>(destination));
}

void RecordingGfxDevice::DiscardContents(RenderSurface*& surface)
{
    // The caller's pointer is taken by reference but left as it is; only the surface's load action
    // changes. A null surface is accepted and still logged.
    if (surface != nullptr)
        surface->loadAction = 2;
    Log("DiscardContents", "%p", static_cast<void*>(surface));
}

RenderSurface* RecordingGfxDevice::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_RenderTargets.color[index]
                                                                      : nullptr;
}

// The size is that of colour surface 0. Without one it is 0, even if the setup has a depth
// surface.
int RecordingGfxDevice::GetCurrentTargetWidth() const
{
    return m_RenderTargets.color[0] != nullptr ? m_RenderTargets.color[0]->width : 0;
}

int RecordingGfxDevice::GetCurrentTargetHeight() const
{
    return m_RenderTargets.color[0] != nullptr ? m_RenderTargets.color[0]->height : 0;
}

int RecordingGfxDevice::GetRenderSurfaceRecordSize() const
{
    // The full size including the device's own two fields, so a record allocated by it has room
    // for them.
    return int(sizeof(RecordingSurface));
}

// Creates nothing: the outcome depends on m_FailSurfaceCreation alone, and a forced failure is
// marked in the log.
bool RecordingGfxDevice::CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format)
{
    Log("CreateColorSurfacePlatform", "%dx%d format=%d%s", surface->width, surface->height, int(format),
        m_FailSurfaceCreation ? " failed" : "");
    return !m_FailSurfaceCreation;
}

bool RecordingGfxDevice::CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format)
{
    Log("CreateDepthSurfacePlatform", "%dx%d format=%d%s", surface->width, surface->height, int(format),
        m_FailSurfaceCreation ? " failed" : "");
    return !m_FailSurfaceCreation;
}

void RecordingGfxDevice::DestroyRenderSurfacePlatform(RenderSurface* surface)
{
    Log("DestroyRenderSurfacePlatform", "%p", static_cast<void*>(surface));
}

// The uploads below log sizes, formats and flags only. The pixel pointers are never read, so they
// may be anything, null included.
void RecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t*,
                                         int size, int width, int height, TextureFormat format, int mipCount,
                                         uint32_t uploadFlags, int masterTextureLimit, ColorSpace colorSpace)
{
    Log("UploadTexture2D", "id=%d dim=%d size=%d %dx%d format=%d mips=%d flags=%u limit=%d space=%d", texture,
        dimension, size, width, height, int(format), mipCount, uploadFlags, masterTextureLimit,
        int(colorSpace));
}

void RecordingGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t*, int size, int mipLevel,
                                                int x, int y, int width, int height, TextureFormat format,
                                                ColorSpace colorSpace)
{
    Log("UploadTextureSubData2D", "id=%d size=%d mip=%d rect=%d,%d,%d,%d format=%d space=%d", texture, size,
        mipLevel, x, y, width, height, int(format), int(colorSpace));
}

void RecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t*, int size, int faceDataSize,
                                           int faceSize, TextureFormat format, int mipCount,
                                           uint32_t uploadFlags, ColorSpace colorSpace)
{
    Log("UploadTextureCube", "id=%d size=%d faceData=%d face=%d format=%d mips=%d flags=%u space=%d", texture,
        size, faceDataSize, faceSize, int(format), mipCount, uploadFlags, int(colorSpace));
}

void RecordingGfxDevice::UploadTexture3D(TextureID texture, const uint8_t*, int size, int width, int height,
                                         int depth, TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    Log("UploadTexture3D", "id=%d size=%d %dx%dx%d format=%d mips=%d flags=%u", texture, size, width, height,
        depth, int(format), mipCount, uploadFlags);
}

void RecordingGfxDevice::DeleteTexture(TextureID texture)
{
    Log("DeleteTexture", "id=%d", texture);
}

// The answer is whatever m_ValidState holds, which lets a test play a lost device. Each query is
// logged.
bool RecordingGfxDevice::IsValidState()
{
    Log("IsValidState", "%d", m_ValidState ? 1 : 0);
    return m_ValidState;
}

void RecordingGfxDevice::BeginFrame()
{
    // A plain flag, not a depth count: after two BeginFrame calls a single EndFrame ends the
    // frame.
    m_InsideFrame = true;
    Log("BeginFrame");
}

void RecordingGfxDevice::EndFrame()
{
    m_InsideFrame = false;
    Log("EndFrame");
}

void RecordingGfxDevice::PresentFrame()
{
    // Counted separately from the log, so the count is right even while logging is off.
    ++m_PresentCount;
    Log("PresentFrame");
}

bool RecordingGfxDevice::HandleInvalidState()
{
    Log("HandleInvalidState", "%d", m_Recovers ? 1 : 0);
    // Only a successful recovery makes the device ready to render. On failure the flag keeps its
    // value, and m_ValidState is not touched in either case.
    if (m_Recovers)
        m_ReadyToRender = true;
    return m_Recovers;
}

void RecordingGfxDevice::FinishRendering()
{
    Log("FinishRendering");
}

// There are no pixels to give, so the call reports failure and leaves the destination unwritten;
// callers must check the result.
bool RecordingGfxDevice::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t*)
{
    Log("CaptureScreenshot", "%d,%d,%d,%d", left, bottom, width, height);
    return false;
}

bool RecordingGfxDevice::ReadbackImage(ImageReference&, int left, int bottom, int width, int height,
                                       int destX, int destY)
{
    Log("ReadbackImage", "%d,%d,%d,%d to %d,%d", left, bottom, width, height, destX, destY);
    return false;
}

void RecordingGfxDevice::GrabIntoRenderTexture(RenderSurface* color, RenderSurface*, int x, int y, int width,
                                               int height)
{
    Log("GrabIntoRenderTexture", "%p %d,%d,%d,%d", static_cast<void*>(color), x, y, width, height);
}

void RecordingGfxDevice::BeforeDrawCall()
{
    Log("BeforeDrawCall");
}

void RecordingGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Log("SetTextureName", "id=%d %s", texture, name != nullptr ? name : "");
}

void RecordingGfxDevice::SetRenderSurfaceName(RenderSurface* surface, const char* name)
{
    Log("SetRenderSurfaceName", "%p %s", static_cast<void*>(surface), name != nullptr ? name : "");
}

void RecordingGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The name is stored with the buffer, a null one as an empty string. The buffer itself must
    // not be null.
    MutableMemory(buffer).name = name != nullptr ? name : "";
    Log("SetBufferName", "%p %s", static_cast<void*>(buffer), name != nullptr ? name : "");
}

void RecordingGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Log("SetGpuProgramName", "%p %s", static_cast<void*>(program), name != nullptr ? name : "");
}

void RecordingGfxDevice::RecreateDeviceResources()
{
    // Logged before the reload, so calls the reload makes on this device come after this entry.
    Log("RecreateDeviceResources");
    ReloadGraphicsResources(7);
}

void RecordingGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void*, size_t size)
{
    Log("SetComputeBufferData", "id=%d size=%zu", buffer, size);
}

void RecordingGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    // Zeros give the caller defined contents. Data passed to SetComputeBufferData is not kept, so
    // it does not come back here.
    if (destination != nullptr)
        std::memset(destination, 0, size);
    Log("GetComputeBufferData", "id=%d size=%zu", buffer, size);
}

void RecordingGfxDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                                uint32_t destinationOffset)
{
    Log("CopyComputeBufferCount", "%d %d offset=%u", source, destination, destinationOffset);
}

void RecordingGfxDevice::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Slots run from 0 to 7. An index outside them raises an error and returns before anything is
    // stored or logged.
    if (index < 0 || index >= 8)
    {
        ErrorString("Random write target index out of bounds");
        return;
    }
    m_RandomWriteTextures[index] = texture;
    Log("SetRandomWriteTargetTexture", "%d id=%d", index, texture);
}

void RecordingGfxDevice::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (index < 0 || index >= 8)
    {
        ErrorString("Random write target index out of bounds");
        return;
    }
    // Buffers have their own array, so setting one leaves a texture in the same slot in place.
    m_RandomWriteBuffers[index] = buffer;
    Log("SetRandomWriteTargetBuffer", "%d id=%d", index, buffer);
}

void RecordingGfxDevice::ClearRandomWriteTargets()
{
    for (int i = 0; i < 8; ++i)
        m_RandomWriteTextures[i] = m_RandomWriteBuffers[i] = 0;
    Log("ClearRandomWriteTargets");
}

// An id of 0 means an empty slot, so setting 0 in a slot has the same effect here as clearing it.
bool RecordingGfxDevice::HasRandomWriteTargets() const
{
    for (int i = 0; i < 8; ++i)
        if (m_RandomWriteTextures[i] != 0 || m_RandomWriteBuffers[i] != 0)
            return true;
    return false;
}

ComputeProgramHandle* RecordingGfxDevice::CreateComputeProgram(const uint8_t*, size_t size)
{
    Log("CreateComputeProgram", "size=%zu", size);
    // No program is ever made, so callers get null after the size has been logged.
    return nullptr;
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgramHandle*& program)
{
    // Logged before the handle is reset, so the entry shows the old address while the caller is
    // left with null.
    Log("DestroyComputeProgram", "%p", static_cast<void*>(program));
    program = nullptr;
}

void RecordingGfxDevice::ResolveComputeProgramResources(ComputeProgramHandle* program, ComputeKernel&,
                                                        ComputeConstantBufferList&, ComputeResourceList&,
                                                        bool preResolved)
{
    Log("ResolveComputeProgramResources", "%p pre=%d", static_cast<void*>(program), preResolved ? 1 : 0);
}

void RecordingGfxDevice::CreateComputeConstantBuffers(int count, const int*, ConstantBufferHandle*)
{
    // The handle array is not written; its entries stay as the caller set them.
    Log("CreateComputeConstantBuffers", "count=%d", count);
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(int count, ConstantBufferHandle*)
{
    Log("DestroyComputeConstantBuffers", "count=%d", count);
}

void RecordingGfxDevice::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride,
                                             uint32_t flags)
{
    Log("CreateComputeBuffer", "id=%d count=%zu stride=%zu flags=%u", buffer, count, stride, flags);
}

void RecordingGfxDevice::DestroyComputeBuffer(ComputeBufferID buffer)
{
    Log("DestroyComputeBuffer", "id=%d", buffer);
}

void RecordingGfxDevice::UpdateComputeConstantBufferData(int count, ConstantBufferHandle*, uint32_t dirtyMask,
                                                         size_t size, const uint8_t*, const int*, const int*,
                                                         const int*)
{
    Log("UpdateComputeConstantBufferData", "count=%d dirty=%u size=%zu", count, dirtyMask, size);
}

void RecordingGfxDevice::UpdateComputeResources(const ComputeResourceBindings&)
{
    Log("UpdateComputeResources");
}

void RecordingGfxDevice::DispatchComputeProgram(ComputeProgramHandle* program, int x, int y, int z)
{
    Log("DispatchComputeProgram", "%p %d,%d,%d", static_cast<void*>(program), x, y, z);
}

void RecordingGfxDevice::DrawProcedural(GfxPrimitiveType type, int vertexCount, int instanceCount)
{
    // Unlike DrawBuffers, procedural draws are only logged: they add nothing to the statistics or
    // to the kept draws.
    Log("DrawProcedural", "topology=%d vertices=%d instances=%d", type, vertexCount, instanceCount);
}

void RecordingGfxDevice::DrawProceduralIndirect(GfxPrimitiveType type, ComputeBufferID argsBuffer,
                                                uint32_t argsOffset)
{
    Log("DrawProceduralIndirect", "topology=%d buffer=%d offset=%u", type, argsBuffer, argsOffset);
}

void RecordingGfxDevice::SetStereoTarget(int eye)
{
    Log("SetStereoTarget", "%d", eye);
}

void RecordingGfxDevice::SetActiveDisplay(int display)
{
    Log("SetActiveDisplay", "%d", display);
}

DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    Log("CreateDynamicVBO", "usage=%d", m_DynamicVBOUsage);
    // The buffer object works on this device, with the usage and minimum sizes given to the
    // constructor. That is why the destructor releases it while the buffer operations still work.
    return TavroNew<GenericDynamicVBO>(kMemGfxDevice, *this, m_DynamicVBOUsage, m_MinVertexBufferBytes,
                                       m_MinIndexBufferBytes);
}

// The previous device is read in the initializer, before the body replaces it. Nested scopes must
// end in reverse order for the outermost device to come back. The scope owns neither device.
ScopedCurrentGfxDevice::ScopedCurrentGfxDevice(GfxDevice* device) : m_Previous(CurrentGfxDevice())
{
    SetCurrentGfxDevice(device);
}

ScopedCurrentGfxDevice::~ScopedCurrentGfxDevice()
{
    SetCurrentGfxDevice(m_Previous);
}

void RecordingGfxDevice::ProcessAsyncUploads(int timeSliceMs, int bufferSizeMB)
{
    // A hook, when set, replaces the base class's processing entirely and gets the same two
    // limits. Neither path adds a log entry here.
    if (m_AsyncUploadSlice != nullptr)
        m_AsyncUploadSlice(timeSliceMs, bufferSizeMB);
    else
        GfxThreadableDevice::ProcessAsyncUploads(timeSliceMs, bufferSizeMB);
}
