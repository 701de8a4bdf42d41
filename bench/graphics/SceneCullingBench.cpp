// A camera's culling of 100,000 renderers with a shadowed directional light:
// the renderer culling jobs and the light's caster culling jobs, with 4 job
// workers and with none (every block on the waiting thread), against a flat
// loop of the four-lane plane test over the same bounds.

#include <random>
#include <vector>

#include "bench/support/BenchMain.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"

namespace
{
constexpr int kRendererCount = 100000;

// The least a renderer needs to be constructed and pointed to by a scene node: no materials, an
// empty Render and layer 0. The default constructor lets a vector build all of them in place.
class BenchRenderer : public BaseRenderer
{
public:
    BenchRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const VertexChannelBindings*) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    MaterialReference GetMaterial(int) const override { return MaterialReference(); }
    void UpdateTransformInfo() override {}
};

// All storage has its final size from construction. The nodes point into renderers and the
// camera's renderer set points into nodes and bounds, so none of these vectors may be resized
// later.
struct Fixture
{
    std::vector<BenchRenderer> renderers = std::vector<BenchRenderer>(kRendererCount);
    std::vector<SceneNode> nodes = std::vector<SceneNode>(kRendererCount);
    std::vector<AABB> bounds = std::vector<AABB>(kRendererCount);
    SceneCullingParameters camera;
    SceneCullingParameters light;
    ShadowCullData shadowData;
    // Index lists allocated once in BuildFixture and written again by every CullOnce;
    // TearDownFixture gives them back.
    IndexList visible[kRendererSetCount];
    IndexList casters[kRendererSetCount];
};
Fixture* g_Fixture = nullptr;

void BuildFixture()
{
    g_Fixture = new Fixture();
    Fixture& f = *g_Fixture;
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-400.0f, 400.0f), size(0.1f, 5.0f);
    for (int i = 0; i < kRendererCount; ++i)
    {
        const float e = size(random);
        f.nodes[uint64_t(i)].renderer = &f.renderers[uint64_t(i)];
        // Centres spread over 800 units on each axis, with z shifted to between -800 and 0. The
        // camera stands at z = 20 looking down -z, so all centres are in front of it, and the side
        // planes decide for most boxes.
        f.bounds[uint64_t(i)] =
            AABB(Vector3f(position(random), position(random), position(random) - 400.0f), Vector3f(e, e, e));
    }
    Matrix4x4f projection, view;
    projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
    // Moving the world by -20 puts the camera at z = 20, the same position passed to the caster
    // volume below.
    view.SetTranslate(Vector3f(0, 0, -20));
    const Matrix4x4f viewProjection = projection * view;
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    SetCullingPlanes(f.camera, planes, 6);
    f.camera.cullingMask = 0xFFFFFFFFu;
    f.camera.layerCullMode = kLayerCullNone;
    // Only the scene set gets renderers, matching the single non-zero entry in sizes.
    f.camera.renderers[kRendererSetScene] = RendererSet{f.nodes.data(), f.bounds.data(), kRendererCount};

    // The sun shines down and a little forward; the caster volume covers the
    // view out to a shadow distance of 150.
    f.shadowData.shadowDistance = 150.0f;
    f.shadowData.farPlane = 1000.0f;
    // The shadow distance as a share of the far plane: 150 / 1000 = 0.15. A change to either
    // distance has to be carried over here.
    f.shadowData.distanceRatio = 0.15f;
    InvertMatrixGeneral(viewProjection, f.shadowData.cullingClipToWorld);
    for (int i = 0; i < 6; ++i)
        f.shadowData.shadowCullPlanes[i] = planes[i];
    const uint8_t skip[6] = {};
    // Room for the largest possible volume; only the first count planes are filled and handed on.
    Plane volume[kMaxCullingPlanes];
    const int count = CalculateShadowCasterCullingPlanes(
        false, planes, f.shadowData.cullingClipToWorld, Vector3f(0, 0, 20), kLightDirectional,
        Normalize(Vector3f(0.2f, -1.0f, -0.3f)), skip, 1.0f, f.shadowData.distanceRatio, volume);
    // The copy brings over the mask, layer mode and renderer set, so the light tests the same
    // boxes. It has to come before SetCullingPlanes, or it would put the camera's planes back over
    // the caster volume.
    f.light = f.camera;
    SetCullingPlanes(f.light, volume, count);
    // Capacities per renderer set. The scene lists have room for every renderer, so they suffice
    // even when nothing is culled.
    int32_t sizes[kRendererSetCount] = {kRendererCount, 0, 0, 0, 0};
    AllocCasterIndexLists(f.visible, sizes);
    AllocCasterIndexLists(f.casters, sizes);
}

