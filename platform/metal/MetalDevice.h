#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/metal/MetalTypes.h"

// A recording stand-in for the Metal framework: the framework bundle and its
// classes, the system's default device, command queues, command buffers with
// their render and blit encoders, buffers and textures in real memory,
// libraries compiled from source (a function finder, no compiler), render
// pipeline, depth-stencil and sampler states keeping their descriptors, and
// the Metal layer with its drawables. Every call is checked and appended to
// the call log; a refused call is logged as refused and answers null. Draws
// are recorded, not rasterised; load-action clears, stores, resolves, region
// writes and reads, copies and mip generation work on the textures' bytes.
//
// There is no Metal on this machine unless a test says so
// (MetalSetSystemAvailability). Command buffers complete at commit unless the
// "GPU" thread is switched on (MetalSetGpuThread); completion handlers then
// run on that thread. Everything else is for one thread at a time.

// Every object is reference counted: made with one reference, freed when the
// last goes. Released pointers may be null.
struct MetalObject
{
    virtual ~MetalObject() = default;
    std::atomic<int> references{1};
    std::string label;
};
MetalObject* MetalRetain(MetalObject* object);
void MetalRelease(MetalObject* object);
void MetalSetLabel(MetalObject* object, const char* label);

// What a refused compile or creation reports.
struct MetalError
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// ---- the framework bundle and its classes ----

// Whether the framework bundle exists and whether it has a device.
void MetalSetSystemAvailability(bool framework, bool device);
// Loads the bundle at the path: false unless the framework exists there.
bool MetalBundleLoad(const char* path);
void MetalBundleUnload();
bool MetalBundleIsLoaded();

// A class of the loaded bundle found by name: the descriptor classes.
struct MetalClass
{
    const char* name;
};
// Null when the bundle is not loaded or has no class of that name.
const MetalClass* MetalClassNamed(const char* name);

// ---- descriptors (plain records, as the framework's descriptor objects) ----

struct MetalTexture;
struct MetalFunction;

struct MetalTextureDescriptor
{
    uint32_t textureType = kMTLTextureType2D;
    uint32_t pixelFormat = kMTLPixelFormatBGRA8Unorm;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t arrayLength = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
};

