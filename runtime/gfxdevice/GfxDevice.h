#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/utility/HandleAllocator.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/gfxdevice/GfxBuffer.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceStats.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/GfxPluginEvents.h"
#include "runtime/gfxdevice/TextureFormatTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"

class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
class ImageReference;
class ImmediateModeState;
class ShaderPropertySheet;
class ThreadSharedObject;
struct AsyncUploadRequest;
struct ComputeConstantBufferList;
struct ComputeKernel;
struct ComputeProgramHandle;
struct ComputeResourceBindings;
struct ComputeResourceList;
struct ComputeUniformDesc;
struct ConstantBufferHandle;
struct GpuProgramCreateOutput;

using GfxAsyncCallback = void (*)(void* userData);

// What the device knows of a CPU skinning record: where the job writes when
// the device runs it, and the vertex buffer (and its byte count) the device
// maps for that. The record itself belongs to the graphics layer.
struct SkinningJobOutput
{
    void* outputOverride = nullptr;
    VertexBuffer* outputBuffer = nullptr;
    uint32_t outputSize = 0;
};
using SkinningJobFunction = void (*)(SkinningJobOutput* job);

// The one interface through which the engine renders. The operations below are
// in the order every implementation (both API devices and the threaded client)
// implements them; subclasses append theirs after the last one. The base class
// holds the state all devices share (built-in parameters, statistics, matrices,
// dynamic batching, immediate mode, geometry jobs, the dynamic vertex buffer)
// and the default behaviour of the operations that have one.
//
// Operations never throw: failures are logged and a neutral value returned.
// One thread at a time drives a device. A device's destructor ends its
// geometry jobs and calls ReleaseDynamicVBO and ReleaseDeviceResources while
// its own buffer operations still work.
class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    virtual void InvalidateState();
    virtual void BeginPluginEvent();
    virtual void EndPluginEvent();
    // 1 ES 2.0, 2 ES 3.0, 3 and above ES 3.1 levels; 0 for other APIs.
    virtual int GetApiLevel() const;
    virtual void SetDeviceIntegerSetting(int value);
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjection(bool invert);
    virtual void BlendBarrier();

    virtual const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) = 0;
    virtual const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) = 0;
    virtual const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) = 0;
    virtual const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetUserStencilBits(int bits);
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserFrontFaceFlip(bool flip);
    virtual void SetCullModeOverride(int cullMode);
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;

    // Bit 2 of the transform type (odd negative scale) sets the winding.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    // Also resets the world matrix to identity and recomputes view-projection.
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual const Matrix4x4f& GetWorldViewMatrix() const;
    virtual const Matrix4x4f& GetWorldMatrix() const;
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    // Turns a GL-style projection into the device's clip convention unless the
    // API uses the GL convention.
    virtual void CalculateDeviceProjection(Matrix4x4f& matrix, bool apiUsesGLConvention, bool invertY) const;
    virtual void SetLODFade(float fade);
    virtual void SetNegativeScaleWinding(bool negative);

    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    virtual void SetTextures(ShaderStage stage, int count, const TextureBinding* textures) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                  TextureWrapMode wrap, int anisoLevel, float mipBias, bool hasMipMaps,
                                  ColorSpace colorSpace) = 0;
    virtual void ApplyPropertySheetCopy(const ShaderPropertySheet& sheet) = 0;
    // The sheet is reference counted and may be kept until it is applied.
    virtual void ApplyPropertySheetShared(ShaderPropertySheet* sheet);
    virtual GpuProgram* CreateGpuProgram(int32_t programType, const uint8_t* blob, size_t blobSize,
                                         GpuProgramCreateOutput& output);
    // The programs and parameter sets of a pass, one per shader stage.
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount]) = 0;
    virtual bool IsShaderStageActive(ShaderStage stage) const = 0;
    virtual void DestroySubProgramData(void* programData);
    virtual void DestroyGpuProgram(GpuProgram* program) = 0;
    virtual void RegisterConstantBuffer(int nameID, int sizeInBytes);

    virtual IndexBuffer* CreateIndexBuffer() = 0;
    virtual VertexBuffer* CreateVertexBuffer() = 0;
    // Usage 0 static, 1 dynamic, 2 streamed; null data allocates only.
    virtual void UpdateBuffer(GfxBuffer* buffer, int usageMode, int tag, size_t size, const void* data) = 0;
    // Size 0 maps to the end of the buffer; null when the range cannot be mapped.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                             const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                             ChannelMask channelMask);

    virtual void ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count);
    // The jobs share one chunk, which *chunk receives for the caller's draw.
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count,
                                                GfxPrimitiveType type, DynamicVBOChunkHandle* chunk);
    virtual void EndGeometryJob(uint32_t jobHandle);
    virtual void EndAllGeometryJobs();

    virtual void AddBatchStats(int primitiveCount, int vertexCount, int batchCount);
    virtual void BeginDynamicBatch(const VertexChannelsInfo& channels, int stride, ChannelMask channelMask,
                                   void* userData, int maxVertices, int maxIndices, GfxPrimitiveType type);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices,
                                  int firstVertex, int vertexCount, const uint16_t* indices, int indexCount,
                                  uint32_t flags);
    virtual void EndDynamicBatch(uint32_t transformType);
    virtual void AddDrawCallStats(int primitiveCount, int vertexCount, int batchCount);
    virtual void AddSetPassCall();
    virtual void ReleaseSharedObjectLabel14(ThreadSharedObject* object);
    virtual void ReleaseSharedObjectLabel19(ThreadSharedObject* object);
    virtual void ReleaseSharedObjectLabel2(ThreadSharedObject* object);

    // Runs each job with its outputOverride set to its mapped output buffer
    // (on the render thread when the device is threaded). A job whose buffer
    // cannot be mapped runs with a null outputOverride (its own destination).
    virtual void RunSkinningJobs(SkinningJobFunction function, SkinningJobOutput* const* jobs, int count);
    // Null when the device cannot skin on the GPU; callers then skin on the CPU.
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poses) = 0;
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poses, const Matrix4x4f* matrices,
                                      int boneCount) = 0;
    virtual void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* skinBuffer,
                           GPUSkinPoseBuffer* poses, VertexBuffer* destination, int vertexCount,
                           int bonesPerVertex, ChannelMask channelMask, bool lastThisFrame) = 0;

    virtual void SetRenderTargets(const RenderTargetSetup& setup) = 0;
    // A surface whose platform creation failed carries kSurfaceCreateFailed and
    // is still returned.
    virtual RenderSurface* CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                    int depth, TextureDimension dimension,
                                                    RenderTextureFormat format, uint32_t createFlags);
    virtual RenderSurface* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                    TextureDimension dimension, DepthBufferFormat format,
                                                    uint32_t createFlags);
    // Null and back-buffer surfaces are left alone (and the pointer as it was).
    virtual void DestroyRenderSurface(RenderSurface*& surface);
    virtual void ResolveColorSurface(RenderSurface* source, RenderSurface* destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurface* color, RenderSurface* depth);
    virtual void DiscardContents(RenderSurface*& surface) = 0;
    virtual void ResetActiveSurfacesUsage();
    virtual void ResetSurfaceUsage(RenderSurface* surface);
    virtual RenderSurface* GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurface* GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual int GetCurrentTargetWidth() const = 0;
    virtual int GetCurrentTargetHeight() const = 0;
    virtual RenderSurface* GetBackBufferColorSurface();
    virtual RenderSurface* GetBackBufferDepthSurface();
    // Copies the records into the device's own back-buffer records.
    virtual void SetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth);
    virtual int GetRenderSurfaceRecordSize() const = 0;
    virtual RenderSurface* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurface* surface);
    virtual bool CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format) = 0;
    virtual bool CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurface* surface) = 0;
    virtual void CopyRenderSurfaceRecord(RenderSurface* destination, const RenderSurface* source);
    virtual bool IsRenderTargetSizeSupported(int width, int height) const;
    virtual void UpdateRenderSurfaceFlags(RenderSurface* surface, uint32_t setBits, uint32_t keepMask);

    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int size,
                                 int width, int height, TextureFormat format, int mipCount,
                                 uint32_t uploadFlags, int masterTextureLimit, ColorSpace colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int size, int mipLevel, int x,
                                        int y, int width, int height, TextureFormat format,
                                        ColorSpace colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int size, int faceDataSize,
                                   int faceSize, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                   ColorSpace colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int size, int width, int height,
                                 int depth, TextureFormat format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height,
                                                  TextureFormat format, int mipCount, ColorSpace colorSpace);
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel,
                                         const uint8_t* data, int size, int rowPitch);

    virtual bool IsValidState() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameOnSurface(RenderSurface* surface);
    virtual void DynamicVBOFrameEnd(uint16_t frame);
    virtual bool IsReadyToRender() const = 0;
    virtual bool HandleInvalidState();
    virtual void ResetDynamicResources();
    virtual void FinishRendering() = 0;
    virtual int InsertCPUFence();
    virtual int GetNextCPUFence();
    virtual void WaitOnCPUFence(int fence);
    virtual void AcquireThreadOwnership();
    virtual void ReleaseThreadOwnership();

    virtual void ImmediateShape(int shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, const VertexChannelsInfo* channels);
    virtual void ImmediateEnd();

    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurface* color, RenderSurface* depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void IdleHook();
    virtual void SetBackBufferSize(intptr_t displaySurfaceKey);

    virtual void ResetFrameStats();
    virtual void BeginStatsTiming();
    virtual void EndStatsTiming();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void EndStatsFrame();
    virtual void SetDepthBias(float bias, float slopeBias);
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    virtual void SetRenderSurfaceName(RenderSurface* surface, const char* name) = 0;
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) = 0;
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) = 0;
    virtual void RecreateDeviceResources() = 0;
    virtual void WakeRenderThread();
    virtual RenderTextureFormat GetDefaultRenderTextureFormat() const;
    virtual RenderTextureFormat GetDefaultHDRRenderTextureFormat() const;
    virtual void* GetNativeGfxDevice();
    virtual intptr_t GetNativeTexturePointer(TextureID texture);
    virtual void IssuePluginEvent(int eventId);
    virtual void IssuePluginEventCallback(GfxPluginRenderEventFunction callback, int eventId);

    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID buffer);
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) = 0;
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) = 0;
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                        uint32_t destinationOffset) = 0;
    // index 0..7 ("Random write target index out of bounds" otherwise).
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture) = 0;
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) = 0;
    virtual void ClearRandomWriteTargets() = 0;
    virtual bool HasRandomWriteTargets() const = 0;
    virtual ComputeProgramHandle* CreateComputeProgram(const uint8_t* code, size_t size) = 0;
    virtual void DestroyComputeProgram(ComputeProgramHandle*& program) = 0;
    virtual void ResolveComputeProgramResources(ComputeProgramHandle* program, ComputeKernel& kernel,
                                                ComputeConstantBufferList& constantBuffers,
                                                ComputeResourceList& resources, bool preResolved) = 0;
    virtual void CreateComputeConstantBuffers(int count, const int* sizes,
                                              ConstantBufferHandle* outBuffers) = 0;
    virtual void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers) = 0;
    virtual void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) = 0;
    virtual void DestroyComputeBuffer(ComputeBufferID buffer) = 0;
    virtual void SetComputeUniform(ComputeProgramHandle* program, const ComputeUniformDesc& uniform,
                                   size_t byteSize, const void* data);
    virtual void UpdateComputeConstantBufferData(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                 size_t size, const uint8_t* data, const int* sizes,
                                                 const int* offsets, const int* bindPoints) = 0;
    virtual void UpdateComputeResources(const ComputeResourceBindings& resources) = 0;
    virtual void ResetComputeProgram(ComputeProgramHandle* program);
    virtual void DispatchComputeProgram(ComputeProgramHandle* program, int x, int y, int z) = 0;
    virtual void DrawProcedural(GfxPrimitiveType type, int vertexCount, int instanceCount) = 0;
    virtual void DrawProceduralIndirect(GfxPrimitiveType type, ComputeBufferID argsBuffer,
                                        uint32_t argsOffset) = 0;
    virtual void SetStereoTarget(int eye) = 0;

    virtual void BeginProfileEvent(uintptr_t value);
    virtual void EndProfileEvent(uintptr_t value);
    virtual void ProfileControl(uintptr_t value);
    virtual bool IsTimerQuerySupported() const;
    virtual uint64_t GetDeviceKey() const;
    virtual void* GetRenderThreadQueue();
    virtual void SetActiveDisplay(int display);
    virtual void ProcessAsyncUploads(int timeSliceMs, int bufferSizeMB);
    virtual bool WaitForAsyncUpload(const AsyncUploadRequest* request, int seenCompletions, int bufferSizeMB);
    virtual void CopyBuiltinParamsFrom(const GfxDevice& other);
    virtual void ExecuteAsync(GfxAsyncCallback callback, void* userData, JobHandle& dependency);
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // --- non-virtual helpers ---

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool IsRecording() const { return m_IsRecording; }
    // Whether projections are flipped vertically (SetInvertProjection).
    bool GetInvertProjection() const { return m_InvertProjection; }

    // Created through CreateDynamicVBO on first use.
    DynamicVBO& GetDynamicVBO();
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParams; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    ImmediateModeState& GetImmediateModeState() { return *m_Immediate; }

    // Front-facing winding is clockwise exactly when the negative-scale flag
    // equals the user front-face flip.
    bool IsFrontFaceClockwise() const { return m_NegativeScaleWinding == m_UserFrontFaceFlip; }
    int GetCullModeOverride() const { return m_CullModeOverride; }
    bool GetUserFrontFaceFlip() const { return m_UserFrontFaceFlip; }
    int GetUserStencilBits() const { return m_UserStencilBits; }
    float GetDepthBias() const { return m_DepthBias; }
    float GetSlopeDepthBias() const { return m_SlopeDepthBias; }
    // A raster description with the device's depth bias (when either value is
    // not 0) and cull override (when not -1) merged in.
    RasterStateDesc MergeRasterState(const RasterStateDesc& desc) const;

    // Constant streams for required channels a draw lacks: buffer 1 for normal
    // and tangent, buffer 0 for the others, stride 8; created on first use and
    // refilled with the next power of two of entries when it holds fewer than
    // max(vertexCount, 2).
    VertexBuffer* GetDefaultChannelBuffer(int which, int vertexCount);
    // Which of the two default-channel buffers serves a channel.
    static int GetDefaultChannelBufferIndex(int channel)
    {
        return channel == kVertexChannelNormal || channel == kVertexChannelTangent ? 1 : 0;
    }

    // Called by the devices' destructors, while their buffer operations still
    // work: ReleaseDynamicVBO deletes the dynamic vertex buffer and its buffers;
    // ReleaseDeviceResources frees the immediate-mode record and deletes the
    // default-channel buffers.
    void ReleaseDynamicVBO();
    void ReleaseDeviceResources();
    // Flag 4 reloads textures, 2 reports that shaders cannot be reloaded, 1
    // re-creates render textures, in this order.
    void ReloadGraphicsResources(uint32_t flags);

    // Handles for GeometryJobData::handle; live until their job is ended.
    uint32_t AllocateGeometryJobHandle() { return m_GeometryJobHandles.Allocate(); }
    bool IsGeometryJobHandleLive(uint32_t handle) const { return m_GeometryJobHandles.IsValid(handle); }
    const GeometryJobTable& GetGeometryJobTable() const { return m_GeometryJobs; }
    // Ends the jobs of one table entry whatever this device's handles say: the
    // threaded device's worker, whose client keeps the handles, ends them so.
    void EndGeometryJobAt(uint32_t index);

    // Links a new buffer into the list of its kind; DeleteBuffer unlinks it.
    void LinkBuffer(GfxBuffer* buffer);
    static void UnlinkBuffer(GfxBuffer* buffer) { GfxBufferList::Unlink(buffer); }
    const GfxBufferList& GetBufferList(GfxBuffer::Kind kind) const { return m_BufferLists[kind]; }

    // Scratch space into which program parameter values are prepared.
    dynamic_array<uint8_t>& GetParamValueBuffer() { return m_ParamValueBuffer; }

