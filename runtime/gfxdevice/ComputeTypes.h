#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"

// What compute kernels hand to the device and what the device tells them
// back: programs, their uniforms and constant buffers, and the resources of a
// dispatch. Names are property names (FastPropertyName identifiers).

// A compiled and linked compute program of the device (the GL program name
// on OpenGL ES).
struct ComputeProgramHandle
{
    uint32_t name = 0;
};

// A constant buffer of compute kernels, named by a compute-buffer identifier.
struct ConstantBufferHandle
{
    ComputeBufferID id = 0;
};

enum ComputeUniformBaseType : int32_t
{
    kComputeUniformFloat = 0,
    kComputeUniformInt = 1,
    kComputeUniformUInt = 2,
};

// One uniform of a kernel as the device sets it. A vector of n components is
// n rows of one column; a matrix has 2..4 rows and 2..4 columns.
struct ComputeUniformDesc
{
    int32_t baseType = kComputeUniformFloat;
    int32_t location = -1; // uniform location, or byte offset inside its constant buffer
    int32_t arraySize = 1;
    int32_t rows = 1;
    int32_t columns = 1;
};

struct ComputeUniform
{
    int32_t name = -1;
    ComputeUniformDesc desc;
};

struct ComputeConstantBuffer
{
    int32_t name = -1;
    int32_t size = 0; // bytes
    dynamic_array<ComputeUniform> uniforms = dynamic_array<ComputeUniform>(kMemGfxDevice);
};

// The constant buffers of a compute program, shared by its kernels.
struct ComputeConstantBufferList
{
    dynamic_array<ComputeConstantBuffer> buffers = dynamic_array<ComputeConstantBuffer>(kMemGfxDevice);
};

// The uniforms of a compute program that live outside constant buffers.
struct ComputeResourceList
{
    dynamic_array<ComputeUniform> uniforms = dynamic_array<ComputeUniform>(kMemGfxDevice);
};

// Sampler kinds: 0 point and clamp, 1 bilinear and clamp, 2 point and repeat,
// 3 bilinear and repeat, 4 the texture's own sampling.
struct ComputeKernelTexture
{
    int32_t name = -1;
    int32_t unit = 0;
    int32_t samplerKind = 4;
    int32_t dimension = kTexDim2D;
};

struct ComputeKernelSampler
{
    int32_t name = -1;
    int32_t unit = 0;
};

struct ComputeKernelBuffer
{
    int32_t name = -1;
    int32_t binding = 0;
    int32_t counterBinding = -1; // -1: no hidden counter
    int32_t counterOffset = -1;
};

struct ComputeKernelImage
{
    int32_t name = -1;
    int32_t unit = 0;
};

// One kernel of a compute program and the binding points the device resolved
// for it.
struct ComputeKernel
{
    dynamic_array<ComputeUniform> uniforms = dynamic_array<ComputeUniform>(kMemGfxDevice);
    dynamic_array<ComputeKernelTexture> textures = dynamic_array<ComputeKernelTexture>(kMemGfxDevice);
    dynamic_array<ComputeKernelSampler> samplers = dynamic_array<ComputeKernelSampler>(kMemGfxDevice);
    dynamic_array<ComputeKernelBuffer> buffers = dynamic_array<ComputeKernelBuffer>(kMemGfxDevice);
    dynamic_array<ComputeKernelImage> images = dynamic_array<ComputeKernelImage>(kMemGfxDevice);
    dynamic_array<int32_t> constantBufferBindings = dynamic_array<int32_t>(kMemGfxDevice);
};

struct ComputeTextureBinding
{
    TextureID texture = 0;
    int32_t unit = 0;
    int32_t dimension = kTexDim2D;
    int32_t samplerKind = 4;
};

// An output binding with this bit set is an image at unit binding & ~bit, and
// its resource is a texture ID; without it the resource is a compute buffer.
constexpr uint32_t kComputeImageBinding = 0x80000000u;

struct ComputeBufferBinding
{
    int32_t resource = 0; // ComputeBufferID, or TextureID for an image output
    uint32_t binding = 0;
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
};

// The resources of one dispatch: textures read, buffers read, and outputs
// (buffers and images written).
struct ComputeResourceBindings
{
    const ComputeTextureBinding* textures = nullptr;
    int textureCount = 0;
    const ComputeBufferBinding* buffers = nullptr;
    int bufferCount = 0;
    const ComputeBufferBinding* outputs = nullptr;
    int outputCount = 0;
};

// Compute-buffer creation flags.
enum ComputeBufferFlags : uint32_t
{
    kComputeBufferAppend = 2,
    kComputeBufferCounter = 4,
    kComputeBufferIndirectArguments = 0x100,
};
