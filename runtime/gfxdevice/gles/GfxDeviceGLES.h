/*
 * Declares the device that turns engine rendering calls into OpenGL ES or desktop GL work, along
 * with the state it remembers between calls. Blend, depth, stencil and raster objects live in maps
 * keyed by their descriptions, and plain pointers mark the ones currently in use. Framebuffers and
 * the default vertex array depend on the native context, so they sit in context records, of which
 * one is current at a time. Matrix changes gather as dirty bits until a draw sends them. Init has
 * to run before the rest of the interface is used, because it sets up the call layer and the first
 * context record.
 */
#pragma once

#include <cstring>
#include <map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/ComputeTypes.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/gfxdevice/gles/ComputeBuffersGLES.h"
#include "runtime/gfxdevice/gles/ConstantBufferSetGLES.h"
#include "runtime/gfxdevice/gles/FramebufferManagerGLES.h"
#include "runtime/gfxdevice/gles/MemoryBarriersGLES.h"
#include "runtime/gfxdevice/gles/RenderStatesGLES.h"
#include "runtime/gfxdevice/gles/RenderSurfaceGLES.h"
#include "runtime/gfxdevice/gles/VertexDeclarationGLES.h"

class GlslGpuProgramGLES;

// Byte-wise order of plain descriptions, the key of the render-state maps.
template <class T> struct DescriptionLess
{
    // Compares raw bytes, padding included, so two descriptions with equal fields but different
    // padding would count as different keys. The order only has to be consistent, not numeric: on
    // a little-endian machine the 32-bit value 256 (bytes 0, 1, 0, 0) sorts before 1 (bytes 1, 0,
    // 0, 0), which does a map no harm. T must be plain data whose meaning lies wholly in its own
    // bytes.
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

// The GfxDevice for OpenGL ES 2.0 and 3.x, and through the same code desktop
// OpenGL core. Every GL call goes through its call layer; render targets go
// through the current context's framebuffer manager.
class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    // Renderer type 8, 11 or 17; null when initialisation fails.
    static GfxDevice* Create(GfxDeviceRenderer renderer);

    // Leaves the device without a context record, so Framebuffers() must not be called until Init
    // has run.
    GfxDeviceGLES();
    // Releases GL objects itself, so it has to run on a thread that can take the main context.
    ~GfxDeviceGLES() override;

    // Create calls this once, straight after construction. The level settles both the context
    // version requested from the shell and the renderer type reported afterwards: level 1 stands
    // for ES 2.0, 2 to 4 for ES 3.x, and desktop core is started with 13.
    bool Init(int level);

    // --- the device interface ---
    void InvalidateState() override;
    void BeginPluginEvent() override;
    // Must follow each BeginPluginEvent: without it, the caches would go on describing GL as it
    // was before the plugin ran.
    void EndPluginEvent() override;
    // A level on the device's own scale, not a GL version: a device started for API 3 reports 2.
    int GetApiLevel() const override { return m_Level; }
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    // Nothing is recorded, so neither value has an effect on this device.
    void SetInvertProjection(bool) override {}
    void BlendBarrier() override;

    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    // Recorded without a GL call. A state reset puts it back to false, so a caller that needs it
    // must set it again after InvalidateState.
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override;
    void SetUserFrontFaceFlip(bool flip) override;
    void SetCullModeOverride(int cullMode) override;
    void SetNegativeScaleWinding(bool negative) override;
    // OpenGL ES has no glPolygonMode, so the request is dropped and GetWireframe keeps answering
    // false, on desktop GL as well.
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetLineSmoothing(bool enable);

    void SetViewport(const RectInt& rect) override;
    // The rectangle last passed to SetViewport; nothing is read back from GL.
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    void SetTextures(ShaderStage stage, int count, const TextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                          TextureWrapMode wrap, int anisoLevel, float mipBias, bool hasMipMaps,
                          ColorSpace colorSpace) override;
    void ApplyPropertySheetCopy(const ShaderPropertySheet& sheet) override;
    bool IsShaderStageActive(ShaderStage stage) const override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void RegisterConstantBuffer(int nameID, int sizeInBytes) override;
    void SetShaders(GpuProgram* const programs[kShaderStageCount],
                    const GpuProgramParameters* const parameters[kShaderStageCount],
                    const uint8_t* const parameterValues[kShaderStageCount]) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;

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
    void DrawBuffersAgain(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                          const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                          ChannelMask channelMask) override;

    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poses) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poses, const Matrix4x4f* matrices, int boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* skinBuffer, GPUSkinPoseBuffer* poses,
                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, ChannelMask channelMask,
                   bool lastThisFrame) override;

    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurface* source, RenderSurface* destination) override;
    // The surface comes in by reference, but the caller's pointer is left as it was; only its
    // value goes to the framebuffer manager.
    void DiscardContents(RenderSurface*& surface) override;
    RenderSurface* GetActiveRenderColorSurface(int index) const override;
    RenderSurface* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    RenderSurface* GetBackBufferColorSurface() override;
    RenderSurface* GetBackBufferDepthSurface() override;
    void SetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth) override;
    // The number of bytes a surface record needs. The device casts RenderSurface pointers down to
    // RenderSurfaceGLES without a check, so a record of only the base size would be read past its
    // end.
    int GetRenderSurfaceRecordSize() const override { return int(sizeof(RenderSurfaceGLES)); }
    bool CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurface* surface) override;
    void UpdateRenderSurfaceFlags(RenderSurface*, uint32_t, uint32_t) override {}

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

    // Never reports a loss. Whether resources must be rebuilt is found out in HandleInvalidState,
    // which asks the shell.
    bool IsValidState() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsReadyToRender() const override { return true; }
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurface* color, RenderSurface* depth, int x, int y, int width,
                               int height) override;
    void ResolveDepthIntoTexture(RenderSurface* color, RenderSurface* depth) override;
    void BeforeDrawCall() override;
    void SetBackBufferSize(intptr_t displaySurfaceKey) override;

    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurface* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    // Program names are dropped, while textures, surfaces and buffers have naming calls of their
    // own.
    void SetGpuProgramName(GpuProgram*, const char*) override {}
    void RecreateDeviceResources() override;
    RenderTextureFormat GetDefaultRenderTextureFormat() const override;
    RenderTextureFormat GetDefaultHDRRenderTextureFormat() const override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;

    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                uint32_t destinationOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    // Slot 0 is a real target, so the empty case needs -1: a highest index of 0 already means that
    // one target is set.
    bool HasRandomWriteTargets() const override { return m_Compute.highestRandomWrite != -1; }
    ComputeProgramHandle* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle*& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle* program, ComputeKernel& kernel,
                                        ComputeConstantBufferList& constantBuffers,
                                        ComputeResourceList& resources, bool preResolved) override;
    void CreateComputeConstantBuffers(int count, const int* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeUniform(ComputeProgramHandle* program, const ComputeUniformDesc& uniform, size_t byteSize,
                           const void* data) override;
    void UpdateComputeConstantBufferData(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                         size_t size, const uint8_t* data, const int* sizes,
                                         const int* offsets, const int* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    void DispatchComputeProgram(ComputeProgramHandle* program, int x, int y, int z) override;
    void DrawProcedural(GfxPrimitiveType type, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType type, ComputeBufferID argsBuffer,
                                uint32_t argsOffset) override;
    void SetStereoTarget(int eye) override;
    DynamicVBO* CreateDynamicVBO() override;

    // --- OpenGL ES operations for the shell, the texture code and tests ---
    CallLayerGLES& GetCallLayer() { return m_Layer; }
    // Dereferences the current record without a null check, so it is valid from the first context
    // switch in Init until the destructor clears the records. The manager belongs to that one
    // record; after SetBackBufferSize selects another surface, fetch it again instead of using a
    // reference kept from before.
    FramebufferManagerGLES& Framebuffers() { return m_Contexts.current->framebuffers; }
    const ContextSetGLES& Contexts() const { return m_Contexts; }
    const BlendStateGLES* GetCurrentBlendState() const { return m_BlendState; }
    const DepthStateGLES* GetCurrentDepthState() const { return m_DepthState; }
    // Null after a state reset until a stencil state is set, so callers have to allow for that.
    const DepthStencilStateGLES* GetCurrentStencilState() const { return m_StencilState; }
    const RasterStateGLES* GetCurrentRasterState() const { return m_RasterState; }
    // Keys in the map are unique, so this counts distinct descriptions: three requests of which
    // two are byte-for-byte equal add two entries at most.
    size_t GetBlendStateCount() const { return m_BlendStates.size(); }

    // Finds or creates the record of a texture identifier; with createName a
    // GL texture of the dimension is generated when it has none.
    TextureRecordGLES* FindOrCreateTextureRecord(TextureID texture, int dimension, bool createName);
    // The result can be null for an identifier without a record, and a record can still have a GL
    // name of 0; ResolveColorSurface tests for both.
    TextureRecordGLES* FindTextureRecord(TextureID texture) const;
    // Binds a texture to a unit through the device's unit cache.
    void BindTextureUnit(int unit, uint32_t name, int dimension, int samplerKind);
    // The clear through the device's clear states: GL buffer bits from engine
    // flags 1 colour, 2 depth, 4 stencil.
    void ClearWithStates(bool color, bool depth, bool stencil, const float rgba[4], float depthValue,
                         int stencilValue);
    // The queue holds plain pointers, so a surface has to outlive its entry.
    void QueueMipGeneration(RenderSurfaceGLES* surface);
    // Also runs on every context switch, after the state reset, so queued surfaces do not wait for
    // the next explicit call.
    void GenerateQueuedMips();
    // Adds to the statistics that PresentFrame hands to the shell. SetRenderTargets calls it only
    // for a setup that differs from the pending one or is forced.
    void CountRenderTargetChange();
    // Pixel traffic (render-target copies, uploads, compute writes).
    MemoryBarriersGLES& Barriers() { return m_Barriers; }
    // The program switch of the device's own programs: built-in matrices are
    // set again on the next draw.
    void UseDeviceProgram(uint32_t program)
    {
        // False and 0 say that the program draws no patches, so one with tessellation stages has
        // to go through UseProgramGLES directly.
        UseProgramGLES(program, false, 0);
        m_WorldViewDirty = true;
    }
    // Gives a colour surface record its GL texture or render buffer.
    bool PrepareColorSurface(RenderSurfaceGLES& surface, uint32_t format)
    {
        // Colour and depth surfaces share one routine, and false picks the colour path.
        return CreateSurfaceObjects(surface, format, false);
    }

    // Compute: binds a compute buffer to a storage binding (INT32_MAX binds
    // only its counter) and its hidden counter to an atomic-counter binding
    // at a byte offset of the shared counter buffer (both -1: no counter).
    void BindComputeBufferGLES(ComputeBufferID buffer, int storageBinding, int counterBinding,
                               int counterOffset, bool resetCounter, ComputeBufferUseGLES use);
    const ComputeBufferGLES* FindComputeBuffer(ComputeBufferID buffer) const;
    const ComputeStateGLES& GetComputeState() const { return m_Compute; }

    // Programs: makes a GL program current (the built-in matrices are sent
    // again on the next draw), and writes into a uniform block's shadow.
    void UseProgramGLES(uint32_t program, bool drawsPatches, int patchVertices);
    void WriteUniformBlock(ConstantBufferKey key, int binding, int offset, const void* bytes, int size);
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_CurrentProgram; }
    const ConstantBufferSetGLES& GetConstantBufferSet() const { return m_ConstantBuffers; }
    // The vertex stream source behind the GPU skinning of a draw, for tests.
    uint32_t GetMatrixDirtyBits() const { return m_MatrixDirty; }

private:
    void DrawBuffersWith(IndexBuffer* indexBuffer, const VertexStream* streams, int streamCount,
                         const DrawRange* ranges, int rangeCount, VertexDeclaration* declaration,
                         bool inputsKept);
    // What the device takes a texture unit to hold. ResetDeviceState fills it by position (name,
    // sampler kind, dimension), so reordering the fields would silently change what a reset
    // stores.
    struct TextureUnit
    {
        // After a reset this is kUnknownGLName, which says that the content is not known; that
        // differs from knowing that nothing is bound.
        uint32_t name;
        int32_t samplerKind;
        uint32_t dimension;
    };

    // The caches and the call layer have to be reset together: a cache that claims a state GL does
    // not have would suppress a call that is needed.
    void ResetDeviceState();
    void ApplyBlendState(const BlendStateGLES* state);
    void ApplyDepthState(const DepthStateGLES* state);
    void ApplyRasterState(const RasterStateGLES* state);
    const RasterStateGLES* DeriveRasterState(const RasterStateGLES* state);
    const BlendStateGLES* FindOrCreateBlendState(const BlendStateDesc& desc);
    const RasterStateGLES* FindOrCreateRasterState(const RasterStateDesc& desc);
    void ApplyFrontFace();
    // Expects the native context belonging to the key to be current already. It issues GL work for
    // that context but does not ask the shell to switch.
    void SwitchContext(intptr_t key);
    // GL does not share vertex arrays between contexts, so a name is good only in the context that
    // made it; this is why the name is kept in the record and not in the device.
    uint32_t DefaultVertexArrayFor(ContextRecordGLES& record);
    bool CreateSurfaceObjects(RenderSurfaceGLES& surface, uint32_t format, bool depth);
    TextureRecordGLES* PrepareTextureUpload(TextureID texture, int dimension);
    ComputeBufferGLES* FindComputeBufferRecord(ComputeBufferID buffer) const;
    DataBufferGLES& AtomicCounters();
    void BindRandomWriteImage(int unit, TextureID texture);
    void BindRandomWriteTargetsForDraw();
    void ReleaseComputeState();

    // Declared ahead of the context records and caches that work through it. Members are destroyed
    // in reverse order, so the layer is still there while those go.
    CallLayerGLES m_Layer;
    // Holds the records by pointer, with current and main pointing at entries of the same map. The
    // destructor deletes each record once, through the map, and then clears both pointers.
    ContextSetGLES m_Contexts;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    int m_Level = 0;

    // Unit numbers must stay below kMaxTextureUnitsGLES. The zeros are only a start value: the
    // first reset in Init replaces them with unknown entries.
    TextureUnit m_Units[kMaxTextureUnitsGLES] = {};
    int m_UnitsUsed = 0;
    // -1 is no valid unit number, so it can stand for an active unit that is not known, and the
    // first unit selected after a reset cannot match it.
    int m_ActiveUnit = -1;
    // A fixed set of four names shared by the whole device. The destructor passes all four for
    // deletion where sampler objects exist; GL ignores a name of 0, so unused entries need no
    // test.
    uint32_t m_Samplers[4] = {};

    // The state objects live inside the map nodes. std::map does not move a node when others are
    // added, so pointers to them stay valid as the map grows; erasing an entry would leave the
    // pointers below dangling.
    std::map<BlendStateDesc, BlendStateGLES, DescriptionLess<BlendStateDesc>,
             LabelAllocator<std::pair<const BlendStateDesc, BlendStateGLES>, kMemGfxDevice>>
        m_BlendStates;
    std::map<DepthStateDesc, DepthStateGLES, DescriptionLess<DepthStateDesc>,
             LabelAllocator<std::pair<const DepthStateDesc, DepthStateGLES>, kMemGfxDevice>>
        m_DepthStates;
    std::map<StencilStateDesc, DepthStencilStateGLES, DescriptionLess<StencilStateDesc>,
             LabelAllocator<std::pair<const StencilStateDesc, DepthStencilStateGLES>, kMemGfxDevice>>
        m_StencilStates;
    std::map<RasterStateDesc, RasterStateGLES, DescriptionLess<RasterStateDesc>,
             LabelAllocator<std::pair<const RasterStateDesc, RasterStateGLES>, kMemGfxDevice>>
        m_RasterStates;
    // These four point at the objects the device takes GL to be using now. They own nothing, and
    // they are null until Init's first resets and state creation are done.
    const BlendStateGLES* m_BlendState = nullptr;
    const DepthStateGLES* m_DepthState = nullptr;
    const DepthStencilStateGLES* m_StencilState = nullptr;
    const RasterStateGLES* m_RasterState = nullptr;
    // References for an eight-bit stencil buffer run from 0 to 255, so after a reset the first one
    // set cannot equal -1.
    int32_t m_StencilRef = -1;
    // Init creates this and the four prepared states below once. A reset makes three of them
    // current: depth off, opaque blending and the default raster state.
    const DepthStateGLES* m_DepthOffState = nullptr;
    const BlendStateGLES* m_NoColorState = nullptr;
    const BlendStateGLES* m_OpaqueState = nullptr;
    const DepthStencilStateGLES* m_StencilOffState = nullptr;
    const RasterStateGLES* m_DefaultRasterState = nullptr;
    bool m_SRGBWrite = false;

    RectInt m_Viewport;
    RectInt m_Scissor;
    // Mirrors GL's own scissor switch, and the two must change together. If GL's test were turned
    // off while this stayed true, the next SetScissorRect would skip the enable and drawing would
    // not be clipped.
    bool m_ScissorEnabled = false;

    dynamic_array<RenderSurfaceGLES*> m_MipQueue;

    // Programs and draws.
    enum MatrixDirtyBits : uint32_t
    {
        // Each bit is a separate power of two, so changes combine in one mask: world and
        // projection together give 1 | 4 = 5.
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4,
    };
    void SendBuiltinMatrices(uint32_t dirty);
    void SendBuiltinMatrix(int which, const Matrix4x4f& matrix);

    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParameters = nullptr;
    const BuiltinMatrixParameter* m_BuiltinMatrixRecords = nullptr;
    // Starts at 1 | 2 | 4 = 7, so no matrix counts as already sent before the first draw.
    uint32_t m_MatrixDirty = kWorldDirty | kViewDirty | kProjectionDirty;
    // What the vertex attributes were last bound for by a draw, and the call
    // layer's count of attribute changes right after (a draw again may keep
    // them only while that count stands).
    const GlslGpuProgramGLES* m_InputsProgram = nullptr;
    const VertexDeclaration* m_InputsDeclaration = nullptr;
    // If the count stood at 12 after the last draw and the call layer now reports 13, an attribute
    // was changed in between and the inputs cannot be kept.
    uint32_t m_InputsChangeCount = 0;
    // Tells a real record from the start values: without it, null pointers and a count of 0 could
    // pass for inputs that a draw had bound.
    bool m_InputsBound = false;
    Matrix4x4f m_DrawWorldView;
    // The destructor clears this set explicitly while the main context is current, instead of
    // leaving it to member destruction, which happens after the context records are gone.
    ConstantBufferSetGLES m_ConstantBuffers;
    MemoryBarriersGLES m_Barriers;
    // Released through ReleaseComputeState early in the destructor, before the buffer pool is
    // destroyed.
    ComputeStateGLES m_Compute;
};

// Registers the OpenGL ES device's creator for renderer types 8, 11 and 17.
void RegisterGfxDeviceGLES();
