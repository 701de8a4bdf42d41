// A camera's light culling over 1,000 spot and point lights of the global
// light list, half of them in view, on one thread: the gather, the plane
// tests and rectangles and the camera lights made from them, against a flat
// loop over the same spheres doing the same plane tests and rectangles.

#include <random>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/gi/LightCulling.h"
#include "runtime/gi/LightList.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/culling/Intersection.h"

namespace
{
constexpr int kLightCount = 1000;

struct Fixture
{
    std::vector<LightRecord> records;
    std::vector<LightNode> nodes;
    SceneCullingParameters parameters;
    LightCullingCamera camera;
    // The flat loop's inputs and outputs.
    std::vector<Sphere> spheres;
    std::vector<Rectf> rects;
    std::vector<float> fades;
    LightCullingOutput output;
};
Fixture* g_Fixture = nullptr;

void SetUp()
{
    // One thread: the blocks run where they are scheduled.
    DestroyJobQueue();
    CreateGlobalLightList();
    InstallLightCulling();
    g_Fixture = new Fixture();
    Fixture& f = *g_Fixture;
    Matrix4x4f projection, view;
    projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
    view.SetScale(Vector3f(1, 1, -1));
    f.parameters.worldToClip = projection * view;
    Plane planes[6];
    ExtractProjectionPlanes(f.parameters.worldToClip, planes);
    SetCullingPlanes(f.parameters, planes, 6);
    f.parameters.cullingMask = 0xFFFFFFFFu;
    f.camera = LightCullingCamera::From(f.parameters, nullptr);

    // Every other light ahead in the view, the rest behind the camera.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> across(-0.4f, 0.4f), depth(5.0f, 200.0f), range(0.5f, 4.0f);
    f.records.resize(kLightCount);
    f.nodes.resize(kLightCount);
    for (int i = 0; i < kLightCount; ++i)
    {
        LightRecord& record = f.records[uint64_t(i)];
        const float z = depth(random);
        record.type = i % 4 < 2 ? kLightPoint : kLightSpot;
        record.position = Vector3f(across(random) * z, across(random) * z * 0.5f, i % 2 == 0 ? z : -z);
        record.range = range(random);
        record.direction = Vector3f(0, 0, 1);
        record.localToWorld.SetPositionAndBasis(record.position, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                record.direction);
        LightNode& node = f.nodes[uint64_t(i)];
        node.record = &record;
        GetGlobalLightList()->Add(node);
        f.spheres.emplace_back(record.position, record.range);
    }
    f.rects.resize(kLightCount);
    f.fades.resize(kLightCount);
}

void TearDown()
{
    for (LightNode& node : g_Fixture->nodes)
        GetGlobalLightList()->Remove(node);
    delete g_Fixture;
    DestroyGlobalLightList();
}

int CullThroughTheInterface()
{
    Fixture& f = *g_Fixture;
    ILightCulling& culling = GetLightCulling();
    culling.CullDirectionalLights(f.parameters, nullptr, f.output);
    JobHandle fence;
    culling.ScheduleLocalLightCulling(f.parameters, nullptr, f.output, fence);
    culling.FinishLightCulling(f.output);
    const int kept = int(f.output.lights.size());
    f.output.Clear();
    return kept;
}

int FlatLoop()
{
    Fixture& f = *g_Fixture;
    int kept = 0;
    for (int i = 0; i < kLightCount; ++i)
    {
        const Sphere& sphere = f.spheres[uint64_t(i)];
        const float d = DistanceOutsidePlanes(sphere.center, f.camera.planes, 6);
        if (d < sphere.radius)
        {
            // Without a rectangle the light is lit as one just outside.
            Rectf& rect = f.rects[uint64_t(i)];
            if (!CalculateLightScreenRect(f.records[uint64_t(i)], f.camera, rect) ||
                (rect.width > 1e-5f && rect.height > 1e-5f))
                ++kept;
        }
        else if (d < 2.0f * sphere.radius)
        {
            f.fades[uint64_t(i)] = 1.0f - (d - sphere.radius) / sphere.radius;
            ++kept;
        }
    }
    return kept;
}

void BM_LightCullingBesideFlatLoop(benchmark::State& state)
{
    int culled = 0, flat = 0;
    RunBeside(
        state, 4, 1, "flat_ns", [&] { benchmark::DoNotOptimize(culled = CullThroughTheInterface()); },
        [&] { benchmark::DoNotOptimize(flat = FlatLoop()); });
    state.counters["lights_kept"] = double(culled);
    state.counters["flat_kept"] = double(flat);
    if (culled != flat)
        state.SkipWithError("the culling and the flat loop keep different lights");
}

const BenchRatio kRatios[] = {
    {"Light culling of 1,000 spot and point lights vs a flat loop of the same tests and rectangles",
     "BM_LightCullingBesideFlatLoop/manual_time", "flat_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_LightCullingBesideFlatLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown)
