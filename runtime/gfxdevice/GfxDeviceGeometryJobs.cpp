/*
 * Runs jobs that write vertices and indices straight into mapped buffers or a
 * dynamic-vertex-buffer chunk. Both schedule methods obtain the memory on the calling thread and
 * fill each job's output record before the job can run; a GeometryJobEntry, picked by the masked
 * index of a handle, remembers the fence and what has to be given back. The ending methods meet in
 * EndGeometryJobEntry, which waits, unmaps or releases, and clears the entry for reuse. With no
 * job queue the functions run during scheduling, yet the jobs still have to be ended to give the
 * memory back.
 */
#include <numeric>
#include <optional>

#include "runtime/foundation/jobs/JobBatch.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDevice.h"

namespace
{
constexpr uint32_t kReservedEntries = 128;
constexpr int kBatchSize = 64;
constexpr size_t kStackJobListBytes = 2000;

// Returns the value unchanged for a multiple of 0, which avoids dividing by zero when a job has no
// vertex stride. RoundUp(120, 16) is 128.
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}
} // namespace

// Folds the strides into their least common multiple, a size that each of them divides: 12 and 16
// give 48. The result is 0 when there are no jobs or a stride is 0.
uint32_t GetGeometryJobsCommonStride(const GeometryJobData* jobs, int count)
{
    uint32_t stride = count > 0 ? 1 : 0;
    for (int i = 0; i < count; ++i)
    {
        uint32_t jobStride = jobs[i].dynamicVBO.stride;
        if (jobStride == 0)
            return 0;
        stride = std::lcm(stride, jobStride);
    }
    return stride;
}

// Growing may move the entries, so a reference into the table has to be taken after this call, as
// ScheduleGeometryJobs does.
void GfxDevice::EnsureGeometryJobEntry(uint32_t index)
{
    dynamic_array<GeometryJobEntry>& entries = m_GeometryJobs.entries;
    if (entries.capacity() < kReservedEntries)
        entries.reserve(kReservedEntries);
    while (entries.size() <= index)
        entries.emplace_back();
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count)
{
    if (count <= 0)
        return;
    EnsureGeometryJobEntry(0);
    // Without a job queue the jobs run right here.
    JobQueue* queue = GetJobQueue();
    std::optional<JobBatch> batch;
    if (queue != nullptr)
    {
        batch.emplace(queue);
        batch->Init(kJobFlagDeferred, kBatchSize);
    }

    for (int i = 0; i < count; ++i)
    {
        GeometryJobData& job = jobs[i];
        uint32_t index = job.handle & HandleAllocator::kIndexMask;
        EnsureGeometryJobEntry(index);
        GeometryJobEntry& entry = m_GeometryJobs.entries[index];
        GeometryJobOutput* output = job.output;
        *output = GeometryJobOutput();

        const GeometryJobData::BufferPart& buffers = job.buffers;
        if (buffers.vertexBuffer != nullptr)
        {
            void* vertices = BeginBufferWrite(buffers.vertexBuffer, buffers.vertexOffset, buffers.vertexSize);
            // Only a successful mapping is recorded, so EndGeometryJobEntry unmaps just what was
            // mapped. The job runs even after a failure and then finds a null pointer beside the
            // requested size in its output.
            if (vertices != nullptr)
            {
                entry.vertexBuffer = buffers.vertexBuffer;
                entry.vertexBytes = buffers.vertexSize;
            }
            output->vertices = vertices;
            // A byte size here; the dynamic-vertex-buffer path stores a vertex count in the same
            // field.
            output->vertexSizeOrCount = buffers.vertexSize;
        }
        if (buffers.indexBuffer != nullptr)
        {
            void* indices = BeginBufferWrite(buffers.indexBuffer, buffers.indexOffset, buffers.indexSize);
            if (indices != nullptr)
            {
                entry.indexBuffer = buffers.indexBuffer;
                entry.indexBytes = buffers.indexSize;
            }
            output->indices = static_cast<uint16_t*>(indices);
            output->indexSizeOrCount = buffers.indexSize;
        }
        if (batch)
            batch->SubmitJob(entry.fence, function, output);
        else
            function(output);
    }
    batch.reset(); // kicks the jobs not yet started
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count,
                                               GfxPrimitiveType type, DynamicVBOChunkHandle* chunk)
{
    if (count <= 0 || chunk == nullptr)
        return;
    EnsureGeometryJobEntry(0);

    size_t listBytes = size_t(count) * sizeof(JobDescription);
    JobDescription stackList[kStackJobListBytes / sizeof(JobDescription)];
    JobDescription* list = stackList;
    if (listBytes + 15 >= kStackJobListBytes)
        list = static_cast<JobDescription*>(TAVRO_MALLOC(kMemTempAlloc, listBytes));

    // Each job starts on a multiple of its own stride; the chunk's vertices are
    // of the common stride, enough of them to cover every job.
    uint32_t commonStride = GetGeometryJobsCommonStride(jobs, count);
    // For example, 10 vertices of stride 12 end at byte 120, then 5 of stride 16 start at 128 and
    // end at 208. With a common stride of 48 that takes 5 chunk vertices, or 240 bytes.
    uint32_t end = 0;
    uint32_t indexTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobData::DynamicVBOPart& part = jobs[i].dynamicVBO;
        end = RoundUp(end, part.stride) + part.vertexCount * part.stride;
        indexTotal += part.indexCount;
    }
    uint32_t chunkVertices = commonStride != 0 ? (end + commonStride - 1) / commonStride : 0;

    DynamicVBO& vbo = GetDynamicVBO();
    if (chunkVertices != 0 || indexTotal != 0)
        vbo.GetChunk(commonStride, chunkVertices, indexTotal, type, *chunk);
    else
        *chunk = DynamicVBOChunkHandle();
    m_GeometryJobs.chunk = *chunk;

    // One entry, the first job's, stands for the whole list: it holds the single fence and owns
    // the chunk, so ending that job's handle waits for the list and releases the chunk.
    uint32_t firstIndex = jobs[0].handle & HandleAllocator::kIndexMask;
    EnsureGeometryJobEntry(firstIndex);
    if (chunk->vertices != nullptr || chunk->indices != nullptr)
    {
        GeometryJobEntry& owner = m_GeometryJobs.entries[firstIndex];
        owner.dynamicVBOVertices = chunkVertices;
        owner.dynamicVBOIndices = indexTotal;
        owner.ownsChunk = true;
        owner.chunk = *chunk;
    }

    uint8_t* vertexBase = static_cast<uint8_t*>(chunk->vertices);
    uint32_t offset = 0;
    uint32_t indicesBefore = 0;
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobData::DynamicVBOPart& part = jobs[i].dynamicVBO;
        // Must repeat the rounding of the sizing pass above, or a job would write outside the
        // space counted for it.
        offset = RoundUp(offset, part.stride);
        GeometryJobOutput* output = jobs[i].output;
        *output = GeometryJobOutput();
        if (part.vertexCount != 0 && vertexBase != nullptr)
            output->vertices = vertexBase + offset;
        if (part.indexCount != 0 && chunk->indices != nullptr)
            output->indices = chunk->indices + indicesBefore;
        output->vertexSizeOrCount = part.vertexCount;
        output->indexSizeOrCount = part.indexCount;
        offset += part.vertexCount * part.stride;
        indicesBefore += part.indexCount;
        list[i] = JobDescription{function, output};
    }

    if (GetJobQueue() != nullptr)
        SubmitJobList(m_GeometryJobs.entries[firstIndex].fence, list, count);
    else
        for (int i = 0; i < count; ++i)
            list[i].function(list[i].userData);
    if (list != stackList)
        TAVRO_FREE(kMemTempAlloc, list);
}

