#pragma once

#include <cstdint>

// Plain vocabulary of the device interface: what rendering code passes to the
// device and what the device implementations agree on.

// The API behind the device, stored in every device; code outside the device
// branches on it.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives drawn from count vertices (or indices) of a type. Strips shorter
// than one primitive draw nothing. With quadsAsTriangles a quad counts as the
// two triangles it is drawn with.
int GetPrimitiveCount(GfxPrimitiveType type, int count, bool quadsAsTriangles);

// Texture identifiers from CreateTextureID (the first is 11); 0 is no texture.
using TextureID = int32_t;
// Compute-buffer identifiers from CreateComputeBufferID (the first is 1).
using ComputeBufferID = int32_t;

// Vertex channel mask: bit i stands for vertex channel i.
using ChannelMask = uint32_t;

// A pixel rectangle.
struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const RectInt&) const = default;
};

// The six program slots of a pass.
enum ShaderStage : int32_t
{
    kShaderStageNone = 0,
    kShaderStageVertex = 1,
    kShaderStageFragment = 2,
    kShaderStageGeometry = 3,
    kShaderStageHull = 4,
    kShaderStageDomain = 5,
    kShaderStageCount = 6,
};

enum TextureDimension : int32_t
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

enum DepthBufferFormat : int32_t
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// Clear flags of Clear.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

class VertexBuffer;
class IndexBuffer;
struct RenderSurfaceBase;
using RenderSurface = RenderSurfaceBase;

// One draw of DrawBuffers (28 bytes). Indexed draws read indexCount indices from
// firstIndexByte and add baseVertex to each; draws without indices take
// vertexCount vertices from baseVertex + firstVertex.
struct DrawRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
};
static_assert(sizeof(DrawRange) == 28, "DrawRange is seven words");

// One vertex stream of a draw (16 bytes): the buffer and its bytes per vertex.
struct VertexStream
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};
static_assert(sizeof(VertexStream) == 16, "VertexStream is a pointer and a stride");

// One texture of SetTextures (12 bytes): the program's texture parameter, its
// sampler and the texture.
struct TextureBinding
{
    int32_t textureIndex = 0;
    int32_t samplerIndex = 0;
    TextureID texture = 0;
};
static_assert(sizeof(TextureBinding) == 12, "TextureBinding is three words");

// What SetRenderTargets binds. Load actions: 0 load, 1 clear (depth only),
// 2 don't care; store actions: 0 store, 1 don't care.
struct RenderTargetSetup
{
    static constexpr int kMaxColorSurfaces = 8;

    RenderSurfaceBase* color[kMaxColorSurfaces] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxColorSurfaces] = {};
    uint8_t colorStoreAction[kMaxColorSurfaces] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};
static_assert(sizeof(RenderTargetSetup) == 112, "RenderTargetSetup travels as 112 bytes");

// Blend state description (12 bytes). Colour write mask: 8 red, 4 green,
// 2 blue, 1 alpha. The opaque default writes everything with factors 1 and 0.
struct BlendStateDesc
{
    uint32_t colorWriteMask = 15;
    uint8_t srcColorFactor = 1;
    uint8_t dstColorFactor = 0;
    uint8_t srcAlphaFactor = 1;
    uint8_t dstAlphaFactor = 0;
    uint8_t colorBlendOp = 0;
    uint8_t alphaBlendOp = 0;
    uint8_t alphaToCoverage = 0;
    uint8_t unused = 0; // devices do not read it
};
static_assert(sizeof(BlendStateDesc) == 12, "BlendStateDesc is 12 bytes");

struct DepthStateDesc
{
    uint8_t depthWrite = 1;
    uint8_t unused[3] = {};
    int32_t depthFunc = 4; // less-or-equal
};

// Per face: compare function, pass, fail and depth-fail operations. Devices
// store and compare the description as an opaque key.
struct StencilFaceDesc
{
    uint8_t func = 8; // always
    uint8_t passOp = 0;
    uint8_t failOp = 0;
    uint8_t depthFailOp = 0;
};

struct StencilStateDesc
{
    uint8_t enabled = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t unused = 0;
    StencilFaceDesc front;
    StencilFaceDesc back;
};

// Cull mode 0 off, 1 front, 2 back.
struct RasterStateDesc
{
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

// Device-owned render-state objects, one per distinct description and device;
// callers keep the pointers and never free them.
struct DeviceBlendState
{
    BlendStateDesc sourceState;
};
struct DeviceDepthState
{
    DepthStateDesc sourceState;
};
struct DeviceStencilState
{
    StencilStateDesc sourceState;
};
struct DeviceRasterState
{
    RasterStateDesc sourceState;
};

// Tile size of a sparse texture.
struct SparseTextureInfo
{
    int32_t tileWidth = 1;
    int32_t tileHeight = 1;
};
