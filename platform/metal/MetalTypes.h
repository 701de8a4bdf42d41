#pragma once

#include <cstdint>

// The framework's enumerations, with the framework's numbers: the device
// passes them through unchanged, and tests compare against them.

enum MetalPixelFormat : uint32_t
{
    kMTLPixelFormatInvalid = 0,
    kMTLPixelFormatA8Unorm = 1,
    kMTLPixelFormatR8Unorm = 10,
    kMTLPixelFormatR8Unorm_sRGB = 11,
    kMTLPixelFormatR16Unorm = 20,
    kMTLPixelFormatR16Float = 25,
    kMTLPixelFormatB5G6R5Unorm = 40,
    kMTLPixelFormatA1BGR5Unorm = 41,
    kMTLPixelFormatABGR4Unorm = 42,
    kMTLPixelFormatR32Sint = 53,
    kMTLPixelFormatR32Float = 55,
    kMTLPixelFormatRG16Float = 65,
    kMTLPixelFormatRGBA8Unorm = 70,
    kMTLPixelFormatRGBA8Unorm_sRGB = 71,
    kMTLPixelFormatBGRA8Unorm = 80,
    kMTLPixelFormatBGRA8Unorm_sRGB = 81,
    kMTLPixelFormatRGB10A2Unorm = 90,
    kMTLPixelFormatRG11B10Float = 92,
    kMTLPixelFormatRG32Sint = 104,
    kMTLPixelFormatRG32Float = 105,
    kMTLPixelFormatRGBA16Float = 115,
    kMTLPixelFormatRGBA32Sint = 124,
    kMTLPixelFormatRGBA32Float = 125,
    kMTLPixelFormatBC1_RGBA = 130,
    kMTLPixelFormatBC1_RGBA_sRGB = 131,
    kMTLPixelFormatBC2_RGBA = 132,
    kMTLPixelFormatBC2_RGBA_sRGB = 133,
    kMTLPixelFormatBC3_RGBA = 134,
    kMTLPixelFormatBC3_RGBA_sRGB = 135,
    kMTLPixelFormatPVRTC_RGB_2BPP = 160,
    kMTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    kMTLPixelFormatPVRTC_RGB_4BPP = 162,
    kMTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    kMTLPixelFormatPVRTC_RGBA_2BPP = 164,
    kMTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    kMTLPixelFormatPVRTC_RGBA_4BPP = 166,
    kMTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    kMTLPixelFormatEAC_R11Unorm = 170,
    kMTLPixelFormatEAC_R11Snorm = 172,
    kMTLPixelFormatEAC_RG11Unorm = 174,
    kMTLPixelFormatEAC_RG11Snorm = 176,
    kMTLPixelFormatEAC_RGBA8 = 178,
    kMTLPixelFormatEAC_RGBA8_sRGB = 179,
    kMTLPixelFormatETC2_RGB8 = 180,
    kMTLPixelFormatETC2_RGB8_sRGB = 181,
    kMTLPixelFormatETC2_RGB8A1 = 182,
    kMTLPixelFormatETC2_RGB8A1_sRGB = 183,
    kMTLPixelFormatASTC_4x4_sRGB = 186,
    kMTLPixelFormatASTC_5x5_sRGB = 188,
    kMTLPixelFormatASTC_6x6_sRGB = 190,
    kMTLPixelFormatASTC_8x8_sRGB = 194,
    kMTLPixelFormatASTC_10x10_sRGB = 198,
    kMTLPixelFormatASTC_12x12_sRGB = 200,
    kMTLPixelFormatASTC_4x4_LDR = 204,
    kMTLPixelFormatASTC_5x5_LDR = 206,
    kMTLPixelFormatASTC_6x6_LDR = 208,
    kMTLPixelFormatASTC_8x8_LDR = 212,
    kMTLPixelFormatASTC_10x10_LDR = 216,
    kMTLPixelFormatASTC_12x12_LDR = 218,
    kMTLPixelFormatDepth32Float = 252,
    kMTLPixelFormatStencil8 = 253,
};

enum MetalTextureType : uint32_t
{
    kMTLTextureType2D = 2,
    kMTLTextureType2DMultisample = 4,
    kMTLTextureTypeCube = 5,
    kMTLTextureType3D = 7,
};

enum MetalVertexFormat : uint32_t
{
    kMTLVertexFormatInvalid = 0,
    kMTLVertexFormatUChar2 = 1,
    kMTLVertexFormatUChar3 = 2,
    kMTLVertexFormatUChar4 = 3,
    kMTLVertexFormatUChar4Normalized = 9,
    kMTLVertexFormatChar2Normalized = 10,
    kMTLVertexFormatChar3Normalized = 11,
    kMTLVertexFormatChar4Normalized = 12,
    kMTLVertexFormatHalf2 = 25,
    kMTLVertexFormatHalf3 = 26,
    kMTLVertexFormatHalf4 = 27,
    kMTLVertexFormatFloat = 28,
    kMTLVertexFormatFloat2 = 29,
    kMTLVertexFormatFloat3 = 30,
    kMTLVertexFormatFloat4 = 31,
};

