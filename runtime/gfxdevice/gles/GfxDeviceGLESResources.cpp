/*
 * Creates, fills and deletes the GL objects behind buffers, textures and render surfaces. A buffer
 * is replaced whole by UpdateBuffer or written between BeginBufferWrite and EndBufferWrite,
 * through a mapping where GL has one and a staging array otherwise. A TextureID leads through a
 * map to a heap record with the GL name, and BindTextureUnit caches what the units hold to skip
 * repeated binds. Render surfaces get a texture or renderbuffers from CreateSurfaceObjects.
 * Deleting an object first removes it from the caches, lists and queues that refer to it, because
 * GL may hand out its name again.
 */
#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/SparseTexturesGLES.h"
#include "runtime/gfxdevice/gles/TextureUploadsGLES.h"
#include "runtime/graphics/image/Image.h"

// Buffers, textures and render surfaces of the OpenGL ES device.

namespace
{
// GL access bits of the two mapped write modes.
constexpr uint32_t kDynamicMapAccess = 0x3A; // write, invalidate buffer, flush explicit, unsynchronized
// Lacks the invalidate bit of the dynamic mode, so data written earlier at other offsets survives
// an append. Being unsynchronized, the mapping doesn't wait for the GPU, and a writer must keep
// off ranges that pending draws still read.
constexpr uint32_t kStreamMapAccess = 0x32;  // write, flush explicit, unsynchronized

// The cast is unchecked, so callers test GetKind first: kKindIndex means an index buffer, and
// other kinds are treated as vertex buffers.
template <class Buffer> Buffer* AsDrawBuffer(GfxBuffer* buffer)
{
    return static_cast<Buffer*>(buffer);
}

// The draw buffer operations are the same for both kinds.
template <class Buffer>
void UpdateDrawBuffer(Buffer& buffer, int usageMode, int tag, size_t size, const void* data)
{
    // Compared before SetStorage receives the new mode, while the buffer still reports the old
    // one.
    if (usageMode != buffer.GetUsageMode())
        buffer.SetUsageKindForMode(usageMode);
    buffer.SetStorage(usageMode, tag, int32_t(size));
    // The data buffer has to exist before the next line uses it. The upload then starts at 0 and
    // replaces the whole contents.
    buffer.EnsureDataBuffer(int(size));
    buffer.GetDataBuffer()->Upload(0, size, data);
}

template <class Buffer> void* BeginDrawBufferWrite(Buffer& buffer, size_t offset, size_t size)
{
    // Size 0 asks for the rest of the buffer: 1000 bytes at offset 400 give 600. An offset at or
    // past the end gives 0 instead of wrapping around to a huge unsigned value.
    if (size == 0)
        size = size_t(buffer.GetSize()) > offset ? size_t(buffer.GetSize()) - offset : 0;
    // Kept for EndDrawBufferWrite, which is told the byte count but not the offset.
    buffer.writeOffset = offset;
    if (GetGraphicsCapabilities().gles.hasMapBufferRange)
    {
        // Tells EndDrawBufferWrite which way the write began: true to flush and unmap, false to
        // upload from staging.
        buffer.mapped = true;
        switch (buffer.GetUsageMode())
        {
        case 1:
            // The buffer must reach the end of the range before it is mapped: offset 256 with size
            // 128 asks for 384 bytes.
            buffer.EnsureDataBuffer(int(offset + size));
            return buffer.GetDataBuffer()->Map(offset, size, kDynamicMapAccess);
        case 2:
            // A write at the start asks for the full buffer, a later append just for its own end.
            // With a 4096-byte buffer, 256 bytes at 0 ask for 4096, and the next 256 at offset 256
            // ask for 512.
            if (offset == 0)
                buffer.EnsureDataBuffer(buffer.GetSize());
            else
                buffer.EnsureDataBuffer(int(offset + size));
            return buffer.GetDataBuffer()->Map(offset, size, kStreamMapAccess);
        default:
            // Other modes are not mapped here: the flag is taken back and the caller gets null.
            buffer.mapped = false;
            return nullptr;
        }
    }
    dynamic_array<uint8_t>& staging = buffer.Staging();
    // Reserving the full size at once avoids moving the array as consecutive writes extend it.
    if (staging.capacity() < uint64_t(buffer.GetSize()))
        staging.reserve(uint64_t(buffer.GetSize()));
    // Covers a write that runs past the declared size: a 1000-byte buffer written at 900 for 200
    // bytes gets 1100. New bytes are uninitialized, so the caller must fill as many as it later
    // reports.
    staging.resize_uninitialized(uint64_t(std::max<size_t>(size_t(buffer.GetSize()), offset + size)));
    return staging.data() + offset;
}

// bytesWritten counts from the offset given at the start of the write and may be less than the
// size requested there.
template <class Buffer> void EndDrawBufferWrite(Buffer& buffer, size_t bytesWritten)
{
    if (buffer.mapped)
    {
        DataBufferGLES* data = buffer.GetDataBuffer();
        if (data != nullptr)
        {
            // Both mapping modes use explicit flushing, so bytes not flushed may never reach the
            // buffer. GL counts a flush from the start of the mapped range, hence 0 and not
            // writeOffset.
            data->FlushMapped(0, bytesWritten);
            data->Unmap();
        }
        buffer.mapped = false;
        return;
    }
    // Storage is settled here rather than at the start, because the number of bytes really written
    // is known by now.
    buffer.EnsureDataBuffer(int(buffer.writeOffset + bytesWritten));
    buffer.GetDataBuffer()->Upload(buffer.writeOffset, bytesWritten,
                                   buffer.Staging().data() + buffer.writeOffset);
    // Mode 0 gives its staging memory back after the write; the other modes keep it for the next
    // one.
    if (buffer.GetUsageMode() == 0)
        buffer.Staging().clear_dealloc();
}
} // namespace

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* buffer = TavroNew<IndexBufferGLES>(kMemGfxDevice);
    // Paired with UnlinkBuffer in DeleteBuffer. A data buffer is requested later, by the first
    // update or write.
    LinkBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = TavroNew<VertexBufferGLES>(kMemGfxDevice);
    LinkBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int usageMode, int tag, size_t size, const void* data)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        UpdateDrawBuffer(*AsDrawBuffer<IndexBufferGLES>(buffer), usageMode, tag, size, data);
    else
        UpdateDrawBuffer(*AsDrawBuffer<VertexBufferGLES>(buffer), usageMode, tag, size, data);
}