void GfxDevice::EndGeometryJobEntry(GeometryJobEntry& entry)
{
    // Every job is waited for, also one whose ranges could not be mapped: its
    // caller may free the job's input once the job is ended.
    if (!entry.fence.IsEmpty())
        WaitForJob(entry.fence);
    // Unmapping comes after the wait, since the job writes through the mapped pointers until it
    // finishes.
    if (entry.vertexBuffer != nullptr)
        EndBufferWrite(entry.vertexBuffer, entry.vertexBytes);
    if (entry.indexBuffer != nullptr)
        EndBufferWrite(entry.indexBuffer, entry.indexBytes);
    // Cleared so that nothing is unmapped twice; EndAllGeometryJobs also visits entries already
    // ended.
    entry.vertexBuffer = nullptr;
    entry.indexBuffer = nullptr;
    entry.vertexBytes = 0;
    entry.indexBytes = 0;
    if (entry.ownsChunk)
    {
        DynamicVBO& vbo = GetDynamicVBO();
        if (vbo.IsHandleValid(entry.chunk))
            vbo.ReleaseChunk(entry.chunk, entry.dynamicVBOVertices, entry.dynamicVBOIndices);
        // A later schedule call may have stored another chunk in the table, so it is cleared only
        // while it still names this entry's chunk.
        if (m_GeometryJobs.chunk.id == entry.chunk.id && m_GeometryJobs.chunk.frame == entry.chunk.frame)
            m_GeometryJobs.chunk = DynamicVBOChunkHandle();
        entry.ownsChunk = false;
        entry.chunk = DynamicVBOChunkHandle();
    }
    entry.dynamicVBOVertices = 0;
    entry.dynamicVBOIndices = 0;
}

void GfxDevice::EndGeometryJob(uint32_t jobHandle)
{
    if (!m_GeometryJobHandles.IsValid(jobHandle))
        return;
    // Freed first, so ending the same handle twice returns at the test above.
    m_GeometryJobHandles.Free(jobHandle);
    uint32_t index = jobHandle & HandleAllocator::kIndexMask;
    // A handle that was allocated but never scheduled may have no entry yet.
    if (index < m_GeometryJobs.entries.size())
        EndGeometryJobEntry(m_GeometryJobs.entries[index]);
}

void GfxDevice::EndGeometryJobAt(uint32_t index)
{
    // The mask lets a full handle serve as well as a bare index.
    index &= HandleAllocator::kIndexMask;
    if (index < m_GeometryJobs.entries.size())
        EndGeometryJobEntry(m_GeometryJobs.entries[index]);
}

void GfxDevice::EndAllGeometryJobs()
{
    for (uint64_t i = 0; i < m_GeometryJobs.entries.size(); ++i)
        EndGeometryJobEntry(m_GeometryJobs.entries[i]);
    m_GeometryJobHandles.FreeAll();
}
