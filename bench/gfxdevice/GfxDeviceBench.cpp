// Scratch geometry through the device front-end against its peers, each pair
// timed in the same iterations ("x_peer" is the subject's time over the
// peer's): dynamic vertex buffer chunks (get, fill, release, draw on the
// recording device) against memcpy of the same bytes, and trails built as
// geometry jobs against one thread looping over the trails.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/renderers/TrailStripVertices.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
constexpr int kChunks = 1000;
constexpr int kChunkVertices = 768;
constexpr int kVertexStride = 24;
constexpr size_t kChunkBytes = size_t(kChunkVertices) * kVertexStride;

constexpr int kTrails = 1000;
constexpr int kTrailPoints = 64;

std::vector<uint8_t> MakeSourceVertices()
{
    std::vector<uint8_t> bytes(kChunkBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31);
    return bytes;
}

// 1,000 chunks of 768 vertices of 24 bytes: get, fill, release, draw, then the
// frame ends. The peer copies the same bytes into as many distinct places.
void DynamicVBOChunksAgainstMemcpy(benchmark::State& state)
{
    RecordingGfxDevice device;
    device.SetLogging(false);
    device.SetKeepDraws(false);
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexChannelBindings channels;
    std::vector<uint8_t> source = MakeSourceVertices();
    std::vector<uint8_t> destination(kChunkBytes * kChunks);
    auto frame = [&]
    {
        for (int i = 0; i < kChunks; ++i)
        {
            DynamicVBOChunkHandle chunk;
            if (!vbo.GetChunk(kVertexStride, kChunkVertices, 0, kPrimitiveTriangles, chunk))
            {
                state.SkipWithError("no chunk");
                return;
            }
            std::memcpy(chunk.vertices, source.data(), kChunkBytes);
            vbo.ReleaseChunk(chunk, kChunkVertices, 0);
            vbo.DrawChunk(chunk, channels, 0x0D, nullptr, nullptr, 0);
        }
        device.DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
    };
    auto copy = [&]
    {
        for (int i = 0; i < kChunks; ++i)
            std::memcpy(destination.data() + size_t(i) * kChunkBytes, source.data(), kChunkBytes);
    };
    // Both sides once before timing: the first frame creates the buffers.
    frame();
    copy();
    RunAgainstPeer(state, frame, copy);
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunks * int64_t(kChunkBytes));
}
BENCHMARK(DynamicVBOChunksAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

void FillTrail(TrailStripJobData* data, int trail)
{
    for (int k = 0; k < kTrailColorKeyCount; ++k)
        data->colors[k] = ColorRGBA(uint8_t(40 * k), uint8_t(trail), 200, 255);
    data->worldToCamera = Matrix4x4f::identity;
    data->worldToCamera[14] = -5.0f;
    data->cameraToWorld = Matrix4x4f::identity;
    data->cameraToWorld[14] = 5.0f;
    data->startWidth = 1.0f;
    data->endWidth = 0.1f;
    Vector3f* points = GetTrailStripPoints(data);
    for (int i = 0; i < kTrailPoints; ++i)
        points[i] =
            Vector3f(float(i) * 0.1f, float(trail % 17) * 0.3f + 0.01f * float(i * i), -float(trail % 5));
}

// The trails' input, made once: both sides measure building, not preparing.
struct TrailSet
{
    std::vector<TrailStripJobData*> data;
    TrailSet() : data(kTrails)
    {
        for (int t = 0; t < kTrails; ++t)
        {
            data[size_t(t)] = CreateTrailStripJobData(kTrailPoints);
            FillTrail(data[size_t(t)], t);
        }
    }
    ~TrailSet()
    {
        for (TrailStripJobData* d : data)
            DestroyTrailStripJobData(d);
    }
};

// The trail job without freeing its input, which the next iteration reuses.
void BuildTrailJob(void* job)
{
    TrailStripJob* trail = static_cast<TrailStripJob*>(job);
    if (trail->output.vertices == nullptr)
        return;
    trail->data->outputVertices = static_cast<TrailStripVertex*>(trail->output.vertices);
    BuildTrailStripVertices(*trail->data, GetTrailStripPoints(trail->data),
                            int(trail->output.vertexSizeOrCount / 2));
}

// 1,000 trails of 64 points as dynamic-VBO geometry jobs (scheduled, ended,
// drawn); the peer is one thread looping over the same trails.
void TrailGeometryJobsAgainstOneThread(benchmark::State& state)
{
    RecordingGfxDevice device;
    device.SetLogging(false);
    device.SetKeepDraws(false);
    TrailSet trails;
    std::vector<TrailStripJob> records(kTrails);
    std::vector<GeometryJobData> jobs(kTrails);
    std::vector<TrailStripVertex> vertices(size_t(kTrails) * 2 * kTrailPoints);
    VertexChannelBindings channels;
    auto jobsFrame = [&]
    {
        for (int t = 0; t < kTrails; ++t)
        {
            records[size_t(t)] = TrailStripJob{GeometryJobOutput(), trails.data[size_t(t)]};
            GeometryJobData& job = jobs[size_t(t)];
            job.handle = device.AllocateGeometryJobHandle();
            job.output = &records[size_t(t)].output;
            job.dynamicVBO = GeometryJobData::DynamicVBOPart{sizeof(TrailStripVertex), 2 * kTrailPoints, 0};
        }
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&BuildTrailJob, jobs.data(), kTrails, kPrimitiveTriangleStrip,
                                              &chunk);
        device.EndGeometryJob(jobs[0].handle);
        device.GetDynamicVBO().DrawChunk(chunk, channels, 0x0D, nullptr, nullptr, 0);
        device.EndAllGeometryJobs();
        device.DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
    };
    auto loop = [&]
    {
        for (int t = 0; t < kTrails; ++t)
        {
            TrailStripJobData* data = trails.data[size_t(t)];
            data->outputVertices = vertices.data() + size_t(t) * 2 * kTrailPoints;
            BuildTrailStripVertices(*data, GetTrailStripPoints(data), kTrailPoints);
        }
    };
    jobsFrame();
    loop();
    RunAgainstPeer(state, jobsFrame, loop);
    state.SetItemsProcessed(int64_t(state.iterations()) * kTrails);
    state.counters["workers"] = GetJobWorkerCount();
}
BENCHMARK(TrailGeometryJobsAgainstOneThread)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("1,000 dynamic VBO chunks vs memcpy of their bytes",
              "DynamicVBOChunksAgainstMemcpy/manual_time", 0),
    PeerRatio("1,000 trails as geometry jobs vs one thread", "TrailGeometryJobsAgainstOneThread/manual_time",
              0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, CreateJobQueue, DestroyJobQueue, GfxDeviceStartUp())
