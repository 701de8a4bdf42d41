/*
 * Plays back a recorded byte stream of rendering commands and keeps lists of such buffers per
 * camera event. Execute walks the stream, checks that a record's bytes are there, and hands the
 * fields to Execution, whose methods turn them into device, material and texture calls. Texture
 * references go through ResolveRenderTarget, which knows built-in slots, plain references and the
 * temporaries the buffer has acquired. Those temporaries outlive a run, until a release command,
 * ReleaseTemporaries or the destructor gives them back. Changed targets, the last changed shadow
 * map and the stencil flag are reset when the walk ends.
 */
#include "runtime/graphics/renderloop/RenderingCommandBuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/renderloop/RenderLoop.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/RenderTargetHelpers.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr int kLogOnceError = kLogModeErrorWithPosition;
constexpr int kLogOnceWarning = kLogModeWarningWithPosition;
constexpr int kMaxColorTargets = 8;
constexpr int kBuiltinTargetFirst = 1;
constexpr int kBuiltinTargetLast = 14;
constexpr int kBuiltinCurrentTarget = 2;
constexpr int kShadowMapFormat = 3;
constexpr uint32_t kPrimitiveTypeCount = 6;

void LogOnce(uint32_t mode, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogMessageOnce(text, mode, 0);
}

