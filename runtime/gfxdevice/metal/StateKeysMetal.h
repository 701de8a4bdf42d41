#pragma once

#include <cstdint>

#include "runtime/gfxdevice/VertexChannels.h"

class GpuProgramMetal;
class VertexDeclarationMetal;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;

// What a render pipeline state is made from (160 bytes, compared bytewise:
// zero-filled before use).
struct MetalPipelineKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const VertexDeclarationMetal* declaration;
    const DeviceBlendState* blend; // null when none is bound
    VertexChannelBindings bindings;
    uint8_t streamStrides[4];
    uint64_t colorFormats[8]; // 0 where there is no attachment
    uint64_t depthFormat;
    uint64_t stencilFormat;
    uint32_t sampleCount;
    uint8_t depthWrite; // 0 without a depth attachment
    uint8_t hasStencil;
    uint8_t usesDefaultStream; // a shader input reads no mesh channel
    uint8_t zero;
};
static_assert(sizeof(MetalPipelineKey) == 160, "the pipeline key is 160 bytes");

// What a depth-stencil state is made from (24 bytes).
struct MetalDepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t invertProjection;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t zero[5];
};
static_assert(sizeof(MetalDepthStencilKey) == 24, "the depth-stencil key is 24 bytes");

// A texture's sampler (8 bytes): four zero bytes, filter mode (0-2), wrap
// mode (0-1), anisotropy level, flags (bit 0 has mip maps).
struct MetalSamplerKey
{
    uint8_t zero[4];
    uint8_t filter;
    uint8_t wrap;
    uint8_t anisotropy;
    uint8_t flags;
};
static_assert(sizeof(MetalSamplerKey) == 8, "the sampler key is 8 bytes");

// Engine values to Metal values (the tables of the state objects).
uint32_t MetalBlendFactorFor(int factor);
uint32_t MetalBlendOperationFor(int operation);
uint32_t MetalCompareFunctionFor(int function);
uint32_t MetalStencilOperationFor(int operation);
uint32_t MetalCullModeFor(int cullMode);
// The vertex format of a mesh channel (format and dimension).
uint32_t MetalVertexFormatFor(const ChannelInfo& channel);