protected:
    void EndGeometryJobEntry(GeometryJobEntry& entry);
    void EnsureGeometryJobEntry(uint32_t index);

    // Dynamic batching: what BeginDynamicBatch recorded.
    struct DynamicBatchState
    {
        VertexChannelsInfo channels;
        DynamicVBOChunkHandle chunk;
        VertexChannelsLayout layout;
        int64_t startTicks = 0;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        ChannelMask channelMask = 0;
        int32_t stride = 0;
        int32_t maxVertices = 0;
        int32_t maxIndices = 0;
        int32_t vertexCount = 0;
        int32_t indexCount = 0;
        int32_t sourceIndexCount = 0;
        int32_t meshCount = 0;
        GfxPrimitiveType type = kPrimitiveTriangles;
        bool open = false;
        bool hasLayout = false;
        void* userData = nullptr;
    };

    BuiltinShaderParamValues m_BuiltinParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    float m_DepthBias = 0.0f;
    float m_SlopeDepthBias = 0.0f;
    int32_t m_UserStencilBits = 0;
    bool m_InvertProjection = false;
    bool m_UserFrontFaceFlip = false;
    bool m_NegativeScaleWinding = false;
    int32_t m_CullModeOverride = -1;
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    int32_t m_IntegerSetting = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    ImmediateModeState* m_Immediate = nullptr;
    GeometryJobTable m_GeometryJobs;
    HandleAllocator m_GeometryJobHandles;
    dynamic_array<uint8_t> m_ParamValueBuffer;
    DynamicVBO* m_DynamicVBO = nullptr;
    VertexBuffer* m_DefaultChannelBuffers[2] = {};
    int32_t m_DefaultChannelBufferEntries[2] = {};
    GfxBufferList m_BufferLists[2];
    DynamicBatchState m_DynamicBatch;

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ViewMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable bool m_WorldViewDirty = true;
};

// Devices whose calls may come from the render thread's worker.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice();

    // Refused: programs are bound through SetShaders on these devices.
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount]) override;

    virtual void SetWorkerThreadActive(bool onWorker);
    // Binds the programs of every stage and applies their prepared values.
    virtual void SetShaders(GpuProgram* const programs[kShaderStageCount],
                            const GpuProgramParameters* const parameters[kShaderStageCount],
                            const uint8_t* const parameterValues[kShaderStageCount]) = 0;
    // A draw with the index buffer, streams, ranges, declaration and programs
    // of the device's previous draw, nothing having been set since but the
    // world matrix and the programs' values. The render thread knows this
    // from the commands between the two; a device may then keep the vertex
    // inputs it bound for the previous draw. The base draws as DrawBuffers.
    virtual void DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                                  const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  ChannelMask channelMask);
};

// Procedural draws on the current device with their capability checks and
// statistics.
void DrawProceduralChecked(GfxPrimitiveType type, int vertexCount, int instanceCount);
void DrawProceduralIndirectChecked(GfxPrimitiveType type, ComputeBufferID argsBuffer, uint32_t argsOffset);