// The alignment must be a power of two, since the mask clears the low bits: AlignUp(13, 8) is 20 &
// ~7, which is 16, and 16 stays 16.
constexpr size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The fields of one command, read only within the bytes it has.
class FieldReader
{
public:
    FieldReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    size_t Size() const { return m_Size; }
    // memcpy lets a value start at an address that is not aligned for T. The offset is not
    // compared with m_Size here, so a caller has to keep offset plus sizeof(T) within the
    // command's FieldSize.
    template <class T> T Get(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_Data + offset, sizeof(T));
        return value;
    }
    int32_t I32(size_t offset) const { return Get<int32_t>(offset); }
    int16_t I16(size_t offset) const { return Get<int16_t>(offset); }
    uint32_t U32(size_t offset) const { return Get<uint32_t>(offset); }
    float F32(size_t offset) const { return Get<float>(offset); }
    Matrix4x4f Matrix(size_t offset) const
    {
        float values[16];
        std::memcpy(values, m_Data + offset, sizeof(values));
        return Matrix4x4f(values);
    }
    Vector4f Vector(size_t offset) const
    {
        return Vector4f(F32(offset), F32(offset + 4), F32(offset + 8), F32(offset + 12));
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

// Bytes of a command's fields after its type.
size_t FieldSize(uint32_t type)
{
    // Indexed by command type, so the order has to match the command enum. The sizes include
    // padding: Blit has 32 bytes, though its last field is a 16-bit pass at 28. A wrong entry
    // would make Execute look for the next record in the wrong place.
    static constexpr size_t kSizes[kRenderCmdCount] = {12, 80, 88, 88, 20, 120, 32, 28,
                                                       32, 4,  8,  20, 68, 16,  16, 16};
    return kSizes[type];
}

// Where a draw command's property block lies: the u32 size at sizeOffset of
// the fields, the block itself at the next multiple of 4 after them.
size_t PropertyBlockSizeOffset(uint32_t type)
{
    // In both layouts the size is the last field: 76 + 4 gives the 80 bytes of DrawMesh, 84 + 4
    // the 88 of the two procedural draws. Other types have no block and must not be asked for.
    return type == kRenderCmd_DrawMesh ? 76 : 84;
}

struct TargetState
{
    int count = 0;
    RenderSurface* colors[kMaxColorTargets] = {};
    RenderTexture* textures[kMaxColorTargets] = {};
    RenderSurface* depth = nullptr;
    int face = -1;
};

// What one run of a buffer shares between its commands. It lives on the stack of Execute and holds
// references, so it must not outlive that call.
struct Execution
{
    RenderingCommandBuffer& buffer;
    PassApplyContext& context;
    const CommandBufferCamera* camera;
    GfxDevice& device;
    bool targetsChanged = false;
    // The shadow map changed last, or null while none was touched; the next field is the filter to
    // give back to it.
    RenderTexture* shadowMap = nullptr;
    int shadowMapFilter = 0;

    const char* Name() const { return buffer.GetName().c_str(); }

    // out goes in holding the texture the command refers to by instance ID and may come back
    // replaced. After a false result the callers leave it unused.
    bool Resolve(int32_t type, int32_t nameID, const char* text, RenderTexture*& out)
    {
        return RenderingCommandBuffer::ResolveRenderTarget(buffer, camera, type, nameID, text, out);
    }

    // The passes a draw command selects: all of them, or the one it names
    // when it lies within the material's.
    bool SelectPasses(const Material& material, int pass, const char* command, int& first, int& end) const
    {
        // The range is half open. With three passes, -1 gives 0 to 3, 1 gives 1 to 2, and 3 is
        // reported and refused. A material with no passes accepts -1 with an empty range, and
        // nothing is drawn.
        const int count = material.GetPassCount();
        if (pass == -1)
        {
            first = 0;
            end = count;
            return true;
        }
        if (pass >= 0 && pass < count)
        {
            first = pass;
            end = pass + 1;
            return true;
        }
        LogOnce(kLogOnceError, "RenderingCommandBuffer: invalid pass index %i in %s", pass, command);
        return false;
    }

    static Material* DrawMaterial(int32_t instanceID)
    {
        Material* material = PPtr<Material>(instanceID).Get();
        return material != nullptr && material->GetShader() != nullptr ? material : nullptr;
    }

    void DrawRenderer(const FieldReader& f)
    {
        Material* material = DrawMaterial(f.I32(4));
        Renderer* renderer = PPtr<Renderer>(f.I32(0)).Get();
        if (material == nullptr || renderer == nullptr)
            return;
        BaseRenderer& node = *renderer;
        // The world matrix and transform type are read on the next line, so a pending transform
        // change has to be applied first.
        node.RefreshTransformInfoIfDirty();
        device.SetWorldMatrixAndType(node.GetWorldMatrix(), uint32_t(node.GetTransformType()));
        int first = 0, end = 0;
        // The pass is a signed 16-bit field, so a stored 0xFFFF arrives as -1 and selects all
        // passes.
        if (!SelectPasses(*material, f.I16(10), "DrawRenderer", first, end))
            return;
        const int subset = node.GetSubsetIndex(f.I16(8));
        for (int pass = first; pass < end; ++pass)
            if (const VertexChannelsInfo* channels = material->SetPass(pass, context))
                node.Render(subset, channels);
    }

    // Draw commands 1 to 3: the property block, the material, the world
    // matrix and the selected passes; draw runs once per pass that is set.
    template <class DrawFunction>
    void DrawWithBlock(const FieldReader& f, const uint8_t* block, size_t blockSize, int32_t materialID,
                       int pass, const char* command, DrawFunction draw)
    {
        ShaderPropertySheet sheet(kMemTempAlloc);
        // The sheet views its block in place and may write into it: it gets
        // a copy of its own, aligned as it needs.
        dynamic_array<uint32_t> blockCopy(kMemTempAlloc);
        if (blockSize > 0)
        {
            // Storage is counted in 32-bit words and rounded up: a block of 10 bytes takes 3
            // words. The sheet still gets the true size of 10, and the copy must not be resized
            // while draws use the sheet.
            blockCopy.resize_uninitialized(AlignUp(blockSize, 4) / 4);
            std::memcpy(blockCopy.data(), block, blockSize);
            sheet.AssignFromSerializedBuffer(reinterpret_cast<uint8_t*>(blockCopy.data()), blockSize);
        }
        Material* material = DrawMaterial(materialID);
        // Ready is asked before the first device call, so a draw whose mesh is gone leaves the
        // world matrix as it was.
        if (material == nullptr || !draw.Ready())
            return;
        device.SetWorldMatrixAndType(f.Matrix(0), 1);
        int first = 0, end = 0;
        if (!SelectPasses(*material, pass, command, first, end))
            return;
        for (int i = first; i < end; ++i)
        {
            const VertexChannelsInfo* channels = material->SetPass(i, context);
            if (channels == nullptr)
                continue;
            // Applied after SetPass and before the draw, again for each pass that is set. A
            // command without a block applies the sheet as constructed.
            device.ApplyPropertySheetCopy(sheet);
            draw(channels);
        }
    }

    void SetRenderTarget(const FieldReader& f)
    {
        RenderTexture* texture = PPtr<RenderTexture>(f.I32(0)).Get();
        // When the target can't be resolved the current one stays, and this command does not ask
        // for a restore.
        if (!Resolve(f.I32(4), f.I32(8), "SetRenderTarget", texture))
            return;
        RenderTexture::SetActive(texture, f.I32(12), f.I32(16), RenderTargetFlags::kNone);
        targetsChanged = true;
    }

    void SetRenderTargets(const FieldReader& f)
    {
        // The count is followed by three arrays of eight entries, at 4, 36 and 68, whatever the
        // count is: entry 2 has its instance ID at 12, its slot at 44 and its name at 76. Depth
        // follows at 100.
        const int32_t count = f.I32(0);
        // Both the local arrays and the field arrays have eight entries, so a greater count would
        // run past them. Zero is accepted and leaves just the depth target to resolve.
        if (count < 0 || count > kMaxColorTargets)
        {
            LogOnce(kLogOnceError, "RenderingCommandBuffer: invalid color target count %i in %s", count,
                    Name());
            return;
        }
        RenderSurface* colors[kMaxColorTargets] = {};
        RenderTexture* textures[kMaxColorTargets] = {};
        bool resolved = true;
        for (int i = 0; i < count; ++i)
        {
            RenderTexture* texture = PPtr<RenderTexture>(f.I32(4 + 4 * size_t(i))).Get();
            // Every entry is tried, so that every failure is reported.
            if (!Resolve(f.I32(36 + 4 * size_t(i)), f.I32(68 + 4 * size_t(i)), "SetRenderTarget color buffer",
                         texture))
            {
                resolved = false;
                continue;
            }
            // EnsureCreated may yield null, and a null texture stands for the back buffer, here
            // and for depth below.
            textures[i] = RenderTexture::EnsureCreated(texture);
            colors[i] =
                textures[i] != nullptr ? textures[i]->GetColorSurface() : device.GetBackBufferColorSurface();
        }
        RenderTexture* depthTexture = PPtr<RenderTexture>(f.I32(100)).Get();
        RenderSurface* depth = nullptr;
        if (Resolve(f.I32(104), f.I32(108), "SetRenderTarget depth buffer", depthTexture))
        {
            depthTexture = RenderTexture::EnsureCreated(depthTexture);
            depth = depthTexture != nullptr ? depthTexture->GetDepthSurface()
                                            : device.GetBackBufferDepthSurface();
        }
        else
            resolved = false;
        // All or nothing: one failed entry leaves the current targets in place rather than binding
        // a partial set.
        if (!resolved)
            return;
        RenderTexture::SetActiveSurfaces(count, colors, depth, textures, f.I32(112), f.I32(116),
                                         RenderTargetFlags::kNone);
        targetsChanged = true;
    }

    void Blit(const FieldReader& f)
    {
        // The source may be a texture that is not a render texture. The cast then gives null,
        // Resolve leaves that null when neither a slot nor a name is given, and sourceTexture is
        // used further down.
        Texture* sourceTexture = PPtr<Texture>(f.I32(0)).Get();
        RenderTexture* source = dynamic_object_cast<RenderTexture>(sourceTexture);
        RenderTexture* destination = PPtr<RenderTexture>(f.I32(12)).Get();
        const bool sourceResolved = Resolve(f.I32(4), f.I32(8), "Blit source", source);
        const bool destinationResolved = Resolve(f.I32(16), f.I32(20), "Blit destination", destination);
        if (!sourceResolved || !destinationResolved)
            return;
        Texture* from = source != nullptr ? source : sourceTexture;
        const int32_t materialID = f.I32(24);
        // ID 0 and an ID whose material is gone both end in the plain blit.
        Material* material = materialID != 0 ? PPtr<Material>(materialID).Get() : nullptr;
        if (material != nullptr)
        {
            const float scale[2] = {1, 1}, offset[2] = {0, 0};
            GraphicsBlitWithMaterial(from, destination, material, f.I16(28), true, -1, scale, offset);
        }
        else
            GraphicsBlit(from, destination);
        targetsChanged = true;
    }

    void AcquireTemporary(const FieldReader& f)
    {
        RenderTextureTempPool* pool = GetRenderTextureTempPool();
        if (pool == nullptr)
            return;
        const int32_t depthBits = f.I32(16);
        // Format 0 for 0 bits or less, 1 for 1 to 16, 2 above that: 16 gives 1 and 24 gives 2.
        const int depthFormat = depthBits <= 0 ? 0 : (depthBits <= 16 ? 1 : 2);
        RenderTexture* texture =
            pool->GetTemporary(f.I32(4), f.I32(8), depthFormat, f.I32(12), f.U32(28), 0, f.I32(24));
        if (texture == nullptr)
            return;
        const int32_t nameID = f.I32(0);
        texture->SetFilterMode(f.I32(20));
        context.globalProperties.SetTexture(nameID, texture);
        // The entry makes the texture findable by name for later commands and records that it is
        // owed to the pool. A name acquired twice gets two entries; lookup and release take the
        // first match.
        buffer.GetTemporaries().push_back(RenderingCommandBuffer::Temporary{nameID, texture});
    }

    void ReleaseTemporary(const FieldReader& f)
    {
        dynamic_array<RenderingCommandBuffer::Temporary>& held = buffer.GetTemporaries();
        const int32_t nameID = f.I32(0);
        for (size_t i = 0; i < held.size(); ++i)
        {
            if (held[i].nameID != nameID)
                continue;
            if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
                pool->ReleaseTemporary(held[i].texture);
            // Removal moves the last entry into the gap, so order is not kept: releasing A from A,
            // B, C leaves C, B. The entry goes even when there is no pool to take the texture. A
            // name not in the list is ignored.
            held[i] = held.back();
            held.pop_back();
            return;
        }
    }

    void SetGlobalTexture(const FieldReader& f)
    {
        RenderTexture* texture = PPtr<RenderTexture>(f.I32(4)).Get();
        // A slot that resolves to the back buffer leaves texture null, and that null is what the
        // property gets.
        if (Resolve(f.I32(8), f.I32(12), "SetGlobalTexture", texture))
            context.globalProperties.SetTexture(f.I32(0), texture);
    }

    void SetShadowmapSampling(const FieldReader& f)
    {
        RenderTexture* texture = PPtr<RenderTexture>(f.I32(0)).Get();
        if (!Resolve(f.I32(4), f.I32(8), "Shadowmap", texture))
            return;
        if (texture == nullptr || texture->GetColorFormat() != kShadowMapFormat)
            return;
        const int32_t mode = f.I32(12);
        // Only the last shadow map changed is put back at the end; one changed
        // before it keeps what it was given, as it always has.
        if (shadowMap != texture)
            shadowMapFilter = texture->GetSettings().m_FilterMode;
        texture->SetShadowSamplingMode(mode);
        if (mode == 1)
            texture->SetFilterMode(0);
        // Remembering the map stops a second command on it from saving the filter again. If the
        // filter was 1, mode 1 saves 1 and sets 0; a repeat must not save that 0, or Execute would
        // restore the wrong value.
        shadowMap = texture;
    }

    // The address in the command is only a key: a callback runs when it is
    // one the loaded plug-ins registered, so bytes from the buffer never
    // become a call target.
    void IssuePluginEvent(const FieldReader& f)
    {
        // The address is stored with 64 bits whatever the pointer size, so the comparison below
        // widens the callback to match. Execute starts these fields at a multiple of 8 in the
        // stream.
        const uint64_t address = f.Get<uint64_t>(0);
        const int32_t eventID = f.I32(8);
        const CallbackArray<GfxPluginRenderEventFunction>& callbacks = GetPluginRenderEventCallbacks();
        for (int i = 0; i < callbacks.Count(); ++i)
        {
            GfxPluginRenderEventFunction callback = callbacks.Get(i);
            if (uint64_t(reinterpret_cast<uintptr_t>(callback)) == address)
            {
                device.IssuePluginEventCallback(callback, eventID);
                return;
            }
        }
        LogOnce(kLogOnceError,
                "RenderingCommandBuffer: plug-in event callback 0x%llx is not a registered callback in %s",
                static_cast<unsigned long long>(address), Name());
    }

    // block is null and blockSize zero unless the command is one of draws 1 to 3 and declared a
    // block. A command that fails just returns, and the stream goes on with the next one.
    void Run(uint32_t type, const FieldReader& f, const uint8_t* block, size_t blockSize)
    {
        switch (type)
        {
        case kRenderCmd_DrawRenderer:
            DrawRenderer(f);
            break;
        case kRenderCmd_DrawMesh:
        {
            struct
            {
                Mesh* mesh;
                int subMesh;
                bool Ready() const { return mesh != nullptr; }
                void operator()(const VertexChannelsInfo* channels) const
                {
                    DrawMeshWithChannels(channels, *mesh, subMesh, nullptr);
                }
            } draw{PPtr<Mesh>(f.I32(64)).Get(), f.I16(72)};
            DrawWithBlock(f, block, blockSize, f.I32(68), f.I16(74), "DrawMesh", draw);
            break;
        }
        case kRenderCmd_DrawProcedural:
        {
            struct
            {
                uint32_t primitive;
                int32_t vertexCount;
                int32_t instanceCount;
                bool Ready() const { return true; }
                void operator()(const VertexChannelsInfo*) const
                {
                    DrawProceduralChecked(GfxPrimitiveType(primitive), vertexCount, instanceCount);
                }
            } draw{f.U32(72), f.I32(76), f.I32(80)};
            // Tested before the draw runs, since the functor casts the raw number to the enum
            // without looking at it.
            if (!CheckPrimitive(draw.primitive, "DrawProcedural"))
                break;
            DrawWithBlock(f, block, blockSize, f.I32(64), f.I32(68), "DrawProcedural", draw);
            break;
        }
        case kRenderCmd_DrawProceduralIndirect:
        {
            struct
            {
                uint32_t primitive;
                uint32_t arguments;
                uint32_t offset;
                bool Ready() const { return true; }
                void operator()(const VertexChannelsInfo*) const
                {
                    DrawProceduralIndirectChecked(GfxPrimitiveType(primitive), ComputeBufferID(arguments),
                                                  offset);
                }
            } draw{f.U32(72), f.U32(76), f.U32(80)};
            if (!CheckPrimitive(draw.primitive, "DrawProceduralIndirect"))
                break;
            DrawWithBlock(f, block, blockSize, f.I32(64), f.I32(68), "DrawProceduralIndirect", draw);
            break;
        }
        case kRenderCmd_SetRenderTarget:
            SetRenderTarget(f);
            break;
        case kRenderCmd_SetRenderTargets:
            SetRenderTargets(f);
            break;
        case kRenderCmd_Blit:
            Blit(f);
            break;
        case kRenderCmd_ClearTarget:
        {
            const float color[4] = {f.F32(0), f.F32(4), f.F32(8), f.F32(12)};
            device.Clear(f.U32(16), color, f.F32(20), f.I32(24));
            break;
        }
        case kRenderCmd_AcquireTemporaryTexture:
            AcquireTemporary(f);
            break;
        case kRenderCmd_ReleaseTemporaryTexture:
            ReleaseTemporary(f);
            break;
        case kRenderCmd_SetGlobalFloat:
            // Global properties set by commands are not put back at the end of Execute; they stay
            // in the context after the buffer.
            context.globalProperties.SetFloat(f.I32(0), false, f.F32(4));
            break;
        case kRenderCmd_SetGlobalVector:
            context.globalProperties.SetVector(f.I32(0), f.Vector(4), false);
            break;
        case kRenderCmd_SetGlobalMatrix:
            context.globalProperties.SetMatrix(f.I32(0), f.Matrix(4));
            break;
        case kRenderCmd_SetGlobalTexture:
            SetGlobalTexture(f);
            break;
        case kRenderCmd_SetShadowmapSampling:
            SetShadowmapSampling(f);
            break;
        case kRenderCmd_IssuePluginEventCallback:
            IssuePluginEvent(f);
            break;
        default:
            break;
        }
    }

    // A primitive the devices do not know draws nothing.
    bool CheckPrimitive(uint32_t primitive, const char* command) const
    {
        // The value is unsigned, so a negative number in the stream is refused as well; 0 to 5
        // pass.
        if (primitive < kPrimitiveTypeCount)
            return true;
        LogOnce(kLogOnceError, "RenderingCommandBuffer: invalid primitive type %u in %s", primitive, command);
        return false;
    }
};

TargetState RememberTargets(GfxDevice& device)
{
    TargetState state;
    // The count is brought into 0 to 8 before the loop, since the arrays have eight places.
    state.count = device.GetActiveRenderTargetCount();
    if (state.count < 0)
        state.count = 0;
    if (state.count > kMaxColorTargets)
        state.count = kMaxColorTargets;
    for (int i = 0; i < state.count; ++i)
    {
        state.colors[i] = device.GetActiveRenderColorSurface(i);
        state.textures[i] = RenderTexture::GetActive(i);
    }
    state.depth = device.GetActiveRenderDepthSurface();
    // No device here records a cube face for its current targets.
    state.face = -1;
    return state;
}
} // namespace

