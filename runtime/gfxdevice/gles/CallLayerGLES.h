#pragma once

#include <cstddef>
#include <cstdint>
#include <pthread.h>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/gfxdevice/gles/EntryPointsGLES.h"
#include "runtime/gfxdevice/gles/RenderStatesGLES.h"
#include "runtime/gfxdevice/gles/TranslationTablesGLES.h"

struct GraphicsCapabilities;

constexpr int kMaxVertexAttributesGLES = 11;
constexpr int kMaxTextureUnitsGLES = 32;
constexpr int kMaxUniformBufferSlotsGLES = 64;
constexpr int kMaxTransformFeedbackSlotsGLES = 4;
constexpr int kMaxStorageBufferSlotsGLES = 24;
constexpr int kMaxAtomicCounterSlotsGLES = 8;
// A cached value that never equals a real object and forces the next call.
constexpr uint32_t kUnknownGLName = 0xFFFFFFFF;

// One attribute location's pointer state (Part of the attribute binding).
struct VertexAttributeStateGLES
{
    uint64_t offset;
    uint32_t stride;
    uint32_t buffer;
    uint8_t packedFormat; // kind | dimension | component-format bits

    bool operator==(const VertexAttributeStateGLES&) const = default;
};

// The GL state the layer set last. While not valid, most wrappers call GL
// unconditionally.
struct StateCacheGLES
{
    uint32_t program;
    uint32_t programDrawsPatches;
    uint32_t framebuffer[2]; // 0 draw, 1 read
    uint32_t buffer[kCachedBufferTargetCountGLES];
    uint32_t uniformBuffer[kMaxUniformBufferSlotsGLES];
    uint32_t transformFeedbackBuffer[kMaxTransformFeedbackSlotsGLES];
    uint32_t storageBuffer[kMaxStorageBufferSlotsGLES];
    uint32_t atomicCounterBuffer[kMaxAtomicCounterSlotsGLES];
    uint32_t vertexArray;
    VertexAttributeStateGLES attributes[kMaxVertexAttributesGLES];
    uint32_t defaultVertexArray;
    uint32_t enabledAttributes;
    uint32_t cullMode;
    uint32_t patchVertices;
    const DepthStencilStateGLES* stencilState;
    uint32_t stencilRef;
    uint64_t enabledCaps;
    uint32_t polygonMode;
    uint32_t activeTextureUnit;
    uint32_t texture[kMaxTextureUnitsGLES];
    uint32_t textureDimension[kMaxTextureUnitsGLES];
    uint32_t sampler[kMaxTextureUnitsGLES];
    void* context;
    pthread_t ownerThread;
    bool valid;
};

// The framebuffer bits record: red, green, blue, alpha, depth, stencil,
// samples, sample buffers, coverage samples, coverage buffers.
struct FramebufferBitsGLES
{
    int32_t red, green, blue, alpha, depth, stencil, samples, sampleBuffers, coverageSamples, coverageBuffers;
};

// The OpenGL ES device's one gateway to GL: the entry points resolved by name
// at start-up, the engine-to-GL tables and the cache of the GL state it set.
// Every wrapper runs on the thread that owns the GL context. The most recently
// initialised layer is the current one that free functions reach.
class CallLayerGLES
{
public:
    CallLayerGLES();
    ~CallLayerGLES();
    CallLayerGLES(const CallLayerGLES&) = delete;
    CallLayerGLES& operator=(const CallLayerGLES&) = delete;

    // Entry points, capability detection into caps (the level may come back
    // lower), translation tables, render-texture formats.
    void Init(GraphicsCapabilities& caps, int& level);
    void LoadEntryPoints(int level);
    bool HasExtension(const char* name) const;
    // Level 1: the driver's string; other levels: " name" per extension.
    EngineString GetExtensionString() const;
    // 0 vendor, 1 renderer, 2 version; empty when the driver gives none.
    const char* GetDriverString(int which) const;
    void Submit(int kind); // 0 glFlush, 1 glFinish

