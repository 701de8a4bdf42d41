/*
 * Runs geometry jobs on a recording device: each test reserves handles, describes its jobs,
 * schedules them and ends them, then inspects the memory and the calls the device recorded. The
 * device puts destination pointers and sizes into each job's own output record, and the shared job
 * function fills the memory it was given and counts its run in an atomic. A job is sure to have
 * run only once it has been ended, so the counters are read after the end calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// A job's record: what the device tells it, and the byte it fills with.
struct FillJob
{
    // Has to stay the first member: a job is described by a pointer to this field, and
    // FillVertices casts the pointer it receives to the whole record.
    GeometryJobOutput output;
    uint8_t value;
    // Shared by the jobs of a test and atomic because they may run on several worker threads at
    // once.
    std::atomic<int>* runs;
};

void FillVertices(void* data)
{
    FillJob* job = static_cast<FillJob*>(data);
    // Buffer jobs get byte sizes, dynamic-VBO jobs vertex counts: the test's
    // dynamic-VBO jobs use a stride of 1 where they fill.
    if (job->output.vertices != nullptr)
        std::memset(job->output.vertices, job->value, job->output.vertexSizeOrCount);
    if (job->output.indices != nullptr)
        for (uint32_t i = 0; i < job->output.indexSizeOrCount; ++i)
            job->output.indices[i] = uint16_t(job->value + i);
    // Counted even when both pointers are null, so a job that got no memory can still be seen to
    // have run.
    job->runs->fetch_add(1);
}

// The returned description points into the record, so the record must stay in place until the job
// has ended. The handle belongs to the device passed in, which must also be the one that schedules
// the job.
GeometryJobData DynamicJob(GfxDevice& device, FillJob& record, uint32_t stride, uint32_t vertices,
                           uint32_t indices)
{
    GeometryJobData job;
    job.handle = device.AllocateGeometryJobHandle();
    job.output = &record.output;
    job.dynamicVBO = GeometryJobData::DynamicVBOPart{stride, vertices, indices};
    return job;
}
} // namespace

TEST(GeometryJobs, DynamicVBOJobsShareOneChunkLaidOutByStride)
{
    RecordingGfxDevice device;
    std::atomic<int> runs{0};
    FillJob records[2] = {{{}, 0xA0, &runs}, {{}, 0xB0, &runs}};
    GeometryJobData jobs[2] = {DynamicJob(device, records[0], 12, 3, 0),
                               DynamicJob(device, records[1], 8, 2, 0)};
    DynamicVBOChunkHandle chunk;
    // The first job takes 3 * 12 = 36 bytes from offset 0; the second starts at 40, a multiple of
    // its own stride, and takes 2 * 8 = 16, so the data ends at 56.
    device.ScheduleDynamicVBOGeometryJobs(&FillVertices, jobs, 2, kPrimitiveTriangles, &chunk);

    ASSERT_NE(chunk.vertices, nullptr);
    uint8_t* base = static_cast<uint8_t*>(chunk.vertices);
    EXPECT_EQ(records[0].output.vertices, base);
    EXPECT_EQ(records[1].output.vertices, base + 40); // 36 rounded up to a multiple of 8
    EXPECT_EQ(records[0].output.vertexSizeOrCount, 3u);
    EXPECT_EQ(records[1].output.vertexSizeOrCount, 2u);
    const DynamicVBOChunk* record = device.GetDynamicVBO().GetChunkRecord(chunk, false);
    ASSERT_NE(record, nullptr);
    // 24 is the least common multiple of 12 and 8, so one chunk stride suits both jobs. Whole
    // strides are counted, which makes the chunk 3 * 24 = 72 bytes, more than the 56 in use.
    EXPECT_EQ(record->stride, 24u);
    EXPECT_EQ(record->vertexCount, 3u); // ceil(56 / 24)

    // Only the first job owns the chunk: ending the second releases nothing.
    device.EndGeometryJob(jobs[1].handle);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 0);
    device.EndGeometryJob(jobs[0].handle);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 1);
    // Cuts off everything up to the first space, leaving the written size alone to compare.
    EXPECT_EQ(
        device.LastArguments("EndBufferWrite").substr(device.LastArguments("EndBufferWrite").find(' ') + 1),
        "written=72");
    // Ending it again does nothing.
    device.EndGeometryJob(jobs[0].handle);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 1);

    VertexChannelBindings channels;
    // Drawing the chunk is how the test gets at its bytes: the recorded draw keeps the vertex
    // range it used.
    device.GetDynamicVBO().DrawChunk(chunk, channels, 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    std::vector<uint8_t> bytes = device.Draws()[0].RangeVertexBytes(0);
    ASSERT_EQ(bytes.size(), 72u);
    // The jobs filled 3 and 2 bytes (their counts): the rest of the chunk stays 0.
    EXPECT_EQ(bytes[0], 0xA0);
    EXPECT_EQ(bytes[2], 0xA0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[40], 0xB0);
    EXPECT_EQ(bytes[41], 0xB0);
    EXPECT_EQ(bytes[42], 0);
}

TEST(GeometryJobs, IndicesFollowEachOtherAndAZeroStrideMakesNoVertices)
{
    RecordingGfxDevice device;
    std::atomic<int> runs{0};
    FillJob records[2] = {{{}, 10, &runs}, {{}, 20, &runs}};
    // One stride of 0 leaves the whole chunk without vertices, although the second job asks for 2
    // of 8 bytes each. Indices are still laid out.
    GeometryJobData jobs[2] = {DynamicJob(device, records[0], 0, 4, 3),
                               DynamicJob(device, records[1], 8, 2, 6)};
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FillVertices, jobs, 2, kPrimitiveTriangles, &chunk);
    EXPECT_EQ(chunk.vertices, nullptr);
    ASSERT_NE(chunk.indices, nullptr);
    EXPECT_EQ(records[0].output.indices, chunk.indices);
    // The offset is in indices, not bytes: the second job starts right after the 3 of the first.
    EXPECT_EQ(records[1].output.indices, chunk.indices + 3);
    EXPECT_EQ(records[0].output.vertices, nullptr);
    device.EndAllGeometryJobs();
    EXPECT_EQ(runs.load(), 2);
    // Once ended, a handle is no longer live, even though the job descriptions still hold it.
    EXPECT_FALSE(device.IsGeometryJobHandleLive(jobs[0].handle));
    EXPECT_FALSE(device.IsGeometryJobHandleLive(jobs[1].handle));
}

TEST(GeometryJobs, BufferJobsWriteIntoMappedRanges)
{
    RecordingGfxDevice device;
    VertexBuffer* vertices = device.CreateVertexBuffer();
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateBuffer(vertices, 1, 0, 64, nullptr);
    device.UpdateBuffer(indices, 1, 0, 16, nullptr);

    std::atomic<int> runs{0};
    FillJob records[2] = {{{}, 0x11, &runs}, {{}, 0x22, &runs}};
    GeometryJobData jobs[2];
    for (int i = 0; i < 2; ++i)
    {
        jobs[i].handle = device.AllocateGeometryJobHandle();
        jobs[i].output = &records[i].output;
        // The jobs split the 64 bytes evenly: job 0 gets bytes 0 to 31 and job 1 bytes 32 to 63.
        jobs[i].buffers = GeometryJobData::BufferPart{vertices, uint32_t(i * 32), 32, nullptr, 0, 0};
    }
    jobs[1].buffers.indexBuffer = indices;
    jobs[1].buffers.indexSize = 8;
    device.ScheduleGeometryJobs(&FillVertices, jobs, 2);
    device.EndGeometryJob(jobs[0].handle);
    device.EndGeometryJob(jobs[1].handle);
    EXPECT_EQ(runs.load(), 2);
    // Each mapped range is unmapped by itself: two vertex ranges, though they share a buffer, and
    // the index range of job 1.
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 3);

    const std::vector<uint8_t>& bytes = RecordingGfxDevice::Memory(vertices).bytes;
    // The first and last byte of each half are checked, so a range that is shifted or too short
    // would show.
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[31], 0x11);
    EXPECT_EQ(bytes[32], 0x22);
    EXPECT_EQ(bytes[63], 0x22);
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

TEST(GeometryJobs, AJobWhoseRangeCannotBeMappedGetsNullAndEndsWithoutUnmapping)
{
    RecordingGfxDevice device;
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateBuffer(vertices, 1, 0, 16, nullptr);
    // Switched on after the buffer has its storage, so that the failure hits the job's own
    // mapping.
    device.SetFailBufferMaps(true);
    std::atomic<int> runs{0};
    FillJob record = {{}, 0x33, &runs};
    GeometryJobData job;
    job.handle = device.AllocateGeometryJobHandle();
    job.output = &record.output;
    job.buffers = GeometryJobData::BufferPart{vertices, 0, 16, nullptr, 0, 0};
    device.ScheduleGeometryJobs(&FillVertices, &job, 1);
    device.EndGeometryJob(job.handle);
    // A failed mapping does not cancel the job. It runs with a null pointer, so a job function has
    // to test its pointers before writing.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(record.output.vertices, nullptr);
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 0);
    device.DeleteBuffer(vertices);
}

TEST(GeometryJobs, ManyJobsRunOnTheQueueBeforeTheirEnd)
{
    ASSERT_NE(GetJobQueue(), nullptr);
    RecordingGfxDevice device;
    constexpr int kJobs = 200; // more than the table reserves
    std::atomic<int> runs{0};
    // Both vectors get their full size at once and are not resized later, because the jobs hold
    // pointers to the records.
    std::vector<FillJob> records(kJobs, FillJob{{}, 1, &runs});
    std::vector<GeometryJobData> jobs(kJobs);
    for (int i = 0; i < kJobs; ++i)
        jobs[i] = DynamicJob(device, records[i], 4, 1, 0);
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FillVertices, jobs.data(), kJobs, kPrimitivePoints, &chunk);
    device.EndAllGeometryJobs();
    EXPECT_EQ(runs.load(), kJobs);
    const DynamicVBOChunk* record = device.GetDynamicVBO().GetChunkRecord(chunk, false);
    ASSERT_NE(record, nullptr);
    // With equal strides there is no padding between jobs, so 200 jobs of one vertex make exactly
    // 200 vertices.
    EXPECT_EQ(record->vertexCount, uint32_t(kJobs));
}
