#pragma once

#include <cstdint>

#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/threaded/GfxCommands.h"
#include "runtime/gfxdevice/threaded/ThreadedResources.h"

class GfxDeviceWorker;
class ThreadedDisplayList;

// Creation flags of CreateClientGfxDevice.
enum GfxClientFlags : uint32_t
{
    kGfxClientThreaded = 0x1,     // an 8 MiB ring and a render thread
    kGfxClientDeviceOption = 0x2, // handed to the real device's creation
    kGfxClientNoClient = 0x4,     // the real device itself is returned
    kGfxClientNoDevice = 0x8,     // the client stands alone: no real device, no worker
    kGfxClientNoThread = 0x10,    // with kGfxClientThreaded: the worker's thread is not started
    kGfxClientNoWorker = 0x20,    // with kGfxClientNoDevice: no worker, no acknowledgement waits
};

// A recording level: the stream commands go to at that depth (the live ring at
// 0, a growable buffer at 1), the patches of the shader values recorded into
// it, and the per-level state a display list restores when it is called.
struct RecordingLevel
{
    RecordingLevel();
    ~RecordingLevel() = default;
    RecordingLevel(const RecordingLevel&) = delete;
    RecordingLevel& operator=(const RecordingLevel&) = delete;

    void ClearFlags();
    void Reset();

    CommandStreamBuffer stream;
    GpuProgramValuePatches patches;
    bool notReplayable = false;
    bool shadersSet = false;
    bool stageActive[kShaderStageCount] = {};
    uint32_t userStencilBits = 0;
    // Lists called inside the recording: the list made from it holds them.
    dynamic_array<ThreadedDisplayList*> heldLists = dynamic_array<ThreadedDisplayList*>(kMemGfxDevice);
};

// The device the engine talks to when rendering is split between the thread
// that drives the game and a render thread: every operation either calls the
// real device, writes a command into the stream that the worker replays on the
// real device, answers from a mirror kept here, or runs a synchronous exchange
// with the worker. It also records display lists into a growable buffer.
// All of it runs on one thread (the stream has one writer).
class GfxDeviceClient : public GfxThreadableDevice
{
public:
    static constexpr uint32_t kRingSize = 8 * 1024 * 1024;
    static constexpr int kDisplayListLevels = 4;
    static constexpr int kMaxDrawStreams = 8;

    explicit GfxDeviceClient(uint32_t flags);
    ~GfxDeviceClient() override;

    // Makes the client use the device (null: stand alone) and precreates the
    // common render states on it.
    void AttachRealDevice(GfxDevice* device);

