#pragma once

#include <atomic>
#include <cstring>
#include <map>

#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/metal/BufferMetal.h"
#include "runtime/gfxdevice/metal/StateKeysMetal.h"

class GpuProgramMetal;
struct BuiltinMatrixParameter;
class ImageReference;

// The device's render-surface record (48 bytes): the common part, then the
// colour or depth texture and the second texture (a colour surface's
// multisample resolve texture, a depth surface's stencil texture), both held
// with a reference.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    MetalTexture* texture;
    MetalTexture* secondTexture;
};
static_assert(sizeof(RenderSurfaceMetal) == 48, "the Metal surface record is 48 bytes");

// Surface flag bits this device reads besides kSurfaceCreateFailed (0x40,
// which also marks surfaces whose textures come from outside).
enum RenderSurfaceFlagsMetal : int32_t
{
    kSurfaceHasMipMaps = 0x2,
    kSurfaceSRGB = 0x4,
    kSurfaceNoStorage = 0x40,
    kSurfaceGenerateMips = 0x80,
};

// The frame numbers the device and the completion handlers share: the frame
// being recorded and the last one the GPU completed.
extern std::atomic<uint32_t> MetalFrameCounter;
extern std::atomic<uint32_t> MetalCompletedFrame;

// A registered texture: the Metal texture (held) and its sampler key.
struct MetalTextureEntry
{
    MetalTexture* texture;
    MetalSamplerKey sampler;
};
static_assert(sizeof(MetalTextureEntry) == 16, "texture entries are 16 bytes");

