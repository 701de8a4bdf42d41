#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/gfxdevice/threaded/ThreadedResources.h"

class GpuProgram;
class ImageReference;
struct GpuProgramCreateOutput;

// The fixed-size groups of the render-thread commands, as both sides reserve
// them: each is one unit of the stream.
namespace gfxunits
{
struct ClearUnit
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};

struct TextureParamsUnit
{
    uint32_t texture;
    uint32_t dimension;
    uint32_t filter;
    uint32_t wrap;
    int32_t anisoLevel;
    float mipBias;
    uint8_t hasMips;
    uint8_t unused[3];
    uint32_t colorSpace;
    int32_t reserved;
};

struct CreateProgramUnit
{
    uint32_t programType;
    uint32_t reserved0;
    const uint8_t* source;
    uint32_t sourceSize;
    uint32_t reserved1;
    GpuProgramCreateOutput* output;
    GpuProgram** result;
};

struct UpdateBufferUnit
{
    GfxBuffer* buffer;
    uint32_t usage;
    uint32_t mode;
    uint64_t size;
    uint32_t flags;
    uint32_t hasData;
};

struct EndBufferWriteUnit
{
    GfxBuffer* buffer;
    uint64_t offset;
    uint64_t bytesWritten;
};

struct DrawBuffersUnit
{
    IndexBuffer* indexBuffer;
    uint32_t streamCount;
    uint32_t rangeCount;
    VertexDeclaration* declaration;
    uint32_t channelMask;
    uint8_t reserved[36];
};

struct SkinOnGPUUnit
{
    VertexStreamSource source;
    VertexBuffer* skinBuffer;
    ThreadedGPUSkinPoseBuffer* poses;
    VertexBuffer* destination;
    uint32_t vertexCount;
    uint32_t bonesPerVertex;
    uint32_t channelMask;
    uint8_t lastThisFrame;
    uint8_t unused[3];
};

struct SparseTextureUnit
{
    uint32_t texture;
    uint32_t width;
    uint32_t height;
    uint32_t format;
    uint32_t mipCount;
    uint32_t colorSpace;
    SparseTextureInfo* result;
};

struct PresentUnit
{
    uint8_t signalWhenPresented;
    uint8_t hasRecord;
    uint8_t unused[2];
    uint32_t presentNumber;
};

struct BeginDynamicBatchUnit
{
    VertexChannelsInfo channels;
    uint32_t stride;
    uint32_t channelMask;
    uint32_t reserved0;
    void* userData;
    uint64_t maxVertices;
    uint64_t maxIndices;
    uint32_t primitiveType;
    uint32_t reserved1;
};
static_assert(sizeof(BeginDynamicBatchUnit) == 80, "a batch begins in 80 bytes");

struct DynamicBatchMeshUnit
{
    float matrix[16];
    VertexStreamSource vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t flags;
};
static_assert(sizeof(DynamicBatchMeshUnit) == 184, "a batched mesh travels as 184 bytes");

template <class T> struct NamedUnit
{
    T* object;
    uint32_t count;
    uint32_t reserved;
};
} // namespace gfxunits