// A null result means there is nowhere to write, either because the buffer is null or because its
// mode can't be mapped. Otherwise the pointer serves until the matching EndBufferWrite.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        return BeginDrawBufferWrite(*AsDrawBuffer<IndexBufferGLES>(buffer), offset, size);
    return BeginDrawBufferWrite(*AsDrawBuffer<VertexBufferGLES>(buffer), offset, size);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        EndDrawBufferWrite(*AsDrawBuffer<IndexBufferGLES>(buffer), bytesWritten);
    else
        EndDrawBufferWrite(*AsDrawBuffer<VertexBufferGLES>(buffer), bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinked while the object still exists, so the device's list doesn't keep a pointer to freed
    // memory.
    UnlinkBuffer(buffer);
    // Deleted through the concrete type, matching the type and memory label it was created with.
    if (buffer->GetKind() == GfxBuffer::kKindIndex)
        TavroDelete(AsDrawBuffer<IndexBufferGLES>(buffer), kMemGfxDevice);
    else
        TavroDelete(AsDrawBuffer<VertexBufferGLES>(buffer), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    DataBufferGLES* data = buffer->GetKind() == GfxBuffer::kKindIndex
                               ? AsDrawBuffer<IndexBufferGLES>(buffer)->GetDataBuffer()
                               : AsDrawBuffer<VertexBufferGLES>(buffer)->GetDataBuffer();
    // A label needs a GL name. A buffer that has none yet stays unlabelled, and the name is not
    // stored for later.
    if (data != nullptr && data->GetName() != 0)
        m_Layer.SetObjectLabel(kLabelBuffer, data->GetName(), int(std::strlen(name)), name);
}

// The map holds record pointers as integers; null means the texture is not known to this device.
TextureRecordGLES* GfxDeviceGLES::FindTextureRecord(TextureID texture) const
{
    return reinterpret_cast<TextureRecordGLES*>(TextureIDMapFind(texture));
}

// Pass createName as false when the GL name comes from elsewhere, as RegisterNativeTexture does;
// otherwise a fresh name would be generated just to be overwritten.
TextureRecordGLES* GfxDeviceGLES::FindOrCreateTextureRecord(TextureID texture, int dimension, bool createName)
{
    TextureRecordGLES* record = FindTextureRecord(texture);
    if (record == nullptr)
    {
        // The map is made on demand and has to exist before the insertion below.
        if (!TextureIDMapExists())
            CreateTextureIDMap();
        record = TavroNew<TextureRecordGLES>(kMemGfxDevice);
        TextureIDMapInsert(texture, reinterpret_cast<intptr_t>(record));
    }
    // The dimension is stored along with a new name. A record that already has a name keeps its
    // dimension, whatever the caller passes.
    if (createName && record->name == 0)
    {
        record->name = m_Layer.GenTexture();
        record->dimension = uint32_t(dimension);
    }
    return record;
}

// Sampler kinds 0 to 3 choose one of the shared sampler objects. Other values, such as the 4 used
// by callers here, bind sampler 0, which leaves the texture's own parameters in force.
void GfxDeviceGLES::BindTextureUnit(int unit, uint32_t name, int dimension, int samplerKind)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    // Done even if the bind below proves redundant: GL applies texture parameters to the active
    // unit, and callers go on to set them right after this call.
    if (unit != m_ActiveUnit)
    {
        m_Layer.ActiveTexture(unit);
        m_ActiveUnit = unit;
    }
    TextureUnit& cached = m_Units[unit];
    if (GetGraphicsCapabilities().hasComputeShaders && cached.samplerKind != samplerKind)
    {
        uint32_t sampler = 0;
        if (samplerKind >= 0 && samplerKind <= 3)
        {
            // Samplers are made at first use and then shared between units. Odd kinds pass 1 as
            // the first argument, kinds 0 and 1 pass 1 as the second; kind 3 therefore gives 1 and
            // 0.
            if (m_Samplers[samplerKind] == 0)
                m_Samplers[samplerKind] = m_Layer.CreateSampler(samplerKind == 1 || samplerKind == 3 ? 1 : 0,
                                                                samplerKind <= 1 ? 1 : 0, 0);
            sampler = m_Samplers[samplerKind];
        }
        m_Layer.BindSampler(unit, sampler);
        cached.samplerKind = samplerKind;
    }
    // A unit at or above m_UnitsUsed is bound whatever its cache says. With 3 units used, unit 5
    // raises the count to 6; the next bind of the same name there returns early.
    if (unit >= m_UnitsUsed)
        m_UnitsUsed = unit + 1;
    else if (cached.name == name)
        return;
    m_Layer.BindTexture(name, dimension);
    cached.name = name;
    cached.dimension = uint32_t(dimension);
}