// The GfxDevice over Metal. One per process: its command buffer, encoder and
// back-buffer records are module state the shell's frame calls reach too.
class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    // --- the device interface ---
    void InvalidateState() override;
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
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserFrontFaceFlip(bool flip) override;
    void SetCullModeOverride(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetNegativeScaleWinding(bool negative) override;
    void SetDepthBias(float bias, float slopeBias) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionPassedIn; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_ViewportPassedIn; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return m_ScissorPassedIn; }

    void SetTextures(ShaderStage stage, int count, const TextureBinding* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                          TextureWrapMode wrap, int anisoLevel, float mipBias, bool hasMipMaps,
                          ColorSpace colorSpace) override;
    void ApplyPropertySheetCopy(const ShaderPropertySheet& sheet) override;
    bool IsShaderStageActive(ShaderStage stage) const override;
    void DestroySubProgramData(void* programData) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetShaders(GpuProgram* const programs[kShaderStageCount],
                    const GpuProgramParameters* const parameters[kShaderStageCount],
                    const uint8_t* const parameterValues[kShaderStageCount]) override;
    // SetShaders past the case of a vertex and a fragment stream of one run
    // each into the planned block (apart, so that the case needs no saved
    // registers).
    __attribute__((noinline)) void
    SetShadersPlanned(GpuProgram* const programs[kShaderStageCount],
                      const GpuProgramParameters* const parameters[kShaderStageCount],
                      const uint8_t* const parameterValues[kShaderStageCount]);
    // The planned stages' streams into the planned block just started.
    __attribute__((noinline)) void
    ApplyPlannedStageValues(const uint8_t* const parameterValues[kShaderStageCount]);
    // SetShaders past the case of the bound programs and parameters bound
    // again while their plans hold (apart, so that case stays light).
    __attribute__((noinline)) void
    SetShadersChecked(GpuProgram* const programs[kShaderStageCount],
                      const GpuProgramParameters* const parameters[kShaderStageCount],
                      const uint8_t* const parameterValues[kShaderStageCount], bool sameBindings);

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
    // DrawBuffers past the case of a draw like the last one (apart, so that
    // case stays light).
    __attribute__((noinline)) void DrawBuffersChecked(IndexBuffer* indexBuffer, const VertexStream* streams,
                                                      int streamCount, const DrawRange* ranges,
                                                      int rangeCount, VertexDeclaration* declaration,
                                                      ChannelMask channelMask);

    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) override {}
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int) override {}
    void SkinOnGPU(const VertexStreamSource&, VertexBuffer*, GPUSkinPoseBuffer*, VertexBuffer*, int, int,
                   ChannelMask, bool) override
    {
    }

    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurface* source, RenderSurface* destination) override;
    void DiscardContents(RenderSurface*& surface) override;
    RenderSurface* GetActiveRenderColorSurface(int index) const override;
    RenderSurface* GetActiveRenderDepthSurface() const override { return m_Setup.depth; }
    int GetActiveRenderTargetCount() const override { return m_Setup.colorCount; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    int GetRenderSurfaceRecordSize() const override { return int(sizeof(RenderSurfaceMetal)); }
    bool CreateColorSurfacePlatform(RenderSurface* surface, RenderTextureFormat format) override;
    bool CreateDepthSurfacePlatform(RenderSurface* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurface* surface) override;
    void CopyRenderSurfaceRecord(RenderSurface* destination, const RenderSurface* source) override;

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

    bool IsValidState() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsReadyToRender() const override { return true; }
    void FinishRendering() override {}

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
    void RecreateDeviceResources() override {}
    void* GetNativeGfxDevice() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void* GetRenderThreadQueue() override { return nullptr; }
    void SetActiveDisplay(int) override {}

    // Compute and procedural draws: this device has none.
    void SetComputeBufferData(ComputeBufferID, const void*, size_t) override {}
    void GetComputeBufferData(ComputeBufferID, void*, size_t) override {}
    void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) override {}
    void SetRandomWriteTargetTexture(int, TextureID) override {}
    void SetRandomWriteTargetBuffer(int, ComputeBufferID) override {}
    void ClearRandomWriteTargets() override {}
    bool HasRandomWriteTargets() const override { return false; }
    ComputeProgramHandle* CreateComputeProgram(const uint8_t*, size_t) override { return nullptr; }
    void DestroyComputeProgram(ComputeProgramHandle*& program) override { program = nullptr; }
    void ResolveComputeProgramResources(ComputeProgramHandle*, ComputeKernel&, ComputeConstantBufferList&,
                                        ComputeResourceList&, bool) override
    {
    }
    void CreateComputeConstantBuffers(int, const int*, ConstantBufferHandle*) override {}
    void DestroyComputeConstantBuffers(int, ConstantBufferHandle*) override {}
    void CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) override {}
    void DestroyComputeBuffer(ComputeBufferID) override {}
    void UpdateComputeConstantBufferData(int, ConstantBufferHandle*, uint32_t, size_t, const uint8_t*,
                                         const int*, const int*, const int*) override
    {
    }
    void UpdateComputeResources(const ComputeResourceBindings&) override {}
    void DispatchComputeProgram(ComputeProgramHandle*, int, int, int) override {}
    void DrawProcedural(GfxPrimitiveType, int, int) override {}
    void DrawProceduralIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) override {}
    void SetStereoTarget(int) override {}
    DynamicVBO* CreateDynamicVBO() override;

    // --- Metal operations of the frame, the passes and the draws ---

    // Binds a setup without comparing it with the current one.
    void SetRenderTargetSetupMetal(const RenderTargetSetup& setup);
    void BeginRenderPassMetal(uint32_t clearFlags, const float clearColor[4], int clearStencil,
                              float clearDepth);
    // Opens a pass of the bound targets unless one is open (in line, with
    // the module state: every draw asks).
    inline void EnsureRenderPassMetal();
    void BeginDefaultRenderPassMetal();
    void EndRenderPassMetal();
    bool IsRenderPassOpen() const;
    const RenderTargetSetup& GetCurrentSetup() const { return m_Setup; }
    // The viewport and scissor as applied to the encoder (top-down rows on
    // the back buffer).
    RectInt GetAppliedViewport() const { return m_AppliedViewport; }
    RectInt GetAppliedScissor() const { return m_AppliedScissor; }

    // The bound targets, one of their surfaces or a program changed: the
    // next draw works out the pipeline's target fields and its key again.
    void ForgetPipelineInputs()
    {
        m_PipelineTargetsValid = false;
        m_LastPipelineInputsValid = false;
        m_ReadyEncoder = nullptr;
    }

    MetalConstantBufferRing& ConstantRing() { return m_ConstantRing; }
    MetalTextureEntry* FindTextureEntry(TextureID texture) const;
    void RegisterTexture(TextureID texture, MetalTexture* metalTexture, bool markExternal);
    void UnregisterTexture(TextureID texture);
    bool BindTextureMetal(int stage, int unit, int samplerUnit, TextureID texture);

    MetalRenderPipelineState* GetPipelineStateMetal(const MetalPipelineKey& key);
    MetalDepthStencilState* GetDepthStencilStateMetal(const MetalDepthStencilKey& key);
    MetalSamplerState* GetSamplerStateMetal(const MetalSamplerKey& key);
    void ApplyRasterStateMetal(MetalRenderCommandEncoder* encoder);
    void ApplyDepthStencilMetal(MetalRenderCommandEncoder* encoder, bool hasDepth, bool hasStencil);
    void RebindTexturesMetal();
    size_t GetPipelineCount() const { return m_Pipelines.size(); }
    size_t GetSamplerCount() const { return m_Samplers.size(); }

    GpuProgramMetal* GetBoundProgram(int stage) const { return m_Programs[stage]; }
    void SetVerboseLogging(bool on) { m_Verbose = on; }
    bool IsVerboseLogging() const { return m_Verbose; }

    // The image of a surface's region (rows top-down), after the frame's work
    // finished; false for a surface without a texture.
    bool ReadSurfaceMetal(RenderSurface* surface, int x, int y, int width, int height, class Image& out);