    // --- the interface ---
    void InvalidateState() override;
    void BeginPluginEvent() override {}
    void EndPluginEvent() override {}
    int GetApiLevel() const override;
    void SetDeviceIntegerSetting(int value) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjection(bool invert) override;
    void BlendBarrier() override;
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetUserStencilBits(int bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserFrontFaceFlip(bool flip) override;
    void SetCullModeOverride(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    void SetLODFade(float fade) override;
    void SetNegativeScaleWinding(bool negative) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(ShaderStage stage, int count, const TextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                          TextureWrapMode wrap, int anisoLevel, float mipBias, bool hasMipMaps,
                          ColorSpace colorSpace) override;
    void ApplyPropertySheetCopy(const ShaderPropertySheet& sheet) override;
    void ApplyPropertySheetShared(ShaderPropertySheet* sheet) override;
    GpuProgram* CreateGpuProgram(int32_t programType, const uint8_t* blob, size_t blobSize,
                                 GpuProgramCreateOutput& output) override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount]) override;
    // The values were prepared on this thread (PassApply does it for a
    // threadable device); they travel inline.
    void SetShaders(GpuProgram* const programs[kShaderStageCount],
                    const GpuProgramParameters* const parameters[kShaderStageCount],
                    const uint8_t* const parameterValues[kShaderStageCount]) override;
    bool IsShaderStageActive(ShaderStage stage) const override;
    void DestroySubProgramData(void* programData) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void RegisterConstantBuffer(int nameID, int sizeInBytes) override;
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int tag, size_t size, const void* data) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                     const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     ChannelMask channelMask) override;
    void ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count,
                                        GfxPrimitiveType type, DynamicVBOChunkHandle* chunk) override;
    void EndGeometryJob(uint32_t jobHandle) override;
    void EndAllGeometryJobs() override;
    void AddBatchStats(int primitiveCount, int vertexCount, int batchCount) override;
    void BeginDynamicBatch(const VertexChannelsInfo& channels, int stride, ChannelMask channelMask,
                           void* userData, int maxVertices, int maxIndices, GfxPrimitiveType type) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices, int firstVertex,
                          int vertexCount, const uint16_t* indices, int indexCount, uint32_t flags) override;
    void EndDynamicBatch(uint32_t transformType) override;
    void AddDrawCallStats(int primitiveCount, int vertexCount, int batchCount) override;
    void AddSetPassCall() override;
    void ReleaseSharedObjectLabel14(ThreadSharedObject* object) override;
    void ReleaseSharedObjectLabel19(ThreadSharedObject* object) override;
    void ReleaseSharedObjectLabel2(ThreadSharedObject* object) override;
    void RunSkinningJobs(SkinningJobFunction function, SkinningJobOutput* const* jobs, int count) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poses) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poses, const Matrix4x4f* matrices, int boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* skinBuffer, GPUSkinPoseBuffer* poses,
                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, ChannelMask channelMask,
                   bool lastThisFrame) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurface* source, RenderSurface* destination) override;
    void ResolveDepthIntoTexture(RenderSurface* color, RenderSurface* depth) override;
    void DiscardContents(RenderSurface*& surface) override;
    void ResetActiveSurfacesUsage() override;
    void ResetSurfaceUsage(RenderSurface* surface) override;
    RenderSurface* GetActiveRenderColorSurface(int index) const override;
    RenderSurface* GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveCount; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void SetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth) override;
    int GetRenderSurfaceRecordSize() const override { return int(sizeof(ClientSurface)); }
    RenderSurface* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurface* surface) override;
    bool CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurface* surface) override;
    void CopyRenderSurfaceRecord(RenderSurface* destination, const RenderSurface* source) override;
    bool IsRenderTargetSizeSupported(int width, int height) const override;
    void UpdateRenderSurfaceFlags(RenderSurface* surface, uint32_t setBits, uint32_t keepMask) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                               TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int size,
                         int width, int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                         int masterTextureLimit, ColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int size, int mipLevel, int x, int y,
                                int width, int height, TextureFormat format, ColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int size, int faceDataSize, int faceSize,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           ColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int size, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format,
                                          int mipCount, ColorSpace colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                 int size, int rowPitch) override;
    bool IsValidState() override { return m_Threaded || m_Device == nullptr || m_Device->IsValidState(); }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameOnSurface(RenderSurface* surface) override;
    void DynamicVBOFrameEnd(uint16_t frame) override;
    bool IsReadyToRender() const override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void FinishRendering() override;
    int InsertCPUFence() override;
    int GetNextCPUFence() override;
    void WaitOnCPUFence(int fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const VertexChannelsInfo* channels) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurface* color, RenderSurface* depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void SetBackBufferSize(intptr_t displaySurfaceKey) override;
    void ResetFrameStats() override;
    void BeginStatsTiming() override;
    void EndStatsTiming() override;
    void SaveStats() override;
    void RestoreStats() override;
    void EndStatsFrame() override;
    void SetDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurface* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void RecreateDeviceResources() override {}
    void WakeRenderThread() override;
    RenderTextureFormat GetDefaultRenderTextureFormat() const override;
    RenderTextureFormat GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeGfxDevice() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void IssuePluginEvent(int eventId) override;
    void IssuePluginEventCallback(GfxPluginRenderEventFunction callback, int eventId) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                uint32_t destinationOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    ComputeProgramHandle* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle*& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle* program, ComputeKernel& kernel,
                                        ComputeConstantBufferList& constantBuffers,
                                        ComputeResourceList& resources, bool preResolved) override;
    void CreateComputeConstantBuffers(int count, const int* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void UpdateComputeConstantBufferData(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                         size_t size, const uint8_t* data, const int* sizes,
                                         const int* offsets, const int* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    void ResetComputeProgram(ComputeProgramHandle* program) override;
    void DispatchComputeProgram(ComputeProgramHandle* program, int x, int y, int z) override;
    void DrawProcedural(GfxPrimitiveType type, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType type, ComputeBufferID argsBuffer,
                                uint32_t argsOffset) override;
    void SetStereoTarget(int eye) override;
    void BeginProfileEvent(uintptr_t value) override;
    void EndProfileEvent(uintptr_t value) override;
    void ProfileControl(uintptr_t value) override;
    bool IsTimerQuerySupported() const override;
    uint64_t GetDeviceKey() const override { return m_DeviceKey; }
    void SetActiveDisplay(int display) override;
    void ProcessAsyncUploads(int timeSliceMs, int bufferSizeMB) override;
    bool WaitForAsyncUpload(const AsyncUploadRequest* request, int seenCompletions,
                            int bufferSizeMB) override;
    void CopyBuiltinParamsFrom(const GfxDevice& other) override;
    DynamicVBO* CreateDynamicVBO() override;

    // --- display-list recording ---
    virtual bool BeginRecording();
    // The recorded list (executed once here), or false and null when it
    // holds a command that cannot be replayed.
    virtual bool EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* properties);
    void RestoreLevelState(const bool stageActive[kShaderStageCount]);

    // --- for the client's own objects and tests ---
    GfxDevice* GetRealDevice() const { return m_Device; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsForwarding() const { return m_Forwarding; }
    int GetRecordingDepth() const { return m_RecordingDepth; }
    CommandStreamBuffer& GetCurrentStream() { return *m_CurrentStream; }
    CommandStreamBuffer& GetRingStream() { return m_Levels[0].stream; }
    RecordingLevel& GetCurrentLevel() { return *m_CurrentLevel; }
    uint32_t GetPresentCount() const { return m_PresentCount; }
    const ClientDepthState& GetPrecreatedDepthState(int index) const { return m_DepthTable[index]; }
    const ClientBlendState& GetPrecreatedBlendState(int index) const { return m_BlendTable[index]; }
    const ClientRasterState& GetPrecreatedRasterState(int index) const { return m_RasterTable[index]; }
    size_t GetBlendMapCount() const { return m_BlendMap.GetCount(); }
    size_t GetStencilMapCount() const { return m_StencilMap.GetCount(); }
    size_t GetRasterMapCount() const { return m_RasterMap.GetCount(); }
    // Whether surface usage states follow clears, draws and target changes.
    void SetSurfaceUsageTracking(bool enabled) { m_TrackUsage = enabled; }
    bool IsUsageTrackingEnabled() const { return m_TrackUsage; }

private:
    CommandStreamBuffer& Stream() { return *m_CurrentStream; }
    void Publish() { m_CurrentStream->PublishWritePosition(); }
    // Publishes and waits for the worker's acknowledgement of a synchronous
    // command (nothing to wait for while recording or without a worker).
    void PublishAndWait();
    bool IsRecordingList() const { return m_RecordingDepth > 0; }
    void MarkNotReplayable() { m_CurrentLevel->notReplayable = true; }
    // Runs the real device's operation with the calling thread owning it.
    template <class F> auto WithOwnership(F&& call);
    // A command as its row of GfxCommands.inc says: whether the client writes
    // it now (its written column), its id (and the mark of a list it spoils),
    // its row's units from the values given for them, in order, and what
    // follows it (its writer column); all of it at once; and the record of
    // the command or, when it is not written, the real device's operation of
    // its name with the arguments translated as the worker translates them.
    template <GfxCommand Id> bool Writes() const;
    template <GfxCommand Id> void Begin();
    template <GfxCommand Id, class... Values> void WriteUnits(const Values&... values);
    template <GfxCommand Id> void Finish();
    template <GfxCommand Id, class... Values> void Record(const Values&... values);
    template <GfxCommand Id, class... Arguments> void Forward(Arguments&&... arguments);
    // A name command: the object, the length of the text with its zero byte,
    // then the text.
    template <GfxCommand Id, class Object> void WriteName(Object object, const char* name);
    void ApplyBaseSetProjection(const Matrix4x4f& matrix);
    RenderSurface* RealSurface(RenderSurface* surface) const;
    void PrecreateStates();
    void WriteShaders(GpuProgram* const programs[kShaderStageCount],
                      const GpuProgramParameters* const parameters[kShaderStageCount]);

    uint32_t m_Flags;
    GfxDevice* m_Device = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    bool m_Threaded;
    bool m_Forwarding;
    int m_RecordingDepth = 0;
    RecordingLevel m_Levels[2];
    CommandStreamBuffer* m_CurrentStream;
    RecordingLevel* m_CurrentLevel;
    int m_OwnershipDepth = 0;
    uint32_t m_FenceCounter = 0;
    bool m_PresentPending = false;
    uint32_t m_PresentCount = 0;
    uint64_t m_DeviceKey = 0;
    bool m_RandomWriteBound = false;
    bool m_TrackUsage = true;

    // Mirrors, so that getters never wait for the render thread.
    mutable uint32_t m_DirtyBits = 7;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int m_ScissorState = -1;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    RenderSurface* m_ActiveColor[RenderTargetSetup::kMaxColorSurfaces] = {};
    RenderSurface* m_ActiveDepth = nullptr;
    int m_ActiveCount = 1;
    int32_t m_TargetSetup = -1;

    ClientBlendState m_BlendTable[16];
    ClientDepthState m_DepthTable[18];
    ClientRasterState m_RasterTable[3];
    ClientRenderStateMap<ClientBlendState, 12> m_BlendMap;
    ClientRenderStateMap<ClientDepthState, 2> m_DepthMap;
    ClientRenderStateMap<ClientStencilState, 12> m_StencilMap;
    ClientRenderStateMap<ClientRasterState, 12> m_RasterMap;
    ThreadedVertexDeclarationCache m_Declarations;
    dynamic_array<uint8_t> m_ValueScratch;
};

// The device to use for the renderer with the given flags, or null when the
// real device cannot be created.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);

// The client behind the current device, or null when the current device is
// not one.
GfxDeviceClient* CurrentGfxDeviceClient();