void TearDownFixture()
{
    // The index arrays are freed by hand before the fixture that holds the lists goes.
    for (int s = 0; s < kRendererSetCount; ++s)
    {
        FreeTempIndexArray(g_Fixture->visible[s]);
        FreeTempIndexArray(g_Fixture->casters[s]);
    }
    delete g_Fixture;
    // Ends the queue left by the last SceneCulling run, which replaces the queue at its start but
    // does not destroy its own.
    DestroyJobQueue();
}

// The renderer culling and the caster culling of one camera, both in flight
// together, then waited for.
void CullOnce(Fixture& f)
{
    JobHandle visible, casters;
    // The empty JobHandle means no dependency. The caster jobs below get one too, so neither
    // culling waits for the other.
    ScheduleSceneCullingJobs(visible, JobHandle{}, f.camera, f.visible);
    CullingJobData* data = CreateCullingJobData(kCullingJobCasters, f.light, f.casters, 4096);
    // Has to be set between creating and scheduling, as the jobs may start as soon as they are
    // scheduled. The pointer is borrowed from the fixture, which outlives the wait.
    data->caster.shadowData = &f.shadowData;
    ScheduleCullingJobData(casters, data, JobHandle{});
    WaitForCullingJob(visible);
    // Both waits have to be over before returning, since the next call reuses the same index
    // lists.
    WaitForCullingJob(casters);
}

void SceneCulling(benchmark::State& state)
{
    // The argument is the number of workers, so each run swaps the queue for one of that size
    // before the loop; the swap itself is not timed.
    DestroyJobQueue();
    CreateJobQueueWithWorkers(int(state.range(0)));
    Fixture& f = *g_Fixture;
    for (auto _ : state)
        CullOnce(f);
    // The counts left by the last iteration; the input never changes, so they stand for the whole
    // run.
    state.counters["visible"] = double(f.visible[0].size);
    state.counters["casters"] = double(f.casters[0].size);
}
// Makes the runs "SceneCulling/0/real_time" and "SceneCulling/4/real_time". Wall-clock time is
// needed because much of the work may happen on the workers.
BENCHMARK(SceneCulling)->Arg(0)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The peer: one flat pass of the plane test over the same bounds.
void FlatPlaneLoop(benchmark::State& state)
{
    const Fixture& f = *g_Fixture;
    for (auto _ : state)
    {
        int kept = 0;
        // Uses the camera's planes in the packed blocks the test takes, on the calling thread. It
        // only counts the boxes kept and makes no index list and no caster pass.
        for (const AABB& box : f.bounds)
            kept += IntersectAABBSIMDPlanes(box, f.camera.planeBlocks, f.camera.simdPlaneCount) ? 1 : 0;
        // Without a use of the count the compiler could drop the whole loop.
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(FlatPlaneLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Each entry divides the first run's time by the second's, so below 1 means the first is faster.
// With 4 workers at 2 ms and none at 6 ms, the first line would give 0.33.
const BenchRatio kRatios[] = {
    {"culling with 4 workers / with 0 workers", "SceneCulling/4/real_time", "SceneCulling/0/real_time", 0},
    {"culling with 4 workers / flat plane loop", "SceneCulling/4/real_time", "FlatPlaneLoop/real_time", 0},
    {"culling with 0 workers / flat plane loop", "SceneCulling/0/real_time", "FlatPlaneLoop/real_time", 0},
};
} // namespace

// BuildFixture makes no job queue, since SceneCulling creates one per run and the flat loop needs
// none.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildFixture, TearDownFixture)
