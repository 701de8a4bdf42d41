#pragma once

#include <cstdint>

#include "runtime/gfxdevice/gles/GLHeadersGLES.h"

struct GraphicsCapabilities;

// The marker of engine-to-GL table entries that GL cannot express; callers
// never pass those indices.
constexpr uint32_t kInvalidGLValue = 0xBEEFBEEF;

// Format-description flag bits.
enum FormatFlagsGLES : uint32_t
{
    kFormatCompressed = 1,
    kFormatMinMip4x4 = 2,
    kFormatImmutable = 4,
    kFormatDepth = 8,
    kFormatStencil = 16,
    kFormatFloat32 = 32,
    kFormatFloat16 = 64,
    kFormatInteger = 128,
};

// One GL texture format (24 bytes). Size is bytes per pixel, or per block for
// compressed formats (PVRTC entries hold 32).
struct FormatDescGLES
{
    uint32_t internalFormat;
    uint32_t externalFormat;
    uint32_t type;
    uint32_t flags;
    uint32_t swizzle;
    uint32_t size;
};

constexpr int kFormatCountGLES = 73;
constexpr int kRenderTextureFormatCountGLES = 22;
constexpr int kTextureFormatCountGLES = 62;
// The invalid format of render-texture format 21.
constexpr uint32_t kFormatInvalidGLES = 0xFFFFFFFF;

// Capability indices of the call layer's Enable and Disable (bit i of the
// enabled-capability cache).
enum CapGLES : int32_t
{
    kCapBlend = 0,
    kCapColorLogicOp = 1,
    kCapCullFace = 2,
    kCapDebugOutput = 3,
    kCapDebugOutputSynchronous = 4,
    kCapDepthClamp = 5,
    kCapDepthTest = 6,
    kCapDither = 7,
    kCapFramebufferSRGB = 8,
    kCapLineSmooth = 9,
    kCapMultisample = 10,
    kCapPolygonOffsetFill = 11,
    kCapPolygonOffsetLine = 12,
    kCapPolygonOffsetPoint = 13,
    kCapPolygonSmooth = 14,
    kCapPrimitiveRestart = 15,
    kCapPrimitiveRestartFixedIndex = 16,
    kCapRasterizerDiscard = 17,
    kCapSampleAlphaToCoverage = 18,
    kCapSampleAlphaToOne = 19,
    kCapSampleCoverage = 20,
    kCapSampleShading = 21,
    kCapSampleMask = 22,
    kCapScissorTest = 23,
    kCapStencilTest = 24,
    kCapTextureCubeMapSeamless = 25,
    kCapProgramPointSize = 26,
    kCapCountGLES = 27,
};

// Buffer target indices.
enum BufferTargetGLES : int32_t
{
    kBufferTargetElementArray = 0,
    kBufferTargetArray = 1,
    kBufferTargetCopyWrite = 2,
    kBufferTargetCopyRead = 3,
    kBufferTargetPixelPack = 4,
    kBufferTargetPixelUnpack = 5,
    kBufferTargetDispatchIndirect = 6,
    kBufferTargetDrawIndirect = 7,
    kBufferTargetParameter = 8,
    kBufferTargetQuery = 9,
    kBufferTargetUniform = 10,
    kBufferTargetTransformFeedback = 11,
    kBufferTargetShaderStorage = 12,
    kBufferTargetAtomicCounter = 13,
    kBufferTargetCountGLES = 14,
    kCachedBufferTargetCountGLES = 10,
};

// Object kinds of debug labels.
enum LabelKindGLES : int32_t
{
    kLabelBuffer = 0,
    kLabelShader = 1,
    kLabelProgram = 2,
    kLabelVertexArray = 3,
    kLabelQuery = 4,
    kLabelProgramPipeline = 5,
    kLabelTransformFeedback = 6,
    kLabelSampler = 7,
    kLabelTexture = 8,
    kLabelRenderbuffer = 9,
    kLabelFramebuffer = 10,
    kLabelKindCountGLES = 11,
};

// Shader stages of the GL programs.
enum ShaderStageGLES : int32_t
{
    kStageVertexGLES = 0,
    kStageTessControlGLES = 1,
    kStageTessEvaluationGLES = 2,
    kStageGeometryGLES = 3,
    kStageFragmentGLES = 4,
    kStageComputeGLES = 5,
    kStageCountGLES = 6,
};

// The engine-to-GL tables of one call layer, built by Init from the
// capabilities, and the constant tables all layers share. Every lookup is a
// table read; indices out of a table's range give the invalid marker (or
// format 0) instead of reading past it.
class TranslationTablesGLES
{
public:
    // level: the context level after detection.
    void Build(const GraphicsCapabilities& caps, int level);

    uint32_t GetFramebufferTarget(int target) const;
    uint32_t GetTextureTarget(int dimension) const;
    const FormatDescGLES& GetFormatDesc(uint32_t format) const;
    uint32_t FormatFromInternalFormat(uint32_t internalFormat) const;
    uint32_t FormatForTextureFormat(int textureFormat, bool sRGB) const;
    uint32_t FormatForRenderTextureFormat(int renderTextureFormat, bool sRGB) const;
    uint32_t FormatForDepthFormat(int depthFormat) const;
    uint32_t GetVertexType(int channelFormat) const;
    uint32_t GetBufferTarget(int target) const;
    uint32_t GetLabelNamespace(int kind) const;

    static uint32_t GetCompareFunction(int function);
    static uint32_t GetStencilOp(int operation);
    static uint32_t GetBlendFactor(int factor);
    static uint32_t GetBlendOp(int operation);
    static uint32_t GetShaderType(int stage);
    // The stage of a GL shader type, or the invalid marker.
    static uint32_t GetShaderStageFromType(uint32_t type);
    static const char* GetShaderStageName(int stage);
    static uint32_t GetTopology(int topology);
    static uint32_t GetColorBuffer(int buffer);
    static uint32_t GetMinFilter(int filter, bool hasMips);
    static uint32_t GetMagFilter(int filter);
    static uint32_t GetWrapMode(int wrap);
    static uint32_t GetBlitMask(int kind);
    static uint32_t GetEnableCap(int cap);
    static uint32_t GetMemoryBarrierBit(int barrier);
    static uint8_t GetAttributeKindBits(int kind);
    static uint8_t GetAttributeDimensionBits(int dimension);
    static uint8_t GetAttributeFormatBits(int channelFormat);
    // The sRGB twin of a format (itself when it has none).
    static uint32_t GetSRGBFormat(uint32_t format);
    // GL_TEXTURE_SWIZZLE_R, G, B, A of a swizzle index.
    static const uint32_t* GetSwizzle(uint32_t swizzle);

private:
    uint32_t m_FramebufferTargets[2] = {};
    uint32_t m_TextureTargets[5] = {};
    FormatDescGLES m_Formats[kFormatCountGLES] = {};
    uint32_t m_VertexTypes[5] = {};
    uint32_t m_BufferTargets[kBufferTargetCountGLES] = {};
    uint32_t m_LabelNamespaces[kLabelKindCountGLES] = {};
};

// Flags of a format's description, through the current call layer.
bool IsDepthStencilFormatGLES(uint32_t format);
bool IsFloatFormatGLES(uint32_t format);
bool IsIntegerFormatGLES(uint32_t format);
