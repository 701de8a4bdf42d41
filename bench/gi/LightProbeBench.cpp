// LightProbes::Interpolate of 10,000 points among 1,000 probes (a 10 x 10 x
// 10 grid), each point keeping its cell hint between runs as a renderer
// does, against a flat loop computing the same cells' weights and blending
// the same probes, timed beside each other in one thread.
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/gi/LightProbes.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/gi/LightProbeCells.h"

namespace
{
constexpr int kPoints = 10000;

// Both sides read the same points and write to the same results array, so neither gains from a
// different memory layout. Only the way they find a point's cell differs: through hints on one
// side, cells on the other.
struct ProbeFixture
{
    LightProbes* probes = nullptr;
    std::vector<Vector3f> points;
    std::vector<int32_t> hints;
    // The cell each point ends in, for the flat loop.
    std::vector<int32_t> cells;
    std::vector<SphericalHarmonicsL2> results;
};
ProbeFixture* g_Probes = nullptr;

// Fills the probes, scatters the points and runs one untimed Interpolate over them. That pass
// leaves a cell in each hint, and the copy of it is what lets FlatBlends skip the search.
void BuildProbeFixture()
{
    g_Probes = new ProbeFixture();
    ProbeFixture& f = *g_Probes;
    f.probes = static_cast<LightProbes*>(CreateObjectOfClass(LightProbes::kClassID));
    dynamic_array<SphericalHarmonicsL2> lights(kMemTempAlloc);
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    // One set of coefficients for each probe; the count must equal the 10 * 10 * 10 positions of
    // the grid.
    for (int i = 0; i < 1000; ++i)
    {
        SphericalHarmonicsL2 sh;
        for (float& c : sh.sh)
            c = value(random);
        lights.push_back(sh);
    }
    f.probes->SetData(probecells::Grid(10), lights);
    // Stays just inside 0 to 9, the span of ten probes at unit spacing. FlatBlends handles only
    // closed cells with four probes, so a point outside the hull would have no valid blend there.
    std::uniform_real_distribution<float> inside(0.01f, 8.99f);
    for (int i = 0; i < kPoints; ++i)
        f.points.push_back(Vector3f(inside(random), inside(random), inside(random)));
    // No index into the cells, so the first Interpolate starts without a known cell.
    f.hints.assign(kPoints, -1);
    f.results.resize(kPoints);
    f.cells.resize(kPoints);
    float weights[4], hull = 0;
    for (int i = 0; i < kPoints; ++i)
    {
        f.probes->Interpolate(f.points[size_t(i)], f.hints[size_t(i)], weights, hull, f.results[size_t(i)],
                              1.0f);
        // Interpolate has updated the hint in place by now. The points never move afterwards, so
        // the cell stays right for every later run.
        f.cells[size_t(i)] = f.hints[size_t(i)];
    }
}

// The probes came from the object registry and are destroyed through it; deleting the fixture
// frees only the arrays.
void TearDownProbeFixture()
{
    DestroyObjectUnchecked(g_Probes->probes);
    delete g_Probes;
}

// The weights and hull value are overwritten for each point and not used further. Only the blended
// coefficients and the hints last beyond the call.
void InterpolateAll(ProbeFixture& f)
{
    float weights[4], hull = 0;
    for (int i = 0; i < kPoints; ++i)
        f.probes->Interpolate(f.points[size_t(i)], f.hints[size_t(i)], weights, hull, f.results[size_t(i)],
                              1.0f);
    benchmark::DoNotOptimize(f.results.data());
}

// The same closed cells' weights and four-probe blends, the cells known.
void FlatBlends(ProbeFixture& f)
{
    const LightProbeData& data = f.probes->GetData();
    const Tetrahedron* cells = data.m_Tetrahedralization.m_Tetrahedra.data();
    const Vector3f* positions = data.m_Positions.data();
    const SphericalHarmonicsL2* baked = f.probes->GetBakedCoefficients().data();
    for (int i = 0; i < kPoints; ++i)
    {
        // The cell index is used unchecked, so BuildProbeFixture must have stored a real cell for
        // this point.
        const Tetrahedron& cell = cells[f.cells[size_t(i)]];
        // Measured from the cell's fourth probe, so the matrix yields the weights of the other
        // three directly. At that probe itself the offset is zero and the weights come out as 0,
        // 0, 0, 1.
        const Vector3f d = f.points[size_t(i)] - positions[cell.indices[3]];
        const Matrix3x4f& e = cell.matrix;
        float w[4];
        w[0] = e.Get(0, 0) * d.x + e.Get(0, 1) * d.y + e.Get(0, 2) * d.z;
        w[1] = e.Get(1, 0) * d.x + e.Get(1, 1) * d.y + e.Get(1, 2) * d.z;
        w[2] = e.Get(2, 0) * d.x + e.Get(2, 1) * d.y + e.Get(2, 2) * d.z;
        // The four weights add up to one, so the last needs no matrix row: 0.2, 0.3 and 0.1 leave
        // 0.4.
        w[3] = 1.0f - w[0] - w[1] - w[2];
        // Summed in a local, the first 24 coefficients in a loop of their
        // own, which the optimiser runs four at a time, as the engine's blend does.
        float sum[SphericalHarmonicsL2::kFloatCount] = {};
        for (int c = 0; c < 4; ++c)
        {
            const SphericalHarmonicsL2& probe = baked[cell.indices[c]];
            for (int k = 0; k < 24; ++k)
                sum[k] += probe.sh[k] * w[c];
            // The coefficients left over after the six groups of four.
            for (int k = 24; k < SphericalHarmonicsL2::kFloatCount; ++k)
                sum[k] += probe.sh[k] * w[c];
        }
        // Copies the whole local sum, so the result's array must hold exactly kFloatCount floats.
        std::memcpy(f.results[size_t(i)].sh, sum, sizeof(sum));
    }
    benchmark::DoNotOptimize(f.results.data());
}

void InterpolateBesideFlatLoop(benchmark::State& state)
{
    ProbeFixture& f = *g_Probes;
    RunBeside(
        state, 4, 1, "flat_loop_ns", [&] { InterpolateAll(f); }, [&] { FlatBlends(f); });
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(InterpolateBesideFlatLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The name joins the benchmark function with the suffix UseManualTime adds; renaming the function
// or dropping manual time would break the match.
const BenchRatio kRatios[] = {
    {"Interpolate of 10,000 points among 1,000 probes (hints kept) vs a flat loop of the same weights and "
     "blends",
     "InterpolateBesideFlatLoop/manual_time", "flat_loop_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildProbeFixture, TearDownProbeFixture, PersistenceStartUp(),
                                 SceneStartUp(), ScriptingStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                                 MeshStartUp(), GIStartUp())