// The stage is ignored because GL texture units are shared by the stages of a program.
void GfxDeviceGLES::SetTextures(ShaderStage, int count, const TextureBinding* textures)
{
    for (int i = 0; i < count; ++i)
    {
        // An unknown texture binds name 0 on its unit, so the shader doesn't go on sampling
        // whatever was bound there before.
        const TextureRecordGLES* record = FindTextureRecord(textures[i].texture);
        if (record != nullptr)
        {
            // Queued with the generation of the last write to this texture; BeforeDrawCall issues
            // it if the device has compute shaders.
            m_Barriers.AddPending(kBarrierTextureFetch, record->writeGeneration);
            BindTextureUnit(textures[i].textureIndex, record->name, int(record->dimension), 4);
        }
        else
            BindTextureUnit(textures[i].textureIndex, 0, kTexDim2D, 4);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                     TextureWrapMode wrap, int anisoLevel, float mipBias, bool hasMipMaps,
                                     ColorSpace)
{
    if (dimension < kTexDim2D || dimension > kTexDimCube)
        return;
    // Creates the record and GL name if needed, so parameters may be set before the first upload.
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture, dimension, true);
    // The sampler state is set on the bound texture, so it is bound to unit 0 first.
    BindTextureUnit(0, record->name, int(record->dimension), 4);
    int samplingFilter = int(filter);
    // Filter 2 needs mip levels; without them it drops to 1, since a GL texture sampled through
    // missing levels is incomplete.
    if (samplingFilter == 2 && !hasMipMaps)
        samplingFilter = 1;
    m_Layer.SetTextureSamplerState(dimension, samplingFilter, int(wrap), anisoLevel, hasMipMaps, -1, mipBias,
                                   -1);
}