enum MetalVertexStepFunction : uint32_t
{
    kMTLVertexStepFunctionConstant = 0,
    kMTLVertexStepFunctionPerVertex = 1,
};

enum MetalPrimitiveType : uint32_t
{
    kMTLPrimitiveTypePoint = 0,
    kMTLPrimitiveTypeLine = 1,
    kMTLPrimitiveTypeLineStrip = 2,
    kMTLPrimitiveTypeTriangle = 3,
    kMTLPrimitiveTypeTriangleStrip = 4,
};

enum MetalIndexType : uint32_t
{
    kMTLIndexTypeUInt16 = 0,
    kMTLIndexTypeUInt32 = 1,
};

enum MetalLoadAction : uint32_t
{
    kMTLLoadActionDontCare = 0,
    kMTLLoadActionLoad = 1,
    kMTLLoadActionClear = 2,
};

enum MetalStoreAction : uint32_t
{
    kMTLStoreActionDontCare = 0,
    kMTLStoreActionStore = 1,
    kMTLStoreActionMultisampleResolve = 2,
};

enum MetalCompareFunction : uint32_t
{
    kMTLCompareFunctionNever = 0,
    kMTLCompareFunctionLess = 1,
    kMTLCompareFunctionEqual = 2,
    kMTLCompareFunctionLessEqual = 3,
    kMTLCompareFunctionGreater = 4,
    kMTLCompareFunctionNotEqual = 5,
    kMTLCompareFunctionGreaterEqual = 6,
    kMTLCompareFunctionAlways = 7,
};

enum MetalStencilOperation : uint32_t
{
    kMTLStencilOperationKeep = 0,
    kMTLStencilOperationZero = 1,
    kMTLStencilOperationReplace = 2,
    kMTLStencilOperationIncrementClamp = 3,
    kMTLStencilOperationDecrementClamp = 4,
    kMTLStencilOperationInvert = 5,
    kMTLStencilOperationIncrementWrap = 6,
    kMTLStencilOperationDecrementWrap = 7,
};

enum MetalBlendFactor : uint32_t
{
    kMTLBlendFactorZero = 0,
    kMTLBlendFactorOne = 1,
    kMTLBlendFactorSourceColor = 2,
    kMTLBlendFactorOneMinusSourceColor = 3,
    kMTLBlendFactorSourceAlpha = 4,
    kMTLBlendFactorOneMinusSourceAlpha = 5,
    kMTLBlendFactorDestinationColor = 6,
    kMTLBlendFactorOneMinusDestinationColor = 7,
    kMTLBlendFactorDestinationAlpha = 8,
    kMTLBlendFactorOneMinusDestinationAlpha = 9,
    kMTLBlendFactorSourceAlphaSaturated = 10,
};

enum MetalBlendOperation : uint32_t
{
    kMTLBlendOperationAdd = 0,
    kMTLBlendOperationSubtract = 1,
    kMTLBlendOperationReverseSubtract = 2,
    kMTLBlendOperationMin = 3,
    kMTLBlendOperationMax = 4,
};

enum MetalCullMode : uint32_t
{
    kMTLCullModeNone = 0,
    kMTLCullModeFront = 1,
    kMTLCullModeBack = 2,
};

enum MetalWinding : uint32_t
{
    kMTLWindingClockwise = 0,
    kMTLWindingCounterClockwise = 1,
};

enum MetalTriangleFillMode : uint32_t
{
    kMTLTriangleFillModeFill = 0,
    kMTLTriangleFillModeLines = 1,
};

enum MetalSamplerMinMagFilter : uint32_t
{
    kMTLSamplerMinMagFilterNearest = 0,
    kMTLSamplerMinMagFilterLinear = 1,
};

enum MetalSamplerMipFilter : uint32_t
{
    kMTLSamplerMipFilterNotMipmapped = 0,
    kMTLSamplerMipFilterNearest = 1,
    kMTLSamplerMipFilterLinear = 2,
};

enum MetalSamplerAddressMode : uint32_t
{
    kMTLSamplerAddressModeClampToEdge = 0,
    kMTLSamplerAddressModeRepeat = 2,
};

enum MetalColorWriteMask : uint32_t
{
    kMTLColorWriteMaskNone = 0,
    kMTLColorWriteMaskAll = 15,
};

enum MetalCommandBufferStatus : uint32_t
{
    kMTLCommandBufferStatusNotEnqueued = 0,
    kMTLCommandBufferStatusCommitted = 2,
    kMTLCommandBufferStatusCompleted = 4,
};

// A region of a texture: origin and size in texels.
struct MetalRegion
{
    uint32_t x = 0, y = 0, z = 0;
    uint32_t width = 0, height = 0, depth = 1;
};

struct MetalViewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};

struct MetalScissorRect
{
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct MetalClearColor
{
    double red = 0, green = 0, blue = 0, alpha = 1;
};
