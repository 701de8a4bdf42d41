#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/gfxdevice/DynamicVBO.h"

class VertexBuffer;
class IndexBuffer;

// Renderers that compute vertices on the CPU in parallel let their jobs write
// straight into device memory: the device maps the exact ranges before the jobs
// start and unmaps a range only when its renderer is about to draw it.

// What the device tells a job (filled before the job starts, read by it).
// Buffer jobs get byte sizes, dynamic-VBO jobs vertex and index counts; a null
// pointer means nothing is to be written there.
struct GeometryJobOutput
{
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    uint32_t vertexSizeOrCount = 0;
    uint32_t indexSizeOrCount = 0;
};

// A geometry job runs on a job worker and is handed its GeometryJobOutput*.
// The output record may be the first member of the caller's own per-job
// record, which is how a job reaches its input.
using GeometryJobFunc = JobFunction;

// One job as the caller describes it (80 bytes).
struct GeometryJobData
{
    // Dynamic-VBO jobs: their share of the common chunk.
    struct DynamicVBOPart
    {
        uint32_t stride;
        uint32_t vertexCount;
        uint32_t indexCount;
    };
    // Buffer jobs: the byte ranges they fill (null buffers are skipped).
    struct BufferPart
    {
        VertexBuffer* vertexBuffer;
        uint32_t vertexOffset;
        uint32_t vertexSize;
        IndexBuffer* indexBuffer;
        uint32_t indexOffset;
        uint32_t indexSize;
    };

    uint32_t handle = 0; // from GfxDevice::AllocateGeometryJobHandle
    GeometryJobOutput* output = nullptr;
    uint8_t jobData[32] = {}; // the caller's own
    union
    {
        DynamicVBOPart dynamicVBO;
        BufferPart buffers{};
    };
};
static_assert(sizeof(GeometryJobData) == 80, "GeometryJobData is 80 bytes");

// The device's record of pending geometry jobs, indexed by the low 24 bits of
// their handles. Entries live under the device's memory label; room for 128 is
// reserved on first use and the table never shrinks.
struct GeometryJobEntry
{
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    JobHandle fence;
    uint32_t dynamicVBOVertices = 0;
    uint32_t dynamicVBOIndices = 0;
    // The first job of a dynamic-VBO batch owns the batch's chunk.
    bool ownsChunk = false;
    DynamicVBOChunkHandle chunk;
};

struct GeometryJobTable
{
    GeometryJobTable() : entries(kMemGfxDevice) {}

    dynamic_array<GeometryJobEntry> entries;
    // The chunk of the most recent dynamic-VBO batch (empty: null, 0, -1).
    DynamicVBOChunkHandle chunk;
};

// Common stride of jobs that share one chunk: the least common multiple of
// their strides (0 when any stride is 0).
uint32_t GetGeometryJobsCommonStride(const GeometryJobData* jobs, int count);