RenderingCommandBuffer::RenderingCommandBuffer(const char* name)
    : m_Commands(kMemRenderer), m_Temporaries(kMemRenderer), m_Name(name != nullptr ? name : "")
{
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTemporaries(*this);
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(const char* name)
{
    return TavroNew<RenderingCommandBuffer>(kMemRenderer, name);
}

void RenderingCommandBuffer::Release(RenderingCommandBuffer* buffer)
{
    // Drops one reference under the memory label Create allocates with; the two labels have to
    // match.
    if (buffer != nullptr)
        ThreadSharedObject::Release(buffer, kMemRenderer);
}

bool RenderingCommandBuffer::ResolveRenderTarget(RenderingCommandBuffer& buffer,
                                                 const CommandBufferCamera* camera, int32_t type,
                                                 int32_t nameID, const char* text, RenderTexture*& out)
{
    // A slot in range wins over both the name and the texture passed in. Without a camera, slots
    // that need one give null.
    if (type >= kBuiltinTargetFirst && type <= kBuiltinTargetLast)
    {
        if (type == kRenderLoopActiveTargetSlot)
            out = RenderTexture::GetActive();
        else if (type == kBuiltinCurrentTarget)
            out = camera != nullptr ? camera->currentTarget : nullptr;
        else
            out = camera != nullptr && camera->loop != nullptr ? RenderLoop::GetTemporary(*camera->loop, type)
                                                               : nullptr;
        // Null for the first two is the back buffer.
        if (out != nullptr || type == kRenderLoopActiveTargetSlot || type == kBuiltinCurrentTarget)
            return true;
        LogOnce(kLogOnceWarning,
                "CommandBuffer: built-in render texture type %i not found while executing %s (%s)", type,
                buffer.GetName().c_str(), text);
        return false;
    }
    // -1 means no name was given: the texture the caller passed in stands, null included, and this
    // counts as resolved.
    if (nameID == -1)
        return true;
    // Searched from the front, so of two entries with one name the first is used. Temporaries held
    // by another buffer are not seen here.
    for (const Temporary& held : buffer.m_Temporaries)
    {
        if (held.nameID == nameID && held.texture != nullptr)
        {
            out = held.texture;
            return true;
        }
    }
    LogOnce(kLogOnceWarning, "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
            FastPropertyName::GetName(nameID), buffer.GetName().c_str(), text);
    return false;
}

void RenderingCommandBuffer::ReleaseTemporaries(RenderingCommandBuffer& buffer)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    for (const Temporary& held : buffer.m_Temporaries)
        if (pool != nullptr)
            pool->ReleaseTemporary(held.texture);
    // The list is emptied even without a pool, so a second call, such as the destructor's, finds
    // nothing to give back twice.
    buffer.m_Temporaries.clear_dealloc();
}

