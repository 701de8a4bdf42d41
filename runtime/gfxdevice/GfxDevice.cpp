/*
 * Provides the shared base behaviour of a graphics device; many operations here are empty or
 * return a neutral value for a concrete device to replace. Matrix setters keep the device's own
 * copies and the builtin shader parameters together, while the world-view product is computed on
 * demand. The immediate-mode state is made with the device, the dynamic vertex buffer and
 * default-channel buffers on first use, and all of them have to go while the derived device's
 * buffer operations still work. The free functions at the end check capabilities before they draw
 * and count.
 */
#include "runtime/gfxdevice/GfxDevice.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/gfxdevice/AsyncResourceUploader.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/GpuProgram.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/ImmediateMode.h"

namespace
{
// The arguments column of an operation's row names its parameters, in order,
// so that the client's forwarding made from the row passes each value where
// the operation takes it: both columns as the preprocessor writes them, the
// parameters "(type name, type name[size], ...) [const]".
constexpr bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name a piece of a list gives: a parameter's last name (before any array
// size), or an argument trimmed.
constexpr std::string_view LastName(std::string_view piece)
{
    // Works backwards from the end. For "const float values[4]" the closing bracket moves the end
    // to the '[', and the scan back over name characters stops at the space, giving "values". An
    // argument such as " values" gives the same name.
    size_t end = piece.size();
    while (end > 0 && piece[end - 1] == ' ')
        --end;
    if (end > 0 && piece[end - 1] == ']')
        end = piece.rfind('[', end);
    while (end > 0 && piece[end - 1] == ' ')
        --end;
    size_t begin = end;
    while (begin > 0 && IsNameCharacter(piece[begin - 1]))
        --begin;
    return piece.substr(begin, end - begin);
}

// Whether the two parenthesised lists give the same names, piece by piece
// (one a top-level comma).
constexpr bool SameNames(std::string_view parameters, std::string_view arguments)
{
    // Takes the text between the first '(' and the parenthesis that closes it, so a trailing const
    // after a parameter list drops out of the comparison.
    const auto list = [](std::string_view text)
    {
        const size_t open = text.find('(');
        size_t close = open;
        for (int depth = 0; close < text.size(); ++close)
        {
            depth += text[close] == '(' ? 1 : text[close] == ')' ? -1 : 0;
            if (depth == 0)
                break;
        }
        return text.substr(open + 1, close - open - 1);
    };
    std::string_view left = list(parameters);
    std::string_view right = list(arguments);
    while (!left.empty() || !right.empty())
    {
        // Cuts the first piece off the list and returns its name. Commas inside (), [] or <> do
        // not split, so "Map<int, int> m, int n" yields "m" and then "n".
        const auto next = [](std::string_view& text)
        {
            size_t at = 0;
            for (int depth = 0; at < text.size(); ++at)
            {
                const char c = text[at];
                depth += c == '(' || c == '[' || c == '<' ? 1 : c == ')' || c == ']' || c == '>' ? -1 : 0;
                if (c == ',' && depth == 0)
                    break;
            }
            const std::string_view piece = text.substr(0, at);
            text = at < text.size() ? text.substr(at + 1) : std::string_view();
            return LastName(piece);
        };
        // One list running out before the other means different counts, which fails before next is
        // called. "(int a, float b)" matches "(a, b)" but neither "(b, a)" nor "(a)".
        if (left.empty() != right.empty() || next(left) != next(right))
            return false;
    }
    return true;
}

// Expands each row of the operations list to a compile-time check only, so swapped, missing or
// renamed arguments stop the build instead of sending values to the wrong parameters.
#define GFX_OPERATION(result, name, parameters, arguments, base, threaded)                                   \
    static_assert(SameNames(#parameters, #arguments),                                                        \
                  "the arguments of " #name " are its parameters, in order");
#include "runtime/gfxdevice/GfxDeviceOperations.inc"
#undef GFX_OPERATION

// Eight bytes per entry of the two default-channel buffers.
const uint8_t kDefaultChannelPatterns[2][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}, // colour and the others
    {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00}, // normal and tangent
};
} // namespace

GfxDevice::GfxDevice()
    : m_GeometryJobHandles(kMemGfxDevice), m_ParamValueBuffer(kMemGfxDevice),
      m_WorldMatrix(Matrix4x4f::identity), m_ViewMatrix(Matrix4x4f::identity),
      m_ProjectionMatrix(Matrix4x4f::identity), m_WorldViewMatrix(Matrix4x4f::identity)
{
    // Only the base part of the device exists at this point. A virtual call made through this
    // reference during construction would not reach a derived device's override.
    m_Immediate = TavroNew<ImmediateModeState>(kMemGfxDevice, *this);
}

GfxDevice::~GfxDevice()
{
    // Vertex formats cache declarations this device made.
    ForgetVertexFormatDeclarations();
    // The devices release the dynamic vertex buffer and their device-owned
    // buffers in their own destructors, while their buffer operations still work.
    ReleaseDynamicVBO();
    // Buffers still linked may outlive the device. Clearing nulls their list pointer, so the
    // Unlink in their destructors returns at once instead of touching a destroyed list.
    m_BufferLists[0].Clear();
    m_BufferLists[1].Clear();
    TavroDelete(m_Immediate, kMemGfxDevice);
    m_Immediate = nullptr;
    // DestroyRenderSurface refuses back-buffer records, so the two that SetBackBufferSurfaces
    // allocated are freed here.
    if (m_BackBufferColor != nullptr)
        TAVRO_FREE(kMemGfxDevice, m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        TAVRO_FREE(kMemGfxDevice, m_BackBufferDepth);
}

void GfxDevice::InvalidateState()
{
    // Front-face flip and cull override do not survive an invalidation, and so not a plugin event
    // either, which invalidates before and after its callback. A cull mode of -1 means no
    // override. The immediate-mode state is null once ReleaseDeviceResources has run, hence the
    // check.
    m_UserFrontFaceFlip = false;
    m_CullModeOverride = -1;
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrentVertex();
}

void GfxDevice::BeginPluginEvent()
{
    InvalidateState();
}

void GfxDevice::EndPluginEvent()
{
    InvalidateState();
}

int GfxDevice::GetApiLevel() const
{
    return 0;
}

void GfxDevice::SetDeviceIntegerSetting(int value)
{
    m_IntegerSetting = value;
}

void GfxDevice::SetInvertProjection(bool invert)
{
    // The code below toggles signs rather than setting them, so a repeated call with the same
    // value has to stop here or it would undo the inversion.
    if (invert == m_InvertProjection)
        return;
    m_InvertProjection = invert;
    m_BuiltinParams.vectors[kShaderVecProjectionParams].x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParams.matrices[kShaderMatProj];
    // Matrices are stored column by column, so elements 5 and 13 are row 1 of columns 1 and 3.
    // SetProjectionMatrix negates the same two, and both places must stay in step.
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::BlendBarrier() {}

void GfxDevice::SetUserStencilBits(int bits)
{
    m_UserStencilBits = bits;
}

void GfxDevice::SetUserFrontFaceFlip(bool flip)
{
    m_UserFrontFaceFlip = flip;
}

void GfxDevice::SetCullModeOverride(int cullMode)
{
    m_CullModeOverride = cullMode;
}

RasterStateDesc GfxDevice::MergeRasterState(const RasterStateDesc& desc) const
{
    RasterStateDesc merged = desc;
    // One non-zero value is enough for the device's pair to replace both fields: a bias of 0 with
    // a slope of 1.5 also overwrites the description's own depthBias with 0. The conversion to
    // int32_t cuts the fraction, so 1.9 becomes 1.
    if (m_DepthBias != 0.0f || m_SlopeDepthBias != 0.0f)
    {
        merged.depthBias = int32_t(m_DepthBias);
        merged.slopeScaledDepthBias = m_SlopeDepthBias;
    }
    if (m_CullModeOverride != -1)
        merged.cullMode = m_CullModeOverride;
    return merged;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // Only the bit of value 4 decides the winding: a type of 5 turns it on, a type of 3 turns it
    // off.
    SetNegativeScaleWinding((transformType & 4) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_WorldViewDirty = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_BuiltinParams.matrices[kShaderMatView] = matrix;
    // Setting the view resets the world matrix to identity, so a caller has to set the view first
    // and the world matrix after it. In the other order the world matrix is lost.
    m_WorldMatrix = Matrix4x4f::identity;
    m_BuiltinParams.matrices[kShaderMatViewProj] = m_BuiltinParams.matrices[kShaderMatProj] * m_ViewMatrix;
    m_WorldViewDirty = true;
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    // Two versions are kept: GetProjectionMatrix returns the matrix exactly as given, while the
    // shader parameters and GetDeviceProjectionMatrix hold the one adapted to the device's clip
    // space.
    Matrix4x4f deviceProjection = matrix;
    CalculateDeviceProjection(deviceProjection, GetGraphicsCapabilities().usesOpenGLClipSpace, false);
    // An inverted projection stays inverted, so that switching the inversion
    // off again restores the projection exactly.
    if (m_InvertProjection)
    {
        deviceProjection[5] = -deviceProjection[5];
        deviceProjection[13] = -deviceProjection[13];
    }
    m_BuiltinParams.matrices[kShaderMatProj] = deviceProjection;
    m_BuiltinParams.matrices[kShaderMatViewProj] = deviceProjection * m_ViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    // The setters for world and view only mark the product dirty, so any number of changes between
    // two reads costs one multiplication. Code that changes either matrix must set the flag, or a
    // stale product is returned.
    if (m_WorldViewDirty)
    {
        m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_ViewMatrix;
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParams.matrices[kShaderMatProj];
}

void GfxDevice::CalculateDeviceProjection(Matrix4x4f& matrix, bool apiUsesGLConvention, bool invertY) const
{
    // A device with the OpenGL convention takes the matrix as it is. This return comes before the
    // y flip, so invertY has no effect there.
    if (apiUsesGLConvention)
        return;
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            matrix[column * 4 + 1] = -matrix[column * 4 + 1];
    }
    // Clip z from [-w, w] to [0, w].
    for (int column = 0; column < 4; ++column)
    {
        // Row 2 becomes half the sum of rows 2 and 3, which turns the z of a transformed point
        // into (z + w) / 2. With w = 4, a z of -4 becomes 0 and a z of 4 stays 4.
        float* c = &matrix[column * 4];
        c[2] = (c[2] + c[3]) * 0.5f;
    }
}

void GfxDevice::SetLODFade(float fade)
{
    // Rounds down to sixteenths and caps the result at 15/16; the raw fade goes out beside it. A
    // fade of 0.7 gives floor(11.2) / 16 = 0.6875, and a fade of 1 gives 0.9375 instead of 1.
    // Negative fades are not clamped.
    float quantized = std::floor(fade * 16.0f) / 16.0f;
    if (quantized > 15.0f / 16.0f)
        quantized = 15.0f / 16.0f;
    m_BuiltinParams.vectors[kShaderVecLODFade] = Vector4f(fade, quantized, 0.0f, 0.0f);
}

void GfxDevice::SetNegativeScaleWinding(bool negative)
{
    m_NegativeScaleWinding = negative;
}

void GfxDevice::ApplyPropertySheetShared(ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        ApplyPropertySheetCopy(*sheet);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const uint8_t* blob, size_t blobSize,
                                        GpuProgramCreateOutput& output)
{
    return ::CreateGpuProgram(programType, blob, blobSize, output);
}

// No program type of this device keeps sub-program data of its own.
void GfxDevice::DestroySubProgramData(void*) {}

void GfxDevice::RegisterConstantBuffer(int, int) {}

void GfxDevice::DrawBuffers(IndexBuffer*, const VertexStream*, int, const DrawRange*, int, VertexDeclaration*,
                            ChannelMask)
{
}

void GfxDevice::AddBatchStats(int primitiveCount, int vertexCount, int batchCount)
{
    m_Stats.AddBatchStats(primitiveCount, vertexCount, batchCount);
}

void GfxDevice::AddDrawCallStats(int primitiveCount, int vertexCount, int batchCount)
{
    m_Stats.AddDrawCallStats(primitiveCount, vertexCount, batchCount);
}

void GfxDevice::AddSetPassCall()
{
    m_Stats.AddSetPassCall();
}

void GfxDevice::ReleaseSharedObjectLabel14(ThreadSharedObject* object)
{
    ThreadSharedObject::Release(object, kMemVertexData);
}

void GfxDevice::ReleaseSharedObjectLabel19(ThreadSharedObject* object)
{
    ThreadSharedObject::Release(object, kMemTexture);
}

void GfxDevice::ReleaseSharedObjectLabel2(ThreadSharedObject* object)
{
    ThreadSharedObject::Release(object, kMemTempJobAlloc);
}

// Runs the jobs one after another on the calling thread, each between the mapping and unmapping of
// its own output range, so all of them are finished on return.
void GfxDevice::RunSkinningJobs(SkinningJobFunction function, SkinningJobOutput* const* jobs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        SkinningJobOutput* job = jobs[i];
        // The job runs even when its buffer cannot be mapped: it owns and
        // releases its record, and without an output it writes nothing.
        const uint32_t size = job->outputSize;
        // Size and buffer are copied to locals because the job releases its record. Nothing may be
        // read through job after the call, yet EndBufferWrite still needs both values.
        VertexBuffer* buffer = job->outputBuffer;
        void* mapped = buffer != nullptr ? BeginBufferWrite(buffer, 0, size) : nullptr;
        job->outputOverride = mapped;
        function(job);
        if (mapped != nullptr)
            EndBufferWrite(buffer, size);
    }
}

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    return nullptr;
}

// Always returns a record, even when the platform part fails. Failure shows only as
// kSurfaceCreateFailed in the flags, so callers have to test that and still destroy the surface.
// The fields are filled first because the platform call receives the record.
RenderSurface* GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                   int depth, TextureDimension dimension,
                                                   RenderTextureFormat format, uint32_t createFlags)
{
    RenderSurface* surface = AllocRenderSurface(true);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = depth;
    surface->dim = dimension;
    surface->flags = int32_t(createFlags);
    surface->backBuffer = false;
    if (!CreateColorSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

RenderSurface* GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int,
                                                   TextureDimension dimension, DepthBufferFormat format,
                                                   uint32_t createFlags)
{
    RenderSurface* surface = AllocRenderSurface(false);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    // The sample count passed in is ignored: a depth surface made here is recorded with one sample
    // and a depth of 1. Failure is reported through the flags, as for colour surfaces.
    surface->samples = 1;
    surface->depth = 1;
    surface->dim = dimension;
    surface->flags = int32_t(createFlags);
    surface->backBuffer = false;
    if (!CreateDepthSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurface*& surface)
{
    // Back-buffer records belong to the device and are left alone, and so is the caller's pointer
    // to them. For other surfaces the platform part goes first, while the record still exists.
    // Only the pointer passed in is nulled; other copies of it dangle afterwards.
    if (surface == nullptr || surface->backBuffer)
        return;
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurface*, RenderSurface*) {}

void GfxDevice::ResetActiveSurfacesUsage() {}

void GfxDevice::ResetSurfaceUsage(RenderSurface*) {}

RenderSurface* GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurface* GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

// Copies the given records into ones the device owns. These are allocated once and then
// overwritten in place, so pointers from the back-buffer getters stay valid across calls. A null
// argument leaves that surface as it was.
void GfxDevice::SetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth)
{
    if (color != nullptr)
    {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurfaceRecord(m_BackBufferColor, color);
        // Set after the copy, which overwrites the whole record including this flag. Without it
        // DestroyRenderSurface would free the device's own record.
        m_BackBufferColor->backBuffer = true;
    }
    if (depth != nullptr)
    {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurfaceRecord(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = true;
    }
}

RenderSurface* GfxDevice::AllocRenderSurface(bool color)
{
    // A device may ask for a larger record to hold its own fields, but never gets less than the
    // base part. The memory is zeroed and no constructor runs, so a device's record type has to be
    // valid as all zero bytes.
    size_t size = size_t(GetRenderSurfaceRecordSize());
    if (size < sizeof(RenderSurfaceBase))
        size = sizeof(RenderSurfaceBase);
    RenderSurface* surface = static_cast<RenderSurface*>(TAVRO_MALLOC(kMemGfxDevice, size));
    std::memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    surface->colorSurface = color;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurface* surface)
{
    TAVRO_FREE(kMemGfxDevice, surface);
}

void GfxDevice::CopyRenderSurfaceRecord(RenderSurface* destination, const RenderSurface* source)
{
    size_t size = size_t(GetRenderSurfaceRecordSize());
    if (size < sizeof(RenderSurfaceBase))
        size = sizeof(RenderSurfaceBase);
    // Copies the full device record size, so the source must be a record of this device's type and
    // not a bare RenderSurfaceBase when the device uses a larger one.
    std::memcpy(static_cast<void*>(destination), source, size);
}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    return width <= caps.maxRenderTextureSize && height <= caps.maxRenderTextureSize;
}

void GfxDevice::UpdateRenderSurfaceFlags(RenderSurface*, uint32_t, uint32_t) {}

TextureID GfxDevice::CreateTextureID()
{
    return NextTextureID();
}

void GfxDevice::FreeTextureID(TextureID) {}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    TextureIDMapInsert(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIDMapErase(texture);
}

SparseTextureInfo GfxDevice::CreateSparseTexture(TextureID, int, int, TextureFormat, int, ColorSpace)
{
    return SparseTextureInfo();
}

void GfxDevice::UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, int, int) {}

void GfxDevice::PresentFrameOnSurface(RenderSurface*)
{
    PresentFrame();
}

void GfxDevice::DynamicVBOFrameEnd(uint16_t frame)
{
    // Goes through GetDynamicVBO, so ending a frame creates the dynamic vertex buffer if nothing
    // has used it yet.
    GetDynamicVBO().FrameBoundary(frame);
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ResetDynamicResources() {}

// The CPU fence calls do nothing here: inserting and querying both give 0, and waiting returns at
// once.
int GfxDevice::InsertCPUFence()
{
    return 0;
}

int GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(int) {}

void GfxDevice::AcquireThreadOwnership() {}

void GfxDevice::ReleaseThreadOwnership() {}

void GfxDevice::ImmediateShape(int shape, float x, float y, float z, float size)
{
    // Like the other immediate calls below, this uses m_Immediate without a check, so none of them
    // may be made after ReleaseDeviceResources.
    m_Immediate->Shape(shape, x, y, z, size);
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    m_Immediate->Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    m_Immediate->TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    m_Immediate->TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const VertexChannelsInfo* channels)
{
    m_Immediate->Begin(type, channels);
}

void GfxDevice::ImmediateEnd()
{
    m_Immediate->End();
}

void GfxDevice::IdleHook() {}

void GfxDevice::SetBackBufferSize(intptr_t) {}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

void GfxDevice::BeginStatsTiming()
{
    m_Stats.BeginTiming();
}

void GfxDevice::EndStatsTiming()
{
    m_Stats.EndTiming();
}

void GfxDevice::SaveStats()
{
    // There is a single slot for saved counters. Save and restore pairs therefore cannot nest: a
    // second save replaces the first.
    m_Stats.CopyCountersTo(m_SavedStats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

void GfxDevice::EndStatsFrame() {}

void GfxDevice::SetDepthBias(float bias, float slopeBias)
{
    m_DepthBias = bias;
    m_SlopeDepthBias = slopeBias;
}

void GfxDevice::WakeRenderThread() {}

RenderTextureFormat GfxDevice::GetDefaultRenderTextureFormat() const
{
    return kRTFormatColor;
}

RenderTextureFormat GfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    return kRTFormatHalfColor;
}

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

intptr_t GfxDevice::GetNativeTexturePointer(TextureID)
{
    return 0;
}

void GfxDevice::IssuePluginEvent(int eventId)
{
    const CallbackArray<GfxPluginRenderEventFunction>& plugins = GetPluginRenderEventCallbacks();
    // Every callback gets its own begin and end, so state is invalidated between plugins as well
    // and none of them inherits overrides set during the one before.
    for (int i = 0; i < plugins.Count(); ++i)
    {
        BeginPluginEvent();
        plugins.Get(i)(eventId);
        EndPluginEvent();
    }
}

void GfxDevice::IssuePluginEventCallback(GfxPluginRenderEventFunction callback, int eventId)
{
    if (callback == nullptr)
        return;
    BeginPluginEvent();
    callback(eventId);
    EndPluginEvent();
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return NextComputeBufferID();
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID) {}

void GfxDevice::SetComputeUniform(ComputeProgramHandle*, const ComputeUniformDesc&, size_t, const void*) {}

void GfxDevice::ResetComputeProgram(ComputeProgramHandle*) {}

// Profile events are for a profiler that a stereo-rendering device would
// bring; this system has none, so the events end here.
void GfxDevice::BeginProfileEvent(uintptr_t) {}

void GfxDevice::EndProfileEvent(uintptr_t) {}

void GfxDevice::ProfileControl(uintptr_t) {}

bool GfxDevice::IsTimerQuerySupported() const
{
    return true;
}

uint64_t GfxDevice::GetDeviceKey() const
{
    return 0;
}

void* GfxDevice::GetRenderThreadQueue()
{
    return nullptr;
}

void GfxDevice::SetActiveDisplay(int) {}

void GfxDevice::ProcessAsyncUploads(int timeSliceMs, int bufferSizeMB)
{
    RunAsyncUploadTimeSlice(timeSliceMs, bufferSizeMB);
}

bool GfxDevice::WaitForAsyncUpload(const AsyncUploadRequest* request, int seenCompletions, int bufferSizeMB)
{
    if (request == nullptr)
        return false;
    // Drives the uploads from the waiting thread in slices of 2 ms until the request's completion
    // count differs from the one the caller saw. With 3 seen, it loops while the count is 3 and
    // ends at 4. The caller must read its count before the awaited completion, or the loop waits
    // for a further one.
    while (GetAsyncUploadCompletions(request) == seenCompletions)
        ProcessAsyncUploads(2, bufferSizeMB);
    return true;
}

void GfxDevice::CopyBuiltinParamsFrom(const GfxDevice& other)
{
    // Copies the parameter block alone. The matrices returned by the world, view and projection
    // getters, and the inversion flag, keep this device's values.
    std::memcpy(static_cast<void*>(&m_BuiltinParams), &other.m_BuiltinParams, sizeof(m_BuiltinParams));
}

void GfxDevice::ExecuteAsync(GfxAsyncCallback callback, void* userData, JobHandle& dependency)
{
    // Nothing is deferred here: the dependency is waited for and the callback runs on the calling
    // thread before the function returns. The wait happens even when the callback is null.
    if (!dependency.IsEmpty())
        WaitForJob(dependency);
    if (callback != nullptr)
        callback(userData);
}

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    // Created on first use, and again if it is needed after ReleaseDynamicVBO. That call ends the
    // life of the object, so a reference from here must not be kept across it.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

VertexBuffer* GfxDevice::GetDefaultChannelBuffer(int which, int vertexCount)
{
    // Index 0 or 1 picks the pattern and the buffer; anything else gives null. The buffer is
    // shared and only ever grows, so it may hold more entries than were asked for.
    if (which < 0 || which > 1)
        return nullptr;
    VertexBuffer*& buffer = m_DefaultChannelBuffers[which];
    if (buffer == nullptr)
    {
        buffer = CreateVertexBuffer();
        m_DefaultChannelBufferEntries[which] = 0;
    }
    int needed = vertexCount > 2 ? vertexCount : 2;
    if (m_DefaultChannelBufferEntries[which] < needed)
    {
        // Growing to a power of two keeps refills rare. For 5 vertices the buffer gets 8 entries,
        // or 64 bytes; a later request for 7 reuses it, and one for 9 refills it with 16. The
        // minimum is 2 entries, even for a count of zero or less.
        int entries = int(std::bit_ceil(uint32_t(needed)));
        size_t bytes = size_t(entries) * 8;
        uint8_t* data = static_cast<uint8_t*>(TAVRO_MALLOC(kMemTempAlloc, bytes));
        for (int i = 0; i < entries; ++i)
            std::memcpy(data + size_t(i) * 8, kDefaultChannelPatterns[which], 8);
        UpdateBuffer(buffer, 0, 0, bytes, data);
        // The temporary array goes away right after the update, so UpdateBuffer has to be finished
        // with the data when it returns.
        TAVRO_FREE(kMemTempAlloc, data);
        m_DefaultChannelBufferEntries[which] = entries;
    }
    return buffer;
}

void GfxDevice::ReleaseDynamicVBO()
{
    TavroDelete(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
}

void GfxDevice::ReleaseDeviceResources()
{
    // Each pointer is nulled once released, so a second call does nothing. The immediate-mode
    // state gives up its buffers before it is deleted itself.
    if (m_Immediate != nullptr)
    {
        m_Immediate->ReleaseBuffers();
        TavroDelete(m_Immediate, kMemGfxDevice);
        m_Immediate = nullptr;
    }
    for (int i = 0; i < 2; ++i)
    {
        if (m_DefaultChannelBuffers[i] != nullptr)
            DeleteBuffer(m_DefaultChannelBuffers[i]);
        m_DefaultChannelBuffers[i] = nullptr;
        // Resetting the entry count goes with dropping the buffer: a new buffer with the old count
        // would be handed out without ever being filled.
        m_DefaultChannelBufferEntries[i] = 0;
    }
}

void GfxDevice::ReloadGraphicsResources(uint32_t flags)
{
    IGfxDeviceTextures& resources = GetGfxDeviceTextures();
    // The bits are independent and handled in this order, so flags of 5 reload the textures and
    // then recreate the render textures. The bit of value 2 only logs an error.
    if ((flags & 4) != 0)
        resources.ReloadAllTextures(true, true);
    if ((flags & 2) != 0)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & 1) != 0)
        resources.RecreateAllRenderTextures();
}

void GfxDevice::LinkBuffer(GfxBuffer* buffer)
{
    // The buffer's kind is the index of its list, so the two lists depend on the kinds being 0 for
    // vertex and 1 for index buffers.
    m_BufferLists[buffer->GetKind()].Link(buffer);
}

GfxThreadableDevice::GfxThreadableDevice()
{
    m_IsThreadable = true;
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const*, const GpuProgramParameters* const*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::SetWorkerThreadActive(bool) {}

void GfxThreadableDevice::DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams,
                                           int streamCount, const DrawRange* ranges, int rangeCount,
                                           VertexDeclaration* declaration, ChannelMask channelMask)
{
    // A repeated draw has no shortcut here and goes through the full DrawBuffers with the same
    // arguments.
    DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channelMask);
}

void DrawProceduralChecked(GfxPrimitiveType type, int vertexCount, int instanceCount)
{
    // An instance count of 0 or 1 passes without instancing support; only a real instanced draw is
    // refused.
    if (instanceCount > 1 && !GetGraphicsCapabilities().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProcedural(type, vertexCount, instanceCount);
    // Counts every instance for the statistics: 36 vertices in 10 instances add 360. An instance
    // count of 0 or below is counted as one.
    int total = vertexCount * (instanceCount > 0 ? instanceCount : 1);
    device.GetFrameStats().AddDraw(1, total, total);
}

void DrawProceduralIndirectChecked(GfxPrimitiveType type, ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (!caps.hasInstancing || !caps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argsBuffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(type, argsBuffer, argsOffset);
    // The vertex and instance counts sit in the argument buffer and are not known here, so only
    // the number of draw calls goes up.
    ++device.GetFrameStats().GetCounters().drawCalls;
}
