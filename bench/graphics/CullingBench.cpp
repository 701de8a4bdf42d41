// Frustum culling of 100,000 boxes: the four-lane plane test against a plain
// scalar loop over the same six planes, both counting the boxes they keep.

#include <random>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"

namespace
{
constexpr int kBoxCount = 100000;

// The same six planes are kept in two forms, one by one for the scalar loop and packed for the
// four-lane test. Six planes at four a block need two blocks, the second only partly filled.
struct Fixture
{
    std::vector<AABB> boxes;
    Plane planes[6];
    SIMDPlaneBlock blocks[2];
    int simdCount = 0;
};
Fixture* g_Fixture = nullptr;

// The packed blocks are made from the extracted planes, so both tests cull against the same
// frustum.
void BuildFixture()
{
    g_Fixture = new Fixture();
    Matrix4x4f projection, view, viewProjection;
    projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
    view.SetTranslate(Vector3f(0, 0, -20));
    // The view is applied first and the projection second, which puts the extracted planes in the
    // space the boxes are placed in.
    viewProjection = projection * view;
    ExtractProjectionPlanes(viewProjection, g_Fixture->planes);
    g_Fixture->simdCount = PrepareSIMDPlanes(g_Fixture->planes, 6, g_Fixture->blocks);
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-400.0f, 400.0f), size(0.1f, 5.0f);
    g_Fixture->boxes.reserve(kBoxCount);
    for (int i = 0; i < kBoxCount; ++i)
    {
        float e = size(random);
        // Centres lie between -800 and 0 in z, ahead of a camera at z = 20 looking down the
        // negative axis. The extent is a half size, so the cubes are 0.2 to 10 units wide.
        g_Fixture->boxes.emplace_back(Vector3f(position(random), position(random), position(random) - 400.0f),
                                      Vector3f(e, e, e));
    }
}

void TearDownFixture()
{
    delete g_Fixture;
}

// The reference: one plane after the other, the box's projected radius
// summed as the plain test writes it.
int ScalarCull(const std::vector<AABB>& boxes, const Plane* planes)
{
    int kept = 0;
    for (const AABB& box : boxes)
    {
        bool inside = true;
        // Stops at the first plane that rejects the box, so boxes that are kept cost all six
        // tests.
        for (int p = 0; p < 6 && inside; ++p)
        {
            const Plane& plane = planes[p];
            float distance = Dot(plane.normal, box.m_Center) + plane.distance;
            float radius = std::fabs(plane.normal.x) * box.m_Extent.x +
                           std::fabs(plane.normal.y) * box.m_Extent.y +
                           std::fabs(plane.normal.z) * box.m_Extent.z;
            // A box is dropped only when it lies wholly behind one plane. With normal (0.6, 0.8,
            // 0) and extents of 2 the radius is 2.8: a centre at distance -2 is kept, one at -3 is
            // not. Touching the plane counts as inside.
            inside = distance + radius >= 0.0f;
        }
        kept += inside ? 1 : 0;
    }
    return kept;
}

void SIMDPlanesAgainstScalarLoop(benchmark::State& state)
{
    const Fixture& f = *g_Fixture;
    int simdKept = 0, scalarKept = 0;
    RunAgainstPeer(
        state,
        [&]
        {
            int kept = 0;
            for (const AABB& box : f.boxes)
                kept += IntersectAABBSIMDPlanes(box, f.blocks, f.simdCount) ? 1 : 0;
            // The assignment passes the count out for the comparison below and also keeps the loop
            // from being optimised away.
            benchmark::DoNotOptimize(simdKept = kept);
        },
        [&] { benchmark::DoNotOptimize(scalarKept = ScalarCull(f.boxes, f.planes)); });
    state.counters["kept"] = double(simdKept);
    // Compares how many boxes each test kept, after the timing, so a speed-up that changes the
    // count is reported as an error.
    if (simdKept != scalarKept)
        state.SkipWithError("the two tests disagree");
}
BENCHMARK(SIMDPlanesAgainstScalarLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("four-lane plane test of 100,000 boxes vs the scalar loop",
              "SIMDPlanesAgainstScalarLoop/manual_time", 0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildFixture, TearDownFixture)