    const EntryPointsGLES& GL() const { return m_GL; }
    EntryPointsGLES& MutableEntryPoints() { return m_GL; }
    const TranslationTablesGLES& Tables() const { return *m_Tables; }
    const GraphicsCapabilities& Caps() const { return *m_Caps; }
    int GetLevel() const { return m_Level; }
    const StateCacheGLES& Cache() const { return m_Cache; }
    // Vertex-input dirty bits the draw path consumes (set when the element
    // array binding changes).
    uint32_t& VertexInputDirty() { return m_VertexInputDirty; }
    // Counts the changes of the vertex attribute state (a vertex array bound,
    // an attribute enabled, disabled or pointed elsewhere, the cache reset):
    // equal counts mean the attributes are as they were.
    uint32_t GetAttributeChangeCount() const { return m_AttributeChanges; }

    // Brings GL and the whole cache into a known state.
    void ResetState(uint32_t defaultFramebuffer, uint32_t defaultVertexArray);

    // Capabilities and fixed-function state.
    void Enable(int cap);
    void Disable(int cap);
    bool IsCapEnabledInCache(int cap) const { return (m_Cache.enabledCaps & (uint64_t(1) << cap)) != 0; }
    void SetCullMode(uint32_t mode);
    void SetPolygonMode(bool wireframe);
    void SetStencilState(const DepthStencilStateGLES* state, uint32_t ref);
    void SetPatchVertices(uint32_t count);
    void Clear(uint32_t glBits, const float color[4], float depth, int stencil);
    int GetInteger(uint32_t pname) const;
    FramebufferBitsGLES GetFramebufferBits() const;

    // Draws (topology is the engine's primitive type).
    void DrawArrays(int topology, int first, int count, int instances);
    void DrawElements(int topology, size_t indexByteOffset, int count, int baseVertex, int instances);
    void DrawCapture(int topology, int count);
    void DrawArraysIndirect(int topology, size_t bufferOffset);

    // Shaders and programs.
    uint32_t CreateShader(int stage, const char* source);
    bool CheckShader(uint32_t& shader);
    void DeleteShader(uint32_t& shader);
    uint32_t CreateProgram();
    uint32_t CreateGraphicsProgram(const uint32_t shaders[5]);
    uint32_t CreateComputeProgram(uint32_t shader);
    void LinkProgram(uint32_t program);
    bool CheckProgram(uint32_t& program);
    void DeleteProgram(uint32_t& program);
    void UseProgram(uint32_t program, bool drawsPatches);
    void SetObjectLabel(int kind, uint32_t object, int length, const char* text);
    void GetObjectLabel(int kind, uint32_t object, int bufferSize, int* length, char* text);

    // Framebuffers and render buffers (target 0 draw, 1 read).
    uint32_t CreateFramebuffer();
    uint32_t GetFramebufferBinding(int target) const { return m_Cache.framebuffer[target]; }
    void BindFramebuffer(int target, uint32_t framebuffer);
    bool CheckFramebufferStatus(uint32_t framebuffer);
    void DeleteFramebuffer(uint32_t& framebuffer, uint32_t replacement);
    void SetDrawBuffers(int count, const uint32_t* buffers);
    void BlitFramebuffer(uint32_t source, int readBuffer, uint32_t destination, uint32_t intermediate,
                         const RectInt& sourceRect, const RectInt& destinationRect, int bufferKind);
    void BlitFramebufferSimple(uint32_t source, int readBuffer, uint32_t destination, int width, int height,
                               int bufferKind);
    uint32_t CreateRenderbuffer(int samples, uint32_t format, int width, int height);
    void DeleteRenderbuffer(uint32_t& renderbuffer);