void RenderingCommandBuffer::Execute(RenderingCommandBuffer& buffer, PassApplyContext& context,
                                     const CommandBufferCamera* camera)
{
    // An empty buffer returns before the device is touched. Size and data pointer are read once,
    // so the commands must not be changed while they run.
    const size_t size = buffer.m_Commands.size();
    if (size == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    GfxMatrixStateScope matrices(device);
    const TargetState targets = RememberTargets(device);
    const uint8_t savedFlag = context.stencilAllowed;
    // Commands run with the flag on; the caller's value returns at the end. The exits from the
    // loop are breaks, not returns, so they pass through the restoring code too.
    context.stencilAllowed = 1;

    Execution run{buffer, context, camera, device};
    const uint8_t* bytes = buffer.m_Commands.data();
    uint32_t previous = kRenderCmdCount;
    for (size_t offset = 0; offset < size;)
    {
        if (size - offset < 4)
        {
            LogOnce(kLogOnceError, "RenderingCommandBuffer: command at offset %zu runs past the end of %s",
                    offset, buffer.GetName().c_str());
            break;
        }
        uint32_t type;
        std::memcpy(&type, bytes + offset, sizeof(type));
        if (type >= kRenderCmdCount)
        {
            LogOnce(kLogOnceError, "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                    int(type), int(previous), buffer.GetName().c_str());
            break;
        }
        // Records start at multiples of 4, but the address of a plug-in callback at multiples of
        // 8: at offset 8 the type ends at 12 and the fields begin at 16.
        const size_t fields =
            type == kRenderCmd_IssuePluginEventCallback ? AlignUp(offset + 4, 8) : offset + 4;
        size_t next = fields + FieldSize(type);
        const uint8_t* block = nullptr;
        size_t blockSize = 0;
        bool fits = next <= size;
        if (fits && type >= kRenderCmd_DrawMesh && type <= kRenderCmd_DrawProceduralIndirect)
        {
            uint32_t declared;
            std::memcpy(&declared, bytes + fields + PropertyBlockSizeOffset(type), sizeof(declared));
            if (declared > 0)
            {
                const size_t blockStart = AlignUp(next, 4);
                const size_t occupied = AlignUp(size_t(declared), 4);
                // Written as a subtraction after blockStart is checked, so that no sum of the two
                // can wrap. For DrawMesh at offset 0 with 10 block bytes, the fields run from 4 to
                // 84, the block starts at 84 and occupies 12, and next is 96.
                fits = blockStart <= size && occupied <= size - blockStart;
                block = bytes + blockStart;
                blockSize = declared;
                next = blockStart + occupied;
            }
        }
        // A record that doesn't fit ends the run, as the start of the next can't be relied on;
        // commands before it have already taken effect.
        if (!fits)
        {
            LogOnce(kLogOnceError,
                    "RenderingCommandBuffer: command %d at offset %zu runs past the end of %s (%zu bytes)",
                    int(type), offset, buffer.GetName().c_str(), size);
            break;
        }
        run.Run(type, FieldReader(bytes + fields, FieldSize(type)), block, blockSize);
        previous = type;
        offset = AlignUp(next, 4);
    }

    if (run.shadowMap != nullptr)
    {
        // The filter returns to its saved value, while the sampling mode is set to 0 and not to a
        // remembered one.
        run.shadowMap->SetShadowSamplingMode(0);
        run.shadowMap->SetFilterMode(run.shadowMapFilter);
    }
    if (run.targetsChanged)
        RenderTexture::SetActiveSurfaces(targets.count, targets.colors, targets.depth, targets.textures, 0,
                                         targets.face, RenderTargetFlags::kNone);
    context.stencilAllowed = savedFlag;
}

CameraEventCommandBuffers::CameraEventCommandBuffers(int eventCount)
    : m_EventCount(eventCount > 0 ? eventCount : 0)
{
    // The lists are built by hand in raw storage, so the destructor has to end and free them by
    // hand too. A zero count still allocates room for one list, which is not constructed.
    m_Lists = static_cast<dynamic_array<RenderingCommandBuffer*>*>(
        TAVRO_MALLOC(kMemDynamicArray, sizeof(dynamic_array<RenderingCommandBuffer*>) *
                                           size_t(m_EventCount > 0 ? m_EventCount : 1)));
    for (int i = 0; i < m_EventCount; ++i)
        new (&m_Lists[i]) dynamic_array<RenderingCommandBuffer*>(kMemDynamicArray);
}

CameraEventCommandBuffers::~CameraEventCommandBuffers()
{
    RemoveAll();
    for (int i = 0; i < m_EventCount; ++i)
        m_Lists[i].~dynamic_array();
    LabelledFreeNoExcept(kMemDynamicArray, m_Lists);
}

bool CameraEventCommandBuffers::Add(int event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= m_EventCount || buffer == nullptr)
        return false;
    // The list owns a reference of its own, dropped in RemoveAll. One buffer may be added twice
    // and then runs twice.
    buffer->AddRef();
    m_Lists[event].push_back(buffer);
    return true;
}

int CameraEventCommandBuffers::GetCount(int event) const
{
    return event >= 0 && event < m_EventCount ? int(m_Lists[event].size()) : 0;
}

RenderingCommandBuffer* CameraEventCommandBuffers::Get(int event, int index) const
{
    // GetCount gives 0 for a bad event, so this covers the event as well. The pointer comes back
    // without an added reference.
    if (index < 0 || index >= GetCount(event))
        return nullptr;
    return m_Lists[event][size_t(index)];
}

void CameraEventCommandBuffers::Execute(int event, PassApplyContext& context,
                                        const CommandBufferCamera* camera)
{
    if (event < 0 || event >= m_EventCount)
        return;
    // A buffer could drop the last list's reference while it runs: each one
    // is held for its own execution.
    for (size_t i = 0; i < m_Lists[event].size(); ++i)
    {
        // The list is indexed and its size read anew each time round, so a list changed by a
        // running buffer doesn't leave a stale iterator.
        RenderingCommandBuffer* buffer = m_Lists[event][i];
        buffer->AddRef();
        RenderingCommandBuffer::Execute(*buffer, context, camera);
        RenderingCommandBuffer::Release(buffer);
    }
}

void CameraEventCommandBuffers::RemoveAll()
{
    for (int i = 0; i < m_EventCount; ++i)
    {
        // The list is moved out and replaced by an empty one before its references are dropped, so
        // code that runs during a Release sees the event already empty.
        dynamic_array<RenderingCommandBuffer*> list(std::move(m_Lists[i]));
        m_Lists[i] = dynamic_array<RenderingCommandBuffer*>(kMemDynamicArray);
        for (RenderingCommandBuffer* buffer : list)
            RenderingCommandBuffer::Release(buffer);
    }
}

void CameraEventCommandBuffers::ReleaseTemporaries()
{
    // The buffers stay in their lists and can run again; what they acquired goes back to the pool.
    for (int i = 0; i < m_EventCount; ++i)
        for (RenderingCommandBuffer* buffer : m_Lists[i])
            RenderingCommandBuffer::ReleaseTemporaries(*buffer);
}