// The GL texture stays the caller's: its name is stored here, and UnregisterNativeTexture frees
// the record without deleting the texture.
void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                                          TextureDimension dimension)
{
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture, dimension, false);
    record->name = uint32_t(nativeTexture);
    record->dimension = uint32_t(dimension);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    TextureRecordGLES* record = FindTextureRecord(texture);
    if (record == nullptr)
        return;
    // Erased before the record is freed, so a lookup can't return a dangling pointer.
    TextureIDMapErase(texture);
    TavroDelete(record, kMemGfxDevice);
}

// Shared first step of the image and sub-image uploads. It makes the record and GL name when the
// texture is new.
TextureRecordGLES* GfxDeviceGLES::PrepareTextureUpload(TextureID texture, int dimension)
{
    TextureRecordGLES* record = FindOrCreateTextureRecord(texture, dimension, true);
    // A texture that compute wrote must see those writes land first.
    m_Barriers.IssueNow(m_Layer, kBarrierTextureUpdate, record->writeGeneration);
    return record;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                    int size, int width, int height, TextureFormat format, int mipCount,
                                    uint32_t, int, ColorSpace colorSpace)
{
    // Null data returns before any record or GL name is made.
    if (data == nullptr)
        return;
    TextureRecordGLES* record = PrepareTextureUpload(texture, dimension);
    UploadTextureImagesGLES(*this, record->name, dimension, format, data, size, 0, width, height, 1, mipCount,
                            colorSpace);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int size, int mipLevel,
                                           int x, int y, int width, int height, TextureFormat format,
                                           ColorSpace colorSpace)
{
    if (data == nullptr)
        return;
    // Sub-image uploads work on 2D textures, so a record made here is 2D.
    TextureRecordGLES* record = PrepareTextureUpload(texture, kTexDim2D);
    UploadTextureSubImageGLES(*this, record->name, format, data, size, mipLevel, x, y, width, height,
                              colorSpace);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, int size, int faceDataSize,
                                      int faceSize, TextureFormat format, int mipCount, uint32_t,
                                      ColorSpace colorSpace)
{
    if (data == nullptr)
        return;
    TextureRecordGLES* record = PrepareTextureUpload(texture, kTexDimCube);
    // faceDataSize is the byte size of one face's data, and faceSize goes in twice because cube
    // faces are square. The other uploads pass 0 for the face data.
    UploadTextureImagesGLES(*this, record->name, kTexDimCube, format, data, size, faceDataSize, faceSize,
                            faceSize, 1, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, int size, int width, int height,
                                    int depth, TextureFormat format, int mipCount, uint32_t)
{
    if (data == nullptr)
        return;
    TextureRecordGLES* record = PrepareTextureUpload(texture, kTexDim3D);
    // There is no colour space argument for volumes, so gamma is passed in its place.
    UploadTextureImagesGLES(*this, record->name, kTexDim3D, format, data, size, 0, width, height, depth,
                            mipCount, ColorSpace::kGamma);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureRecordGLES* record = FindTextureRecord(texture);
    if (record == nullptr)
        return;
    ForgetSparseTextureGLES(texture);
    int units = std::min(GetGraphicsCapabilities().maxTextureCoords, kMaxTextureUnitsGLES);
    // GL may give a deleted name to the next texture. A unit still caching it would then skip the
    // bind, so matching units are set to a name no texture has.
    for (int unit = 0; unit < units; ++unit)
    {
        if (m_Units[unit].name == record->name)
            m_Units[unit] = TextureUnit{kUnknownGLName, 4, 0};
    }
    TextureIDMapErase(texture);
    // The record is read for its name here, so it is freed last.
    m_Layer.DeleteTexture(record->name);
    TavroDelete(record, kMemGfxDevice);
}

SparseTextureInfo GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height,
                                                     TextureFormat format, int mipCount,
                                                     ColorSpace colorSpace)
{
    SparseTextureInfo info;
    uint32_t glFormat = m_Layer.Tables().FormatForTextureFormat(format, colorSpace == ColorSpace::kLinear);
    // Without sparse support or a GL format the default info is returned and no texture is made.
    if (!GetGraphicsCapabilities().hasSparseTextures || glFormat == 0)
        return info;
    uint64_t tile = CreateSparseTextureGLES(*this, texture, width, height, glFormat, mipCount);
    // The tile size comes packed, width in the low 32 bits and height in the high 32:
    // 0x0000008000000100 means 256 wide and 128 high.
    info.tileWidth = int32_t(uint32_t(tile));
    info.tileHeight = int32_t(uint32_t(tile >> 32));
    return info;
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel,
                                            const uint8_t* data, int, int)
{
    UploadSparseTextureTileGLES(*this, texture, tileX, tileY, mipLevel, data);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureRecordGLES* record = FindTextureRecord(texture);
    if (record != nullptr && name != nullptr)
        m_Layer.SetObjectLabel(kLabelTexture, record->name, int(std::strlen(name)), name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurface* surface, const char* name)
{
    // A surface flagged as failed has no storage of its own to label.
    if (surface == nullptr || name == nullptr || !GetGraphicsCapabilities().gles.hasDebugLabel ||
        (surface->flags & kSurfaceCreateFailed) != 0)
        return;
    // A surface with a texture ID is labelled through its texture record, one without through its
    // renderbuffer.
    if (surface->textureID != 0)
        SetTextureName(surface->textureID, name);
    else
        m_Layer.SetObjectLabel(kLabelRenderbuffer, static_cast<RenderSurfaceGLES*>(surface)->renderbuffer,
                               int(std::strlen(name)), name);
}

// Returns the GL name as an integer, not an address, and 0 for an unknown texture.
intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureRecordGLES* record = FindTextureRecord(texture);
    return record != nullptr ? intptr_t(record->name) : 0;
}