    // Buffers; target indices are BufferTargetGLES values.
    uint32_t BindBuffer(uint32_t buffer, int target);
    void BindElementArrayBuffer(uint32_t buffer);
    void BindDrawIndirectBuffer(uint32_t buffer);
    void BindUniformBuffer(int slot, uint32_t buffer);
    void BindTransformFeedbackBuffer(int slot, uint32_t buffer);
    void BindShaderStorageBuffer(int slot, uint32_t buffer);
    void BindAtomicCounterBuffer(int slot, uint32_t buffer);
    uint32_t CreateBuffer(int target, size_t size, const void* data, uint32_t usage);
    void BufferData(uint32_t buffer, int target, size_t size, const void* data, uint32_t usage);
    void BufferSubData(uint32_t buffer, int target, size_t offset, size_t size, const void* data);
    void* MapBufferRange(uint32_t buffer, int target, size_t offset, size_t size, uint32_t access);
    void UnmapBuffer(uint32_t buffer, int target);
    void FlushMappedBufferRange(uint32_t buffer, int target, size_t offset, size_t size);
    void CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset,
                           size_t destinationOffset, size_t size);
    void ClearBuffer(uint32_t buffer, int target);
    void ClearBufferSubData(uint32_t buffer, int target, size_t offset, size_t size);
    void DeleteBuffer(uint32_t& buffer);

    // Vertex arrays.
    uint32_t CreateVertexArray();
    void DeleteVertexArray(uint32_t& array);
    void BindVertexArray(uint32_t array);
    bool IsVertexArray(uint32_t array) const;

    // Vertex attributes (kind 0 float, 1 normalised, 2 integer).
    void EnableVertexAttribute(int location, uint32_t buffer, int kind, int components, int channelFormat,
                               uint32_t stride, uint64_t offset);
    void DisableVertexAttribute(int location);

    // Texture units and textures (dimension is the engine's TextureDimension).
    void ActiveTexture(int unit);
    void BindTexture(uint32_t texture, int dimension);
    void BindTextureToUnit(int unit, uint32_t texture, int dimension);
    uint32_t GenTexture();
    uint32_t CreateTexture(int dimension, uint32_t format, int mipCount, int width, int height, int depth);
    // Returns the usable mip count.
    int AllocateTexture(uint32_t texture, int dimension, uint32_t format, int mipCount, int width, int height,
                        int depth);
    void UploadTexture(uint32_t texture, int dimension, int face, uint32_t format, int level, int width,
                       int height, int depth, size_t byteSize, const void* data);
    void UploadTextureSubImage(uint32_t texture, int dimension, uint32_t format, int level, int x, int y,
                               int z, int width, int height, int depth, size_t byteSize, const void* data);
    void GenerateMipmap(uint32_t texture, int dimension);
    // shadowCompare: 0 compare, 1 none, other values leave it; sRGBDecode: 1
    // skip, 0 decode, other values leave it.
    void SetTextureSamplerState(int dimension, int filter, int wrap, int anisotropy, bool hasMips,
                                int shadowCompare, float mipBias, int sRGBDecode);
    void SetTextureSwizzle(uint32_t texture, int dimension, uint32_t swizzle);
    void DeleteTexture(uint32_t& texture);
    uint32_t CreateSampler(int filter, int wrap, int anisotropy);
    void DeleteSampler(uint32_t& sampler);
    void BindSampler(int unit, uint32_t sampler);
    bool CreateSparseTexture(int dimension, uint32_t format, int mipCount, int width, int height,
                             int* tileWidth, int* tileHeight, int* tailLevel);
    void CommitTexturePage(int dimension, int level, int x, int y, int z, int width, int height, int depth,
                           bool commit);

private:
    uint32_t GenericTarget(int target) const;
    bool IsDesktop() const { return m_Level >= 6; }
    bool IsES() const { return m_Level >= 1 && m_Level <= 4; }

    EntryPointsGLES m_GL;
    TranslationTablesGLES* m_Tables;
    GraphicsCapabilities* m_Caps;
    StateCacheGLES m_Cache;
    int m_Level = 0;
    uint32_t m_VertexInputDirty = 0;
    uint32_t m_AttributeChanges = 0;
};

CallLayerGLES* GetCurrentCallLayerGLES();