private:
    template <class T> struct BytesLess
    {
        bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
    };
    template <class K, class V>
    using BytesMap = std::map<K, V, BytesLess<K>, LabelAllocator<std::pair<const K, V>, kMemGfxDevice>>;

    void MapRect(const RectInt& rect, RectInt& out) const;
    void ApplyViewport();
    void ApplyScissor();
    void UploadTextureMetal(TextureID texture, int dimension, TextureFormat format, const uint8_t* data,
                            int faceBytes, int width, int height, int depth, int mipCount, int colorSpace);
    void StartNewCommandBuffer();
    void ResetLoadActionsForRead();

    MetalConstantBufferRing m_ConstantRing;

    // Programs of stages 1-5 (0 unused) and their parameters.
    GpuProgramMetal* m_Programs[kShaderStageCount] = {};
    const GpuProgramParameters* m_Parameters[kShaderStageCount] = {};
    uint32_t m_StagesWithPrograms = 0;   // bit s: m_Programs[s] is set
    uint32_t m_StagesWithParameters = 0; // bit s: m_Parameters[s] too
    // What SetShaders found for the bound stages with parameters while each
    // of them has its plan (m_StagePlansValid): what the plans say, kept
    // with each stage, and the block they reserve, so that SetShaders
    // binding them again and the draws through them only check that no
    // parameters changed since.
    struct PlannedStageMetal
    {
        const GpuProgramParameters* parameters;
        GpuProgramMetal* program;
        int32_t stage;
        // Where the plan puts the built-in matrices.
        uint32_t builtinMask;
        uint32_t builtinOffsets[6];
        // All six, one after the other in their own order (as most programs
        // have them).
        bool builtinsInOrder;
        // A plan of one run (oneRun): the run's place in the stream, its
        // first index, its float4s, its place in the block and the bytes of
        // the stream's value sections.
        bool oneRun;
        uint32_t runOffset;
        uint32_t runExpected;
        uint32_t runCount;
        uint32_t runDestInBlock;
        uint32_t valueBytes;
    };
    PlannedStageMetal m_PlannedStages[kShaderStageCount - 1] = {};
    uint32_t m_PlannedStageCount = 0;
    // The planned stages that write built-in matrices, by their index.
    uint8_t m_PlannedBuiltinStages[kShaderStageCount - 1] = {};
    uint32_t m_PlannedBuiltinCount = 0;
    // The planned stages are a vertex and a fragment stage (in that order),
    // each of one run.
    bool m_PlannedPairOfRuns = false;
    // The planned pair's runs, when each is of four, eight, twelve or
    // sixteen values and no other stage has a program or parameters bound,
    // as SetShaders copies and checks them: side by side, with no other test
    // (m_PlannedPairOfGroups, cleared with
    // m_StagePlansValid).
    struct PlannedRunMetal
    {
        uint32_t lanes[4]; // the run's first four index words
        uint32_t offset;   // its first index word's place in the stream
        uint32_t destInBlock;
        uint32_t groups; // of four values
        uint32_t valueBytes;
    };
    PlannedRunMetal m_PlannedRuns[2] = {};
    bool m_PlannedPairOfGroups = false;
    // One planned stage writes built-in matrices, all six in order.
    bool m_PlannedBuiltinsInOrder = false;
    // That stage and the place of its first matrix in its constants.
    int32_t m_PlannedBuiltinStage = 0;
    uint32_t m_PlannedBuiltinOffset = 0;
    // And the bound stages are a vertex and a fragment stage (most draws).
    bool m_PlannedCommonDraw = false;
    bool m_StagePlansValid = false;
    size_t m_PlannedBlockSize = 0;
    size_t m_PlannedStageOffsets[6] = {};
    uint64_t m_PlannedEdits = 0; // the parameters' edit count then
    bool PlannedStagesHold() const;
    void PlanBoundStages();
    void ApplyPlannedStages(MetalRenderCommandEncoder* encoder);

    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    int32_t m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    // Either to be applied again: the ready encoder (which stands for both
    // applied) is let go too.
    void MarkRasterDirty()
    {
        m_RasterDirty = true;
        m_ReadyEncoder = nullptr;
    }
    void MarkDepthStencilDirty()
    {
        m_DepthStencilDirty = true;
        m_ReadyEncoder = nullptr;
    }

    BytesMap<BlendStateDesc, DeviceBlendState> m_BlendStates;
    BytesMap<DepthStateDesc, DeviceDepthState> m_DepthStates;
    BytesMap<StencilStateDesc, DeviceStencilState> m_StencilStates;
    BytesMap<RasterStateDesc, DeviceRasterState> m_RasterStates;
    BytesMap<MetalPipelineKey, MetalRenderPipelineState*> m_Pipelines;
    // The last draw's pipeline and its key (pipelines live as long as the
    // cache, so the pointer stays good).
    MetalPipelineKey m_LastPipelineKey;
    MetalRenderPipelineState* m_LastPipeline = nullptr;
    bool m_LastPipelineKeyValid = false;
    // What the last key was made of besides the targets: a draw with the
    // same inputs on the same targets takes the last pipeline without
    // building a key. Compared field by field, so it needs no zero-filling.
    struct PipelineInputsMetal
    {
        const GpuProgramMetal* vertexProgram;
        const GpuProgramMetal* fragmentProgram;
        const VertexDeclarationMetal* declaration;
        const DeviceBlendState* blend;
        const DeviceDepthState* depth;
        // The channel mask, and the key's four stride bytes above it: one
        // word, made in a register, as two narrow stores read back as one
        // wide load stall the draw.
        uint64_t maskAndStrides;
    };
    PipelineInputsMetal m_LastPipelineInputs = {};
    bool m_LastPipelineInputsValid = false;
    // The key's target fields (formats and sample count) and the depth and
    // stencil presence of the bound targets, worked out once per pass and
    // again whenever a bound surface may have changed.
    void UpdatePipelineTargets();
    // A draw like the last one of a planned vertex and fragment pair whose
    // ring, stream and encoder all take it without a call: bound, committed
    // and counted, its six matrices left for the caller to write last where
    // `matrices` says. False, with nothing done, when any step would call
    // out.
    bool DrawQuietly(MetalRenderCommandEncoder* encoder, IndexBuffer* indexBuffer, const VertexStream& stream,
                     const DrawRange& range, uint8_t*& matrices);
    // A draw like the last one that DrawQuietly did not take.
    __attribute__((noinline)) void DrawLikeLast(MetalRenderCommandEncoder* encoder, IndexBuffer* indexBuffer,
                                                const VertexStream& stream, const DrawRange& range);
    // The streams and draw of a draw of one range from one stream.
    void DrawOneRange(MetalRenderCommandEncoder* encoder, IndexBuffer* indexBuffer,
                      const VertexStream& stream, const DrawRange& range, bool usesDefaultStream,
                      uint32_t frame);
    bool m_PipelineTargetsValid = false;
    bool m_TargetsHaveDepth = false;
    bool m_TargetsHaveStencil = false;
    uint64_t m_TargetColorFormats[8] = {};
    uint64_t m_TargetDepthFormat = 0;
    uint64_t m_TargetStencilFormat = 0;
    uint32_t m_TargetSampleCount = 1;
    const VertexChannelBindings& MaskBindings(ChannelMask mask);
    VertexChannelBindings m_MaskBindings;
    ChannelMask m_MaskBindingsMask = 0;
    bool m_MaskBindingsValid = false;
    BytesMap<MetalDepthStencilKey, MetalDepthStencilState*> m_DepthStencilStates;
    BytesMap<MetalSamplerKey, MetalSamplerState*> m_Samplers;

    // Last vertex buffer and offset bound at indices 1-4.
    const MetalBuffer* m_BoundVertexBuffers[4] = {};
    int64_t m_BoundVertexOffsets[4] = {-1, -1, -1, -1};
    TextureID m_BoundTextures[kShaderStageCount][32] = {};
    bool m_TexturesDirty = true;
    const MetalRenderPipelineState* m_BoundPipeline = nullptr;
    // The encoder of the last draw that found its pass open, its pipeline
    // bound, the key's inputs from the device's state (programs, blend,
    // depth) as the last key had them, its raster, depth-stencil and texture
    // state applied and the bound stages planned; null once any of these
    // may have changed. A draw of the same declaration and stream layout
    // through it goes straight to its constants and draw.
    MetalRenderCommandEncoder* m_ReadyEncoder = nullptr;

    VertexDeclarationCacheMetal m_VertexDeclarations;
    MetalBuffer* m_DefaultVertexBuffer = nullptr;
    ChannelInfo m_DefaultChannel;

    RenderTargetSetup m_Setup;
    RectInt m_ViewportPassedIn;
    RectInt m_ScissorPassedIn;
    RectInt m_AppliedViewport;
    RectInt m_AppliedScissor;
    int64_t m_BackBufferFrame = -1;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_Verbose = false;

    Matrix4x4f m_ProjectionPassedIn;
    uint32_t m_MatrixDirty = 3; // bit 0 world, bit 1 view
    // Built-in matrices 0, 3 and 5 as last computed (bit i set while matrix
    // i is up to date).
    Matrix4x4f m_Builtins[6];
    uint32_t m_BuiltinsValid = 0;
    // Bit i: matrix i was computed for a world with the first three columns
    // of m_WorldColumns and the view and projection of now, so only its
    // parts that follow the world's translation are out of date.
    uint32_t m_BuiltinsMoved = 0;
    // The kept matrices (bits 0, 3 and 5) a draw whose world only moved can
    // work out from what is kept, as the last computation left them.
    uint32_t m_MovableBuiltins = 0;
    Matrix4x4f m_WorldColumns; // the world of the last full computation
    bool m_WorldColumnsKnown = false;
    // The first three terms of each column of the model-view's inverse as a
    // product (the world's inverse times the view's).
    Matrix4x4f m_InverseFirstTerms;
    // Their transpose, and the view inverse's last row (what the world
    // inverse's last column is multiplied by), for a moving world's draw.
    Matrix4x4f m_InverseFirstTermsTransposed;
    float m_InverseLastFactors[4] = {};
    bool m_WorldSingular = false; // with m_WorldDeterminant
    // How the model-view's inverse was last found: all zeros, inverted
    // itself, or as the product.
    enum ModelViewInverseKind : uint8_t
    {
        kModelViewInverseZero,
        kModelViewInverseOwn,
        kModelViewInverseProduct,
    };
    ModelViewInverseKind m_ModelViewInverseKind = kModelViewInverseZero;
    float m_WorldDeterminant = 0; // of the world's 3 x 3 part, with m_Builtins[3]
    // The view's affine inverse and determinant, kept until the view changes.
    Matrix4x4f m_ViewInverse;
    float m_ViewDeterminant = 0;
    bool m_ViewInverseValid = false;
    // Writes the matrices of the mask's bits at their offsets in the stage's
    // constants.
    void WriteBuiltinMatrices(uint32_t mask, const uint32_t* offsets, uint8_t* constants);
    // The same, each matrix found as the state of its parts says (apart, so
    // the moving world's case stays light).
    __attribute__((noinline)) void WriteBuiltinMatricesAfresh(uint32_t mask, const uint32_t* offsets,
                                                              uint8_t* constants);
    // The same for a world that only moved since every matrix of `needed`
    // was worked out (the fast case of WriteBuiltinMatrices).
    __attribute__((always_inline)) inline void
    WriteMovedBuiltins(uint32_t mask, uint32_t needed, const uint32_t* offsets, uint8_t* constants);
    // WriteBuiltinMatrices of all six in order from `constants` on.
    void WriteBuiltinMatricesInOrder(uint8_t* constants);
};