// Ends in one of three ways: nothing allocated for a surface flagged as failed, renderbuffers when
// there is no usable texture, or texture storage. The format and clamped sample count are stored
// in all three.
bool GfxDeviceGLES::CreateSurfaceObjects(RenderSurfaceGLES& surface, uint32_t format, bool depth)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    surface.format = format;
    // Kept between 1 and the device's limit: 0 becomes 1, and 8 becomes 4 where the limit is 4. A
    // reported limit of 0 counts as 1.
    surface.samples = std::min(std::max(surface.samples, 1), std::max(caps.gles.maxAntiAliasingSamples, 1));
    if (surface.textureID != 0 && surface.renderbuffer == 0)
        FindOrCreateTextureRecord(surface.textureID, surface.dim, true);
    if ((surface.flags & kSurfaceCreateFailed) != 0)
        return true;
    TextureRecordGLES* record = surface.textureID != 0 ? FindTextureRecord(surface.textureID) : nullptr;
    // The glTexParameteri calls below act on the texture bound to the active unit, so this bind
    // must come first.
    if (record != nullptr)
        BindTextureUnit(0, record->name, surface.dim, 4);
    if (record == nullptr || record->name == 0)
    {
        // Renderbuffers that already exist are kept, so a second call doesn't create and lose one.
        if (surface.renderbuffer == 0)
            surface.renderbuffer =
                m_Layer.CreateRenderbuffer(surface.samples, format, surface.width, surface.height);
        // Where depth and stencil can't share one renderbuffer, a depth-stencil format gets a
        // second one for stencil, with the same size and sample count.
        if (surface.stencilRenderbuffer == 0 && caps.hasNativeDepthTextureCube &&
            !caps.gles.hasPackedDepthStencil && IsDepthStencilFormatGLES(format))
            surface.stencilRenderbuffer =
                m_Layer.CreateRenderbuffer(surface.samples, 31, surface.width, surface.height);
        return true;
    }
    // A depth of 0 or less counts as one slice, and without the mip flag a single level is
    // allocated.
    int depthSlices = surface.depth > 0 ? surface.depth : 1;
    int mips = (surface.flags & kSurfaceMipMaps) != 0
                   ? CalculateMipMapCount(surface.width, surface.height, depthSlices)
                   : 1;
    m_Layer.AllocateTexture(record->name, surface.dim, format, mips, surface.width, surface.height,
                            depthSlices);
    if (surface.dim == kTexDim2D)
        m_Layer.SetTextureSamplerState(kTexDim2D, 1, 1, 0, false, -1, 0.0f,
                                       (surface.flags & kSurfaceSRGB) != 0 ? 0 : 1);
    // Makes shadow samplers return a comparison instead of a depth. With GL_LEQUAL a reference of
    // 0.4 against a stored 0.5 gives 1, and 0.6 gives 0. Multisampled surfaces need multisample
    // texture support for this.
    if (depth && (surface.flags & kSurfaceShadowMap) != 0 &&
        (surface.samples < 2 || caps.gles.hasMultisampleTextures))
    {
        GLenum target = m_Layer.Tables().GetTextureTarget(surface.dim);
        m_Layer.GL().glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Layer.GL().glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

// Returns false just for a format without a GL counterpart; a surface deliberately left without
// storage counts as success.
bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format)
{
    RenderSurfaceGLES& record = *static_cast<RenderSurfaceGLES*>(surface);
    // Depth and shadow-map textures ask for a colour surface without storage:
    // their texture is the depth surface.
    if ((record.flags & kSurfaceCreateFailed) != 0)
    {
        record.format = 0;
        return true;
    }
    bool sRGB = (record.flags & kSurfaceSRGB) != 0;
    uint32_t glFormat = m_Layer.Tables().FormatForRenderTextureFormat(format, sRGB);
    // A format from data that names no GL format gives a failed surface.
    if (glFormat == kFormatInvalidGLES || glFormat == 0)
    {
        ErrorFormat("RenderTexture: format %d has no OpenGL ES format", int(format));
        record.flags |= kSurfaceCreateFailed;
        record.format = 0;
        return false;
    }
    return CreateSurfaceObjects(record, glFormat, false);
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format)
{
    RenderSurfaceGLES& record = *static_cast<RenderSurfaceGLES*>(surface);
    uint32_t glFormat = m_Layer.Tables().FormatForDepthFormat(format);
    if (glFormat == 0)
    {
        // No depth storage asked for: nothing to create or attach.
        record.format = 0;
        // The flag also keeps SetRenderSurfaceName away from the surface, while the true result
        // tells the caller that nothing went wrong.
        record.flags |= kSurfaceCreateFailed;
        return true;
    }
    return CreateSurfaceObjects(record, glFormat, true);
}

