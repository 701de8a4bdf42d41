/*
 * Stands in for a real graphics device, so that code which issues rendering commands can run
 * without a GPU and be checked afterwards. A test switches on the failures it wants, runs the code
 * against the device, then reads back the log and the recorded draws, both of which grow until
 * they are cleared. Buffers live in ordinary memory, which lets a draw take its own copy of the
 * bytes it used. Simple state such as the viewport, render targets and switches is held in members
 * that the inline getters return directly. Two scope guards handle the process-wide side: one
 * saves and restores the capability record, the other makes a device current for a while.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

// A graphics device for unit tests and benchmarks: it draws nothing, logs every
// operation with its key arguments, backs buffers with memory (UpdateBuffer
// keeps the bytes, BeginBufferWrite maps into them), keeps copies of each
// draw's streams, ranges, declaration and drawn bytes, and lets a test switch
// failures on (buffer maps, surface creation, device loss).
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    struct Call
    {
        // Both strings are owned by the entry, so it stays readable after the objects named in it
        // are gone.
        std::string name;
        std::string arguments;
    };

    // One DrawBuffers call as it arrived, with the bytes of its buffers at the
    // time of the draw.
    struct Draw
    {
        // A plain pointer that does not keep the buffer alive. Compare it for identity, and take
        // the contents from indexBytes, which belongs to this record.
        IndexBuffer* indexBuffer = nullptr;
        // Vectors rather than the caller's pointers: DrawBuffers gets its streams and ranges as
        // pointer and count, and those arrays may be temporaries.
        std::vector<VertexStream> streams;
        std::vector<DrawRange> ranges;
        VertexDeclaration* declaration = nullptr;
        VertexChannelsLayout layout = {};
        ChannelMask channelMask = 0;
        // Copies, so a later write to the same buffer leaves an earlier draw as it was. This
        // matters for dynamic buffers, which are rewritten between draws.
        std::vector<std::vector<uint8_t>> streamBytes;
        std::vector<uint8_t> indexBytes;
        // Drawn through DrawBuffersAgain.
        bool again = false;

        // The bytes of the vertices a range of a non-indexed draw uses, from one stream.
        std::vector<uint8_t> RangeVertexBytes(int range, int stream = 0) const;
        // The indices an indexed range reads.
        std::vector<uint16_t> RangeIndices(int range) const;
    };

    // Buffers of this device: bytes in memory, the mapped range, a name.
    struct BufferMemory
    {
        std::vector<uint8_t> bytes;
        bool mapped = false;
        // Start and length of the mapped range, in bytes. A map at offset 64 with size 32 covers
        // bytes 64 to 95, so bytes must hold at least 96 entries.
        size_t mapOffset = 0;
        size_t mapSize = 0;
        std::string name;
    };

    // dynamicVBOUsage and the minimum sizes go to the GenericDynamicVBO it
    // creates (usage 1 as the OpenGL ES device, 2 as the Metal device).
    explicit RecordingGfxDevice(GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x, int dynamicVBOUsage = 1,
                                uint32_t minVertexBufferBytes = 0, uint32_t minIndexBufferBytes = 0);
    // Defined out of line because DeclarationCache is an incomplete type here: destroying the
    // unique_ptr that holds it needs the full class. An inline or defaulted body in this header
    // would not compile.
    ~RecordingGfxDevice() override;

    // --- what the test reads ---
    const std::vector<Call>& Calls() const { return m_Calls; }
    // Returns a new vector, so the result stays the same when more calls are logged or the log is
    // cleared.
    std::vector<std::string> CallNames() const;
    int CountCalls(const std::string& name) const;
    // The arguments of the last call of that name, or "" when there is none.
    std::string LastArguments(const std::string& name) const;
    // Lets a test do its setup, clear, and then look at just the calls of the step it checks.
    // Recorded draws, the present count and the device state are left alone.
    void ClearCalls() { m_Calls.clear(); }
    // Refers to the live list. A further recorded draw may move the elements, so copy a Draw that
    // has to be held across more drawing.
    const std::vector<Draw>& Draws() const { return m_Draws; }
    void ClearDraws() { m_Draws.clear(); }
    // Static, so no device instance is needed to look at a buffer. The reference shows the current
    // contents, whereas a Draw holds those of its own moment.
    static const BufferMemory& Memory(const GfxBuffer* buffer);
    const VertexChannelsLayout* DeclarationLayout(const VertexDeclaration* declaration) const;
    // Refers to the member itself. Copy it before a step that changes the targets if the two
    // setups are to be compared.
    const RenderTargetSetup& GetRenderTargetSetup() const { return m_RenderTargets; }
    int GetPresentCount() const { return m_PresentCount; }

    // --- switches ---
    // Without the log the device only keeps its draws (benchmarks).
    void SetLogging(bool enabled) { m_Logging = enabled; }
    // Independent of SetLogging: either record can be kept without the other, and both start
    // enabled. Each kept draw holds copies of buffer bytes, so a long run with this on uses more
    // and more memory.
    void SetKeepDraws(bool keep) { m_KeepDraws = keep; }
    // The flag stays set until it is passed false again; it does not fail just one map.
    void SetFailBufferMaps(bool fail) { m_FailBufferMaps = fail; }
    void SetFailSurfaceCreation(bool fail) { m_FailSurfaceCreation = fail; }
    // Validity and recovery are separate flags. Clear this one alone for a loss the device can
    // come back from, and clear the recovery flag as well for a loss that lasts.
    void SetValidState(bool valid) { m_ValidState = valid; }
    // Read directly by IsReadyToRender, and not tied to the valid state: changing one switch
    // leaves the other as it was.
    void SetReadyToRender(bool ready) { m_ReadyToRender = ready; }
    void SetRecoversFromInvalidState(bool recovers) { m_Recovers = recovers; }
    void SetApiLevel(int level) { m_ApiLevel = level; }
    // Time slices of the asynchronous uploader go to this function instead of
    // the process's uploader (null: the uploader's own).
    void SetAsyncUploadSlice(void (*slice)(int timeSliceMs, int bufferSizeMB)) { m_AsyncUploadSlice = slice; }
    // Sees each property sheet handed to ApplyPropertySheetCopy while it is
    // alive (the log keeps only its address).
    void SetPropertySheetObserver(std::function<void(const ShaderPropertySheet&)> observer)
    {
        // One observer is held, so a new one replaces the last. Whatever it captures by reference
        // must live as long as it is installed; passing an empty function takes it out.
        m_SheetObserver = std::move(observer);
    }

    // --- the device ---
    void InvalidateState() override;
    int GetApiLevel() const override { return m_ApiLevel; }
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjection(bool invert) override;
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetCullModeOverride(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    // Returns the stored rectangle whether or not the scissor is enabled, so ask IsScissorEnabled
    // before treating it as in force.
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(ShaderStage stage, int count, const TextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                          TextureWrapMode wrap, int anisoLevel, float mipBias, bool hasMipMaps,
                          ColorSpace colorSpace) override;
    void ApplyPropertySheetCopy(const ShaderPropertySheet& sheet) override;
    // The three arrays run in parallel, indexed by shader stage. The sizes in the brackets are not
    // checked by the compiler, since array parameters are plain pointers, so a caller must supply
    // kShaderStageCount entries in each.
    void SetShaders(GpuProgram* const programs[kShaderStageCount],
                    const GpuProgramParameters* const parameters[kShaderStageCount],
                    const uint8_t* const parameterValues[kShaderStageCount]) override;
    bool IsShaderStageActive(ShaderStage stage) const override;
    void DestroyGpuProgram(GpuProgram* program) override;
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usageMode, int tag, size_t size, const void* data) override;
    // The pointer leads into the buffer's byte vector. Anything that resizes that vector before
    // EndBufferWrite would leave the caller writing to freed memory.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    // Takes its own byte count because a caller may map more than it ends up filling, for example
    // 1024 bytes mapped and 300 written.
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                     const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     ChannelMask channelMask) override;
    // Recorded as DrawBuffers is, the draw marked.
    void DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                          const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                          ChannelMask channelMask) override;
    void RunSkinningJobs(SkinningJobFunction function, SkinningJobOutput* const* jobs, int count) override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poses) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poses, const Matrix4x4f* matrices, int boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* skinBuffer, GPUSkinPoseBuffer* poses,
                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, ChannelMask channelMask,
                   bool lastThisFrame) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurface* source, RenderSurface* destination) override;
    // Takes the pointer by reference, so the caller's own variable can be changed by the call.
    void DiscardContents(RenderSurface*& surface) override;
    RenderSurface* GetActiveRenderColorSurface(int index) const override;
    RenderSurface* GetActiveRenderDepthSurface() const override { return m_RenderTargets.depth; }
    int GetActiveRenderTargetCount() const override { return m_RenderTargets.colorCount; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    int GetRenderSurfaceRecordSize() const override;
    bool CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurface* surface) override;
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
    bool IsValidState() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsReadyToRender() const override { return m_ReadyToRender; }
    bool HandleInvalidState() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurface* color, RenderSurface* depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurface* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void RecreateDeviceResources() override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                uint32_t destinationOffset) override;
    // Texture and buffer targets are kept in arrays of eight slots, so index must lie between 0
    // and 7.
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
    void DispatchComputeProgram(ComputeProgramHandle* program, int x, int y, int z) override;
    void DrawProcedural(GfxPrimitiveType type, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType type, ComputeBufferID argsBuffer,
                                uint32_t argsOffset) override;
    void SetStereoTarget(int eye) override;
    void SetActiveDisplay(int display) override;
    DynamicVBO* CreateDynamicVBO() override;
    void ProcessAsyncUploads(int timeSliceMs, int bufferSizeMB) override;

private:
    // Declared here and defined elsewhere, which keeps its details out of every test that includes
    // this header.
    class DeclarationCache;

    // The attribute makes the compiler check arguments against the format. Its positions count the
    // hidden this pointer: this is 1, name 2, format 3 and the first variable argument 4. A null
    // format stands for a call without arguments. Pass c_str() rather than a std::string, which
    // cannot go through a printf-style argument list.
    void Log(const char* name, const char* format = nullptr, ...) __attribute__((format(printf, 3, 4)));
    // The writable counterpart of Memory, kept private so that tests can look at the bytes but
    // change them through the device's own operations.
    static BufferMemory& MutableMemory(GfxBuffer* buffer);

    std::vector<Call> m_Calls;
    std::vector<Draw> m_Draws;
    std::unique_ptr<DeclarationCache> m_Declarations;
    // The device owns the state objects in these four maps, so callers must not delete the
    // pointers they receive. Each object sits behind a unique_ptr and keeps its address as the map
    // grows. Equal keys share one entry.
    std::map<std::string, std::unique_ptr<DeviceBlendState>> m_BlendStates;
    std::map<std::string, std::unique_ptr<DeviceDepthState>> m_DepthStates;
    std::map<std::string, std::unique_ptr<DeviceStencilState>> m_StencilStates;
    std::map<std::string, std::unique_ptr<DeviceRasterState>> m_RasterStates;
    // The single source for the active depth surface, the target count and GetRenderTargetSetup,
    // so these agree with one another.
    RenderTargetSetup m_RenderTargets;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    // Indexed by shader stage, with null for a stage that has no program. The pointers are not
    // owned, so a slot must not go on naming a program that has been destroyed.
    GpuProgram* m_BoundPrograms[kShaderStageCount] = {};
    ComputeBufferID m_RandomWriteBuffers[8] = {};
    TextureID m_RandomWriteTextures[8] = {};
    // This and the two minimum sizes have no default here, so the constructor must set them.
    int m_DynamicVBOUsage;
    uint32_t m_MinVertexBufferBytes;
    uint32_t m_MinIndexBufferBytes;
    int m_ApiLevel = 2;
    // Not reset by ClearCalls or ClearDraws. Compare two readings instead: 3 before a step and 5
    // after it means two presents.
    int m_PresentCount = 0;
    bool m_Logging = true;
    bool m_KeepDraws = true;
    // Carries the mark from DrawBuffersAgain to the Draw being recorded. It must be false during a
    // plain DrawBuffers, or that draw would be marked too.
    bool m_DrawingAgain = false;
    bool m_FailBufferMaps = false;
    bool m_FailSurfaceCreation = false;
    bool m_ValidState = true;
    bool m_ReadyToRender = true;
    bool m_Recovers = true;
    // A plain function pointer, so a free function or a lambda without captures fits, but a
    // capturing lambda does not.
    void (*m_AsyncUploadSlice)(int, int) = nullptr;
    // Empty until a test installs one. Calling an empty std::function throws, so it has to be
    // tested before use.
    std::function<void(const ShaderPropertySheet&)> m_SheetObserver;
};

// Sets the process-wide capability record for one test and puts the previous
// record back afterwards.
class ScopedGraphicsCaps
{
public:
    // Copies the whole record and changes nothing, so a test starts from the values in force and
    // sets just the fields it cares about.
    ScopedGraphicsCaps() : m_Saved(GetGraphicsCapabilities()) {}
    // Writes the whole record back, including fields changed by other code during the scope.
    // Nested guards must end in reverse order, as local variables do; otherwise the outer values
    // would be overwritten by the inner guard's copy.
    ~ScopedGraphicsCaps() { GetGraphicsCapabilities() = m_Saved; }
    // A copy would restore the record a second time, at whatever moment it happened to be
    // destroyed.
    ScopedGraphicsCaps(const ScopedGraphicsCaps&) = delete;
    ScopedGraphicsCaps& operator=(const ScopedGraphicsCaps&) = delete;

    // Points at the live process-wide record, not at m_Saved, so a write through the guard takes
    // effect at once.
    GraphicsCapabilities* operator->() { return &GetGraphicsCapabilities(); }
    GraphicsCapabilities& Get() { return GetGraphicsCapabilities(); }

private:
    GraphicsCapabilities m_Saved;
};

// Makes a device the current one for a scope.
class ScopedCurrentGfxDevice
{
public:
    // Takes no ownership. Declare the device before this guard, so that the guard is destroyed
    // first and the current device never points to a dead object.
    explicit ScopedCurrentGfxDevice(GfxDevice* device);
    ~ScopedCurrentGfxDevice();
    ScopedCurrentGfxDevice(const ScopedCurrentGfxDevice&) = delete;
    ScopedCurrentGfxDevice& operator=(const ScopedCurrentGfxDevice&) = delete;

private:
    // The device that was current before the scope, kept so it can be put back. It is not owned
    // and must still exist when the scope ends.
    GfxDevice* m_Previous;
};
