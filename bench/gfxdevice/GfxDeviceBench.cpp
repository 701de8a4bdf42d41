// Scratch geometry through the device front-end against its peers: dynamic
// vertex buffer chunks (get, fill, release, draw on the recording device)
// against memcpy of the same bytes, and trails built as geometry jobs against
// one thread looping over the trails. Prints the two ratios at the end.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <pthread.h>
#include <string>
#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"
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

std::vector<uint8_t>& SourceVertices()
{
    static std::vector<uint8_t> bytes = []
    {
        std::vector<uint8_t> v(kChunkBytes);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = uint8_t(i * 31);
        return v;
    }();
    return bytes;
}

void DynamicVBOChunks(benchmark::State& state)
{
    RecordingGfxDevice device;
    device.SetLogging(false);
    device.SetKeepDraws(false);
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexChannelBindings channels;
    const uint8_t* source = SourceVertices().data();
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
            std::memcpy(chunk.vertices, source, kChunkBytes);
            vbo.ReleaseChunk(chunk, kChunkVertices, 0);
            vbo.DrawChunk(chunk, channels, 0x0D, nullptr, nullptr, 0);
        }
        device.DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
    };
    // The first frame creates the buffers; measured is the steady state.
    frame();
    for (auto _ : state)
    {
        frame();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunks * int64_t(kChunkBytes));
}

void MemcpyOfTheSameBytes(benchmark::State& state)
{
    // As many distinct destinations as the chunks have buffers.
    std::vector<uint8_t> destination(kChunkBytes * kChunks);
    const uint8_t* source = SourceVertices().data();
    for (int i = 0; i < kChunks; ++i)
        std::memcpy(destination.data() + size_t(i) * kChunkBytes, source, kChunkBytes);
    for (auto _ : state)
    {
        for (int i = 0; i < kChunks; ++i)
            std::memcpy(destination.data() + size_t(i) * kChunkBytes, source, kChunkBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kChunks * int64_t(kChunkBytes));
}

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

void TrailsAsGeometryJobs(benchmark::State& state)
{
    RecordingGfxDevice device;
    device.SetLogging(false);
    device.SetKeepDraws(false);
    TrailSet trails;
    std::vector<TrailStripJob> records(kTrails);
    std::vector<GeometryJobData> jobs(kTrails);
    VertexChannelBindings channels;
    auto frame = [&]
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
    frame();
    for (auto _ : state)
    {
        frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTrails);
    state.counters["workers"] = GetJobWorkerCount();
}

void TrailsOnOneThread(benchmark::State& state)
{
    TrailSet trails;
    std::vector<TrailStripVertex> vertices(size_t(kTrails) * 2 * kTrailPoints);
    for (auto _ : state)
    {
        for (int t = 0; t < kTrails; ++t)
        {
            TrailStripJobData* data = trails.data[size_t(t)];
            data->outputVertices = vertices.data() + size_t(t) * 2 * kTrailPoints;
            BuildTrailStripVertices(*data, GetTrailStripPoints(data), kTrailPoints);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTrails);
}

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const std::string& a, const std::string& b) const
    {
        auto x = times.find(a), y = times.find(b);
        return x != times.end() && y != times.end() && y->second > 0 ? x->second / y->second : 0.0;
    }
    std::map<std::string, double> times;
};
} // namespace

BENCHMARK(DynamicVBOChunks)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyOfTheSameBytes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrailsAsGeometryJobs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrailsOnOneThread)->UseRealTime()->Unit(benchmark::kMillisecond);

// Starts the foundation as the player does, with the job queue the trail jobs
// run on.
int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    CreateJobQueue();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("dynamic-VBO chunks / memcpy: %.2f\n",
                reporter.Ratio("DynamicVBOChunks/real_time", "MemcpyOfTheSameBytes/real_time"));
    std::printf("trail geometry jobs / one thread: %.2f (job workers: %d)\n",
                reporter.Ratio("TrailsAsGeometryJobs/real_time", "TrailsOnOneThread/real_time"),
                GetJobWorkerCount());
    benchmark::Shutdown();
    DestroyJobQueue();
    ExecuteStaticCleanup();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