// References go first and GL objects last. The surface object itself is not freed here.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurface* surface)
{
    RenderSurfaceGLES* record = static_cast<RenderSurfaceGLES*>(surface);
    // GL framebuffer objects are not shared between contexts, so each context's set has to drop
    // the surface. The current one is handled below by DestroySurface.
    for (auto& entry : m_Contexts.records)
    {
        if (entry.second != m_Contexts.current)
            entry.second->framebuffers.ForgetSurfaceInOtherContext(record);
    }
    // The index stays put after an erase because the next entry slides into its place: removing
    // entry 1 of three puts the old entry 2 at 1.
    for (uint64_t i = 0; i < m_MipQueue.size();)
    {
        if (m_MipQueue[i] == record)
            m_MipQueue.erase(m_MipQueue.begin() + i, m_MipQueue.begin() + i + 1);
        else
            ++i;
    }
    // Done while the texture and renderbuffer names still exist, before GL can reuse them.
    Framebuffers().DestroySurface(record);
    if (record->textureID != 0)
        DeleteTexture(record->textureID);
    m_Layer.DeleteRenderbuffer(record->renderbuffer);
    m_Layer.DeleteRenderbuffer(record->stencilRenderbuffer);
    // Zeroed so that the surface no longer names deleted objects, and CreateSurfaceObjects would
    // make new ones.
    record->renderbuffer = 0;
    record->stencilRenderbuffer = 0;
}

// A surface drawn to several times is queued once. The queue holds plain pointers, which is why
// DestroyRenderSurfacePlatform removes the surface from it.
void GfxDeviceGLES::QueueMipGeneration(RenderSurfaceGLES* surface)
{
    for (RenderSurfaceGLES* queued : m_MipQueue)
    {
        if (queued == surface)
            return;
    }
    m_MipQueue.push_back(surface);
}

void GfxDeviceGLES::GenerateQueuedMips()
{
    for (RenderSurfaceGLES* surface : m_MipQueue)
    {
        const TextureRecordGLES* record = FindTextureRecord(surface->textureID);
        // Surfaces backed by renderbuffers have no texture record and are passed over.
        if (record != nullptr && record->name != 0)
            m_Layer.GenerateMipmap(record->name, surface->dim);
    }
    // Emptied after the loop so that the next call handles just the surfaces queued since.
    m_MipQueue.clear();
}