struct MetalRenderPassAttachmentDescriptor
{
    MetalTexture* texture = nullptr; // not retained, as the descriptor is short-lived
    uint32_t level = 0;
    uint32_t slice = 0;
    uint32_t loadAction = kMTLLoadActionDontCare;
    uint32_t storeAction = kMTLStoreActionDontCare;
    MetalTexture* resolveTexture = nullptr;
    MetalClearColor clearColor;
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

struct MetalRenderPassDescriptor
{
    static constexpr int kMaxColorAttachments = 8;
    MetalRenderPassAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    MetalRenderPassAttachmentDescriptor depthAttachment;
    MetalRenderPassAttachmentDescriptor stencilAttachment;
};

struct MetalRenderPipelineColorAttachmentDescriptor
{
    uint32_t pixelFormat = kMTLPixelFormatInvalid;
    bool blendingEnabled = false;
    uint32_t sourceRGBBlendFactor = kMTLBlendFactorOne;
    uint32_t destinationRGBBlendFactor = kMTLBlendFactorZero;
    uint32_t rgbBlendOperation = kMTLBlendOperationAdd;
    uint32_t sourceAlphaBlendFactor = kMTLBlendFactorOne;
    uint32_t destinationAlphaBlendFactor = kMTLBlendFactorZero;
    uint32_t alphaBlendOperation = kMTLBlendOperationAdd;
    uint32_t writeMask = kMTLColorWriteMaskAll;
};

struct MetalVertexAttributeDescriptor
{
    uint32_t format = kMTLVertexFormatInvalid;
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};

struct MetalVertexBufferLayoutDescriptor
{
    uint32_t stride = 0;
    uint32_t stepFunction = kMTLVertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};

struct MetalVertexDescriptor
{
    static constexpr int kMaxAttributes = 31;
    static constexpr int kMaxLayouts = 31;
    MetalVertexAttributeDescriptor attributes[kMaxAttributes];
    MetalVertexBufferLayoutDescriptor layouts[kMaxLayouts];
};

struct MetalRenderPipelineDescriptor
{
    MetalFunction* vertexFunction = nullptr;
    MetalFunction* fragmentFunction = nullptr;
    MetalVertexDescriptor vertexDescriptor;
    bool hasVertexDescriptor = false;
    MetalRenderPipelineColorAttachmentDescriptor colorAttachments[8];
    uint32_t depthAttachmentPixelFormat = kMTLPixelFormatInvalid;
    uint32_t stencilAttachmentPixelFormat = kMTLPixelFormatInvalid;
    uint32_t sampleCount = 1;
    std::string label;
};

struct MetalStencilDescriptor
{
    uint32_t stencilCompareFunction = kMTLCompareFunctionAlways;
    uint32_t stencilFailureOperation = kMTLStencilOperationKeep;
    uint32_t depthFailureOperation = kMTLStencilOperationKeep;
    uint32_t depthStencilPassOperation = kMTLStencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
};

struct MetalDepthStencilDescriptor
{
    uint32_t depthCompareFunction = kMTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    bool hasFrontFaceStencil = false;
    MetalStencilDescriptor frontFaceStencil;
    bool hasBackFaceStencil = false;
    MetalStencilDescriptor backFaceStencil;
    std::string label;
};

struct MetalSamplerDescriptor
{
    uint32_t minFilter = kMTLSamplerMinMagFilterNearest;
    uint32_t magFilter = kMTLSamplerMinMagFilterNearest;
    uint32_t mipFilter = kMTLSamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    uint32_t sAddressMode = kMTLSamplerAddressModeClampToEdge;
    uint32_t tAddressMode = kMTLSamplerAddressModeClampToEdge;
    uint32_t rAddressMode = kMTLSamplerAddressModeClampToEdge;
    std::string label;
};

// ---- objects ----

struct MetalDevice : MetalObject
{
    std::string name;
    int queues = 0;
};

struct MetalCommandQueue : MetalObject
{
    MetalDevice* device = nullptr;
};

// Storage whose new bytes are left as they are, as a new buffer's are: a
// frame that outgrows its constant buffer takes another without clearing
// half a megabyte.
template <class T> struct MetalUninitializedAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = MetalUninitializedAllocator<U>;
    };
    MetalUninitializedAllocator() = default;
    template <class U> MetalUninitializedAllocator(const MetalUninitializedAllocator<U>&) {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using MetalBytes = std::vector<uint8_t, MetalUninitializedAllocator<uint8_t>>;

// Shared storage: the CPU writes contents directly.
struct MetalBuffer : MetalObject
{
    MetalBytes bytes;
};

struct MetalTexture : MetalObject
{
    MetalTextureDescriptor descriptor;
    // One block of bytes per (slice, level), slice-major; tightly packed rows.
    std::vector<std::vector<uint8_t>> images;
    bool ownedByDrawable = false;
};

enum MetalFunctionKind : uint32_t
{
    kMetalFunctionVertex = 1,
    kMetalFunctionFragment = 2,
    kMetalFunctionKernel = 3,
};

// What the finder found of a function in a source.
struct MetalFunctionInfo
{
    std::string name;
    uint32_t kind = kMetalFunctionVertex;
};

struct MetalFunction : MetalObject
{
    MetalFunctionInfo info;
};

struct MetalLibrary : MetalObject
{
    std::vector<MetalFunctionInfo> functions; // in source order
};

struct MetalRenderPipelineState : MetalObject
{
    MetalRenderPipelineDescriptor descriptor; // its functions retained
    ~MetalRenderPipelineState() override;
};

struct MetalDepthStencilState : MetalObject
{
    MetalDepthStencilDescriptor descriptor;
};

struct MetalSamplerState : MetalObject
{
    MetalSamplerDescriptor descriptor;
};

struct MetalRenderCommandEncoder;
struct MetalBlitCommandEncoder;

struct MetalCommandBuffer : MetalObject
{
    MetalCommandQueue* queue = nullptr;
    int presents = 0;
    uint64_t serial = 0;
    std::atomic<uint32_t> status{kMTLCommandBufferStatusNotEnqueued};
    std::vector<std::function<void(MetalCommandBuffer*)>> completedHandlers;
    bool encoderOpen = false;
    // What its encoders were given, kept alive until the GPU is done with it.
    std::vector<const MetalObject*> resources;
    ~MetalCommandBuffer() override;
};

// ---- the device ----

// The name the next device gets ("Recording GPU" unless a test sets one).
void MetalSetDeviceName(const char* name);
// Whether the device answers supportsTextureSampleCount: at all, and the
// sample counts it supports (bit n for n samples; 1 is always supported).
void MetalSetSampleCountSupport(bool responds, uint32_t countBits);
// Null unless the bundle is loaded and a device exists.
MetalDevice* MetalCreateSystemDefaultDevice();
void MetalDeviceRelease(MetalDevice* device);
bool MetalDeviceRespondsToSupportsTextureSampleCount(const MetalDevice* device);
bool MetalDeviceSupportsTextureSampleCount(const MetalDevice* device, uint32_t count);

MetalCommandQueue* MetalDeviceNewCommandQueue(MetalDevice* device);
void MetalCommandQueueRelease(MetalCommandQueue* queue);

// Storage options other than 0 (shared) are refused, as are empty lengths.
MetalBuffer* MetalDeviceNewBuffer(MetalDevice* device, size_t length, uint32_t options);
MetalBuffer* MetalDeviceNewBufferWithBytes(MetalDevice* device, const void* bytes, size_t length,
                                           uint32_t options);
void* MetalBufferContents(MetalBuffer* buffer);
size_t MetalBufferLength(const MetalBuffer* buffer);

// Null, logged as refused, for a descriptor the device cannot make: no size
// or format, a sample count above 1 on anything but a multisample texture, a
// multisample texture with mip levels or with one sample, a cube that is not
// square, more mip levels than the size has.
MetalTexture* MetalDeviceNewTexture(MetalDevice* device, const MetalTextureDescriptor& descriptor);
void MetalTextureSetLabel(MetalTexture* texture, const char* label);
const std::string& MetalTextureGetLabel(const MetalTexture* texture);
const MetalTextureDescriptor& MetalTextureGetDescriptor(const MetalTexture* texture);
void MetalTextureRelease(MetalTexture* texture);
// Writes rows of bytesPerRow (0: tightly packed) into a region of one level
// and slice; bytesPerImage separates depth slices of a 3-D region (0: packed).
// A region outside the level, a level or slice out of range or a row pitch
// shorter than the region's row is refused and writes nothing.
bool MetalTextureReplaceRegion(MetalTexture* texture, const MetalRegion& region, uint32_t level,
                               uint32_t slice, const void* bytes, size_t bytesPerRow, size_t bytesPerImage);
// Reads a region of slice 0 into rows of bytesPerRow; refused like writes.
bool MetalTextureGetBytes(const MetalTexture* texture, void* bytes, size_t bytesPerRow,
                          const MetalRegion& region, uint32_t level);
// Bytes per texel of an uncompressed format (0 for block formats and Invalid).
uint32_t MetalPixelFormatBytes(uint32_t pixelFormat);

// Compiles nothing: the finder lists the source's vertex, fragment and kernel
// functions. Refused (null, the error filled) for an empty or non-ASCII
// source, unbalanced brackets, or when a test injected a compile error.
MetalLibrary* MetalDeviceNewLibraryWithSource(MetalDevice* device, const char* source, size_t length,
                                              MetalError* error);
// The finder alone, over any bytes (the fuzz target's entry).
std::vector<MetalFunctionInfo> MetalFindFunctions(const char* source, size_t length);
MetalFunction* MetalLibraryNewFunctionWithName(MetalLibrary* library, const char* name);
// The next library compile fails with this error.
void MetalInjectCompileError(const char* description, const char* reason);

// Refused without a vertex function, with functions of the wrong kind, with
// a sample count outside 1-8, or when a test injected an error.
MetalRenderPipelineState* MetalDeviceNewRenderPipelineState(MetalDevice* device,
                                                            const MetalRenderPipelineDescriptor& descriptor,
                                                            MetalError* error);
void MetalInjectPipelineError(const char* description, const char* reason);
MetalDepthStencilState* MetalDeviceNewDepthStencilState(MetalDevice* device,
                                                        const MetalDepthStencilDescriptor& descriptor);
MetalSamplerState* MetalDeviceNewSamplerState(MetalDevice* device, const MetalSamplerDescriptor& descriptor);

// ---- command buffers ----

// The buffer comes with one reference for the caller.
MetalCommandBuffer* MetalCommandQueueCommandBuffer(MetalCommandQueue* queue);
void MetalCommandBufferPresentDrawable(MetalCommandBuffer* buffer, struct MetalDrawable* drawable);
void MetalCommandBufferAddCompletedHandler(MetalCommandBuffer* buffer,
                                           std::function<void(MetalCommandBuffer*)> handler);
// Hands the buffer to the GPU (it keeps a reference until completion);
// refused while an encoder is open or when already committed.
void MetalCommandBufferCommit(MetalCommandBuffer* buffer);
// Waits until the GPU completed the buffer; refused before commit.
void MetalCommandBufferWaitUntilCompleted(MetalCommandBuffer* buffer);

// With the thread on, committed buffers complete in order on the "GPU"
// thread; MetalGpuHold keeps them pending (waitUntilCompleted still lets
// everything up to its buffer through); MetalGpuFinish waits for all.
void MetalSetGpuThread(bool on);
void MetalGpuHold(bool hold);
void MetalGpuFinish();

// ---- encoders ----

// What a draw saw when it was encoded.
struct MetalDrawRecord
{
    static constexpr int kBufferSlots = 8;
    static constexpr int kTextureSlots = 8;
    uint32_t primitive = 0;
    bool indexed = false;
    uint32_t count = 0; // indices or vertices
    uint32_t vertexStart = 0;
    uint32_t indexType = 0;
    const MetalBuffer* indexBuffer = nullptr;
    size_t indexOffset = 0;
    const MetalRenderPipelineState* pipeline = nullptr;
    const MetalDepthStencilState* depthStencil = nullptr;
    const MetalBuffer* vertexBuffers[kBufferSlots] = {};
    size_t vertexOffsets[kBufferSlots] = {};
    const MetalBuffer* fragmentBuffers[kBufferSlots] = {};
    size_t fragmentOffsets[kBufferSlots] = {};
    const MetalTexture* fragmentTextures[kTextureSlots] = {};
    const MetalSamplerState* fragmentSamplers[kTextureSlots] = {};
    const MetalTexture* vertexTextures[kTextureSlots] = {};
    uint32_t cullMode = 0;
    uint32_t winding = 0;
    uint32_t fillMode = 0;
    uint32_t stencilReference = 0;
    MetalViewport viewport;
    MetalScissorRect scissor;
};

struct MetalRenderCommandEncoder : MetalObject
{
    MetalCommandBuffer* commandBuffer = nullptr;
    MetalRenderPassDescriptor pass;
    MetalDrawRecord state; // the state the next draw records
    // The lengths of the buffers bound at the record's slots (0 where none
    // is), for the offset moves every draw makes.
    size_t vertexBufferLengths[MetalDrawRecord::kBufferSlots] = {};
    size_t fragmentBufferLengths[MetalDrawRecord::kBufferSlots] = {};
    bool ended = false;
    int draws = 0;
    uint32_t targetWidth = 0, targetHeight = 0;
    ~MetalRenderCommandEncoder() override; // releases the pass's textures
};

struct MetalBlitCommandEncoder : MetalObject
{
    MetalCommandBuffer* commandBuffer = nullptr;
    bool ended = false;
};

// Applies the pass's load actions to its textures. Refused (null) while
// another encoder of the buffer is open, after commit, or for a pass whose
// attachments differ in size or name a level or slice the texture lacks.
MetalRenderCommandEncoder* MetalCommandBufferRenderCommandEncoder(MetalCommandBuffer* buffer,
                                                                  const MetalRenderPassDescriptor& pass);
void MetalRenderEncoderSetViewport(MetalRenderCommandEncoder* encoder, const MetalViewport& viewport);
// Refused when the rectangle reaches outside the pass's targets.
void MetalRenderEncoderSetScissorRect(MetalRenderCommandEncoder* encoder, const MetalScissorRect& rect);
void MetalRenderEncoderSetRenderPipelineState(MetalRenderCommandEncoder* encoder,
                                              const MetalRenderPipelineState* state);
void MetalRenderEncoderSetDepthStencilState(MetalRenderCommandEncoder* encoder,
                                            const MetalDepthStencilState* state);
void MetalRenderEncoderSetStencilReferenceValue(MetalRenderCommandEncoder* encoder, uint32_t value);
void MetalRenderEncoderSetCullMode(MetalRenderCommandEncoder* encoder, uint32_t mode);
void MetalRenderEncoderSetFrontFacingWinding(MetalRenderCommandEncoder* encoder, uint32_t winding);
void MetalRenderEncoderSetDepthBias(MetalRenderCommandEncoder* encoder, float bias, float slope, float clamp);
void MetalRenderEncoderSetTriangleFillMode(MetalRenderCommandEncoder* encoder, uint32_t mode);
// Offsets past the buffer's end and indices of 31 and above are refused.
void MetalRenderEncoderSetVertexBuffer(MetalRenderCommandEncoder* encoder, const MetalBuffer* buffer,
                                       size_t offset, uint32_t index);
void MetalRenderEncoderSetFragmentBuffer(MetalRenderCommandEncoder* encoder, const MetalBuffer* buffer,
                                         size_t offset, uint32_t index);
// A new offset into the buffer already bound at the index: refused when none
// is bound there or the offset is past its end. Every draw moves its
// constants' offsets, so the call is inline while it is accepted and the log
// is off; any other goes through the checked one, which checks, logs or
// refuses it.
void MetalRenderEncoderSetVertexBufferOffsetChecked(MetalRenderCommandEncoder* encoder, size_t offset,
                                                    uint32_t index);
void MetalRenderEncoderSetFragmentBufferOffsetChecked(MetalRenderCommandEncoder* encoder, size_t offset,
                                                      uint32_t index);
namespace metal_standin
{
// Whether calls are logged (MetalSetLogging).
extern std::atomic<bool> g_Logging;

// Whether the encoder takes calls quietly: it is open and the log is off.
// A caller making several calls asks once, then each call's own test
// (QuietEncoderOffsetSlot, QuietEncoderDraw).
__attribute__((always_inline)) inline bool QuietEncoder(const MetalRenderCommandEncoder* encoder)
{
    return encoder != nullptr && !encoder->ended && !g_Logging.load(std::memory_order_relaxed);
}
// Where the offset goes on an encoder that takes calls quietly when the
// call is accepted, else null.
template <bool Vertex>
__attribute__((always_inline)) inline size_t* QuietEncoderOffsetSlot(MetalRenderCommandEncoder* encoder,
                                                                     size_t offset, uint32_t index)
{
    if (index >= uint32_t(MetalDrawRecord::kBufferSlots))
        return nullptr;
    const size_t length = (Vertex ? encoder->vertexBufferLengths : encoder->fragmentBufferLengths)[index];
    return offset < length ? (Vertex ? encoder->state.vertexOffsets : encoder->state.fragmentOffsets) + index
                           : nullptr;
}
// Where the offset goes when the call is accepted with the log off, else
// null.
template <bool Vertex>
__attribute__((always_inline)) inline size_t* QuietOffsetSlot(MetalRenderCommandEncoder* encoder,
                                                              size_t offset, uint32_t index)
{
    return QuietEncoder(encoder) ? QuietEncoderOffsetSlot<Vertex>(encoder, offset, index) : nullptr;
}
} // namespace metal_standin
__attribute__((always_inline)) inline void
MetalRenderEncoderSetVertexBufferOffset(MetalRenderCommandEncoder* encoder, size_t offset, uint32_t index)
{
    if (size_t* slot = metal_standin::QuietOffsetSlot<true>(encoder, offset, index)) [[likely]]
        *slot = offset;
    else
        MetalRenderEncoderSetVertexBufferOffsetChecked(encoder, offset, index);
}
__attribute__((always_inline)) inline void
MetalRenderEncoderSetFragmentBufferOffset(MetalRenderCommandEncoder* encoder, size_t offset, uint32_t index)
{
    if (size_t* slot = metal_standin::QuietOffsetSlot<false>(encoder, offset, index)) [[likely]]
        *slot = offset;
    else
        MetalRenderEncoderSetFragmentBufferOffsetChecked(encoder, offset, index);
}
void MetalRenderEncoderSetVertexTexture(MetalRenderCommandEncoder* encoder, const MetalTexture* texture,
                                        uint32_t index);
void MetalRenderEncoderSetFragmentTexture(MetalRenderCommandEncoder* encoder, const MetalTexture* texture,
                                          uint32_t index);
void MetalRenderEncoderSetVertexSamplerState(MetalRenderCommandEncoder* encoder,
                                             const MetalSamplerState* state, uint32_t index);
void MetalRenderEncoderSetFragmentSamplerState(MetalRenderCommandEncoder* encoder,
                                               const MetalSamplerState* state, uint32_t index);
// Draws are refused without a pipeline, and indexed ones whose indices reach
// past the index buffer. A draw of vertices is inline while it is accepted
// and the log is off (it only counts itself then); any other goes through
// the checked one, which records, logs or refuses it.
void MetalRenderEncoderDrawPrimitivesChecked(MetalRenderCommandEncoder* encoder, uint32_t primitive,
                                             uint32_t vertexStart, uint32_t vertexCount);
namespace metal_standin
{
// Whether a draw of vertices of this primitive is accepted by an encoder
// that takes calls quietly, or with the log off (QuietDraw), when it only
// counts itself (CountQuietDraw); a caller that asks first can bind and draw
// with no call.
__attribute__((always_inline)) inline bool QuietEncoderDraw(const MetalRenderCommandEncoder* encoder,
                                                            uint32_t primitive)
{
    return encoder->state.pipeline != nullptr && primitive <= kMTLPrimitiveTypeTriangleStrip;
}
__attribute__((always_inline)) inline bool QuietDraw(const MetalRenderCommandEncoder* encoder,
                                                     uint32_t primitive)
{
    return QuietEncoder(encoder) && QuietEncoderDraw(encoder, primitive);
}
// The draw QuietDraw accepted.
__attribute__((always_inline)) inline void CountQuietDraw(MetalRenderCommandEncoder* encoder)
{
    ++encoder->draws;
}
} // namespace metal_standin
__attribute__((always_inline)) inline void
MetalRenderEncoderDrawPrimitives(MetalRenderCommandEncoder* encoder, uint32_t primitive, uint32_t vertexStart,
                                 uint32_t vertexCount)
{
    if (metal_standin::QuietDraw(encoder, primitive)) [[likely]]
        metal_standin::CountQuietDraw(encoder);
    else
        MetalRenderEncoderDrawPrimitivesChecked(encoder, primitive, vertexStart, vertexCount);
}
void MetalRenderEncoderDrawIndexedPrimitives(MetalRenderCommandEncoder* encoder, uint32_t primitive,
                                             uint32_t indexCount, uint32_t indexType,
                                             const MetalBuffer* indexBuffer, size_t indexOffset);
// Applies the store actions: multisample resolves copy into the resolve
// textures.
void MetalRenderEncoderEndEncoding(MetalRenderCommandEncoder* encoder);

MetalBlitCommandEncoder* MetalCommandBufferBlitCommandEncoder(MetalCommandBuffer* buffer);
// Box-filters every level from the one above (nearest for formats whose
// channels are not bytes); refused for a texture with one level.
void MetalBlitEncoderGenerateMipmaps(MetalBlitCommandEncoder* encoder, MetalTexture* texture);
// Same pixel format, regions inside both textures; refused otherwise.
void MetalBlitEncoderCopyTexture(MetalBlitCommandEncoder* encoder, const MetalTexture* source,
                                 uint32_t sourceSlice, uint32_t sourceLevel, const MetalRegion& sourceRegion,
                                 MetalTexture* destination, uint32_t destinationSlice,
                                 uint32_t destinationLevel, uint32_t destinationX, uint32_t destinationY,
                                 uint32_t destinationZ);
void MetalBlitEncoderEndEncoding(MetalBlitCommandEncoder* encoder);

// ---- block-compressed images ----

// Bytes of one 4 x 4 block of a BC1-BC3 format (8 or 16); 0 for any other.
size_t MetalBlockFormatBlockBytes(uint32_t pixelFormat);
// Decodes an image of BC1, BC2 or BC3 blocks (row by row) into RGBA8 rows of
// bytesPerRow, row 0 first, nothing outside width x height written. Reads
// no byte past size: missing blocks decode from zero bytes. False, with
// nothing written, for another format or a row pitch below width x 4.
bool MetalDecodeBlockImage(uint32_t pixelFormat, uint32_t width, uint32_t height, const void* blocks,
                           size_t size, void* rgba, size_t bytesPerRow);

// ---- the layer and its drawables ----

struct MetalLayer;
struct MetalDrawable;

MetalLayer* MetalLayerCreate();
void MetalLayerDestroy(MetalLayer* layer);
void MetalLayerSetDevice(MetalLayer* layer, MetalDevice* device);
void MetalLayerSetPixelFormat(MetalLayer* layer, uint32_t format);
uint32_t MetalLayerGetPixelFormat(const MetalLayer* layer);
void MetalLayerSetFramebufferOnly(MetalLayer* layer, bool framebufferOnly);
bool MetalLayerGetFramebufferOnly(const MetalLayer* layer);
void MetalLayerSetPresentsWithTransaction(MetalLayer* layer, bool presents);
void MetalLayerSetDrawsAsynchronously(MetalLayer* layer, bool asynchronously);
void MetalLayerSetBackgroundColor(MetalLayer* layer, float r, float g, float b, float a);
void MetalLayerSetDrawableSize(MetalLayer* layer, uint32_t width, uint32_t height);
void MetalLayerGetDrawableSize(const MetalLayer* layer, uint32_t* width, uint32_t* height);
// The next drawable: null without a device or a size, or while the layer's
// three drawables are all held.
MetalDrawable* MetalLayerNextDrawable(MetalLayer* layer);
MetalTexture* MetalDrawableGetTexture(MetalDrawable* drawable);
void MetalDrawableRelease(MetalDrawable* drawable);

// ---- what was called ----

// One line per call, and how many objects are alive. With logging off
// (benchmarks) neither lines nor draw records are kept.
const std::vector<std::string>& MetalGetCallLog();
void MetalClearCallLog();
// Lines of the log that start with the prefix.
int MetalCountCalls(const char* prefix);
// Every draw since the last MetalClearCallLog, in order.
const std::vector<MetalDrawRecord>& MetalGetDrawLog();
void MetalSetLogging(bool on);
int MetalLiveObjectCount();