// The entry points of the shell's Metal frame.
GfxDevice* CreateGfxDeviceMetal();
void StartFrameMetal(RenderSurface* color, RenderSurface* depth);
// The frame's command buffer (the caller's reference), or null; the caller
// commits it.
MetalCommandBuffer* EndFrameMetal();
void SetRenderTargetSetupMetal(const RenderTargetSetup& setup);
// The current command buffer, or null; not retained for the caller.
MetalCommandBuffer* TavroGetCurrentMetalCommandBuffer();
// Prints the capability lines and fills the capability record.
void InitCapsMetal(MetalDevice* device);

// Display surface records over outside textures (no storage of their own).
RenderSurface* InitDisplaySurfaceMetal(bool color, int width, int height, bool backBuffer);
RenderSurface* InitSurfaceFromTextureMetal(RenderSurface* record, bool color, TextureDimension dimension,
                                           TextureID texture, MetalTexture* metalTexture, int32_t flags,
                                           int width, int height, int samples, bool backBuffer);
TextureID RegisterSurfaceTextureMetal(RenderSurface* surface, MetalTexture* texture);
void RegisterTextureMetal(TextureID texture, MetalTexture* metalTexture);

// The copy of the engine's back buffer into the display's colour texture.
struct MetalFinalBlit
{
    MetalLibrary* library = nullptr;
    MetalFunction* vertexFunction = nullptr;
    MetalFunction* fragmentFunction = nullptr;
    MetalBuffer* vertices = nullptr;
    MetalBuffer* indices = nullptr;
    MetalVertexDescriptor vertexDescriptor;
    MetalRenderPipelineState* pipeline = nullptr;
    uint32_t pipelineFormat = 0;
    bool prepared = false;
    MetalTexture* target = nullptr; // not held: the display's

    static void Prepare(MetalFinalBlit& blit, GfxDeviceMetal& device, RenderSurface* displayColor);
    static void Draw(MetalFinalBlit& blit, GfxDeviceMetal& device, TextureID texture);
    static void Release(MetalFinalBlit& blit);
};

// The source of the final blit's library (its length, with the NUL, is 658).
extern const char kMetalFinalBlitSource[];
extern const size_t kMetalFinalBlitSourceLength;

// Registers the Metal device's creator for renderer type 16.
void RegisterGfxDeviceMetal();
