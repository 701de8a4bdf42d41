// The particle geometry against flat loops timed beside it in one thread:
// GenerateBillboardVertices for 100,000 particles against a loop writing the
// same 52-byte camera-facing vertices, and SortParticles of 100,000 against
// std::sort of the same keys and one gather of the storage's channels.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/particles/ParticleGeometry.h"
#include "runtime/particles/ParticleSorting.h"
#include "runtime/particles/ParticleStorage.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"

namespace
{
// g_Particles feeds both the billboards and SortParticles. g_Sorted is a second storage with the
// same contents for the std::sort side, which leaves it in place and writes the ordered channels
// to g_Gathered. The attributes, settings and vertex buffer are shared by the two billboard loops.
constexpr int kParticles = 100000;
ParticleStorage* g_Particles = nullptr;
ParticleStorage* g_Sorted = nullptr;
ParticleStorage* g_Gathered = nullptr;
ParticleRenderAttributes g_Attributes;
ParticleGeometrySettings g_Settings;
ParticleRendererSettings g_Renderer;
std::vector<ParticleQuadVertex> g_Vertices;
std::vector<float> g_Depths;

// The seed is fixed, so each storage filled here gets identical particles. Resize comes first
// because the loop writes the channels by index.
void Populate(ParticleStorage& p)
{
    p.Resize(kParticles);
    uint32_t seed = 777;
    for (uint64_t i = 0; i < kParticles; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // Each coordinate is a multiple of 0.01 from 0 to 9.99. With only 1,000 possible depths
        // for 100,000 particles, many sort keys are equal.
        p.position[i] = Vector3f(float(seed % 1000) * 0.01f, float((seed >> 10) % 1000) * 0.01f,
                                 float((seed >> 20) % 1000) * 0.01f);
        p.velocity[i] = p.animatedVelocity[i] = Vector3f::zero;
        p.rotation[i] = 0;
        p.size[i] = 1;
        p.color[i] = ColorRGBA(255, 255, 255, 255);
        p.randomSeed[i] = seed;
        p.agePercent[i] = float(seed % 100);
        p.invStartLifetime[i] = 1;
    }
}

void SetUp()
{
    g_Particles = new ParticleStorage();
    g_Sorted = new ParticleStorage();
    g_Gathered = new ParticleStorage();
    // The gather writes by index and never resizes its target.
    g_Gathered->Resize(kParticles);
    Populate(*g_Particles);
    Populate(*g_Sorted);
    g_Attributes.Allocate(kParticles, false);
    for (uint64_t i = 0; i < kParticles; ++i)
    {
        // All particles have the same colour and size, so these copies still fit after the sort
        // benchmark has reordered g_Particles.
        g_Attributes.colors[i] = g_Particles->color[i];
        g_Attributes.sizes[i] = g_Particles->size[i];
    }
    // The camera sits at z = -10 and looks along +z: a point is moved by 10, then its z is
    // negated. A particle at z = 2.5 gets a view depth of -12.5.
    Matrix4x4f toCamera;
    toCamera.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f back;
    back.SetTranslate(Vector3f(0, 0, 10));
    toCamera *= back;
    g_Settings.worldToCamera = toCamera;
    InvertMatrixAffine(toCamera, g_Settings.cameraToWorld);
    g_Settings.particleToWorld.SetIdentity();
    g_Settings.particleToCamera = toCamera;
    g_Settings.emitterRotation.SetIdentity();
    // Points from the particles back towards the camera, and becomes the normal of each vertex in
    // the flat loop.
    g_Settings.facing = Vector3f(0, 0, -1);
    // What the attribute pass finds for particles that all turn alike.
    g_Settings.uniformRotation = true;
    // Four vertices a particle: particle 2 owns entries 8 to 11.
    g_Vertices.resize(size_t(kParticles) * 4);
    g_Depths.resize(kParticles);
}

void TearDown()
{
    g_Attributes.Free();
    delete g_Particles;
    delete g_Sorted;
    delete g_Gathered;
}

// The same corners, normals, colours and UVs written without the modes.
void FlatBillboards()
{
    const Matrix4x4f& c = g_Settings.cameraToWorld;
    const ParticleStorage& p = *g_Particles;
    ParticleQuadVertex* out = g_Vertices.data();
    for (uint64_t i = 0; i < kParticles; ++i)
    {
        float h = g_Attributes.sizes[i] * 0.5f;
        // Two offsets are enough, since the opposite corners are their negatives. A size of 1
        // gives (-0.5, 0.5, 0) and (0.5, 0.5, 0), and the corners run top left, top right, bottom
        // right, bottom left, the order the UVs below follow.
        Vector3f off0 = c.MultiplyVector3(Vector3f(-h, h, 0)), off1 = c.MultiplyVector3(Vector3f(h, h, 0));
        const Vector3f corners[4] = {p.position[i] + off0, p.position[i] + off1, p.position[i] - off0,
                                     p.position[i] - off1};
        const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            ParticleQuadVertex& q = out[i * 4 + uint64_t(k)];
            q.position = corners[k];
            q.normal = g_Settings.facing;
            q.color = g_Attributes.colors[i];
            q.uv = Vector2f(u[k], v[k]);
            q.nextUV = Vector4f(u[k], v[k], 0, 0);
        }
    }
    // Makes the buffer visible outside the function, so the writes cannot be dropped.
    benchmark::DoNotOptimize(out);
}

void BM_BillboardsBesideFlatLoop(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "flat_ns",
        []
        { GenerateBillboardVertices(g_Settings, g_Renderer, *g_Particles, g_Attributes, g_Vertices.data()); },
        [] { FlatBillboards(); });
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// Each side starts from the same shuffled order.
void Shuffle(ParticleStorage& p)
{
    uint32_t seed = 99;
    // Goes down from the last particle and swaps each with one at or below it. The index is
    // unsigned, so the loop has to stop at 0 with this test; the first particle has nothing left
    // to swap with.
    for (uint64_t i = kParticles - 1; i > 0; --i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The remainder lies between 0 and i, so a particle may stay where it is. The swaps are
        // the same at each call but apply to the order the storage has at that moment.
        p.SwapParticles(i, seed % (i + 1));
    }
}

// Kept between runs, so the resize allocates only the first time.
std::vector<std::pair<float, uint32_t>> g_Keys;

// The keys sorted by std::sort, then every kept channel gathered once into a
// second storage in the sorted order.
void StdSortAndGather()
{
    const ParticleStorage& p = *g_Sorted;
    g_Keys.resize(kParticles);
    // The key is the view depth written out for the camera from SetUp: z = 2.5 gives -12.5, z = 0
    // gives -10.
    for (uint64_t i = 0; i < kParticles; ++i)
        g_Keys[i] = {-p.position[i].z - 10.0f, uint32_t(i)};
    // Ascending keys put the farthest particle first. std::sort is not stable, so particles of
    // equal depth may come out in any order.
    std::sort(g_Keys.begin(), g_Keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ParticleStorage& out = *g_Gathered;
    for (uint64_t i = 0; i < kParticles; ++i)
    {
        // Reads from one storage and writes to another, so no channel is overwritten before it has
        // been read.
        uint32_t from = g_Keys[i].second;
        out.position[i] = p.position[from];
        out.velocity[i] = p.velocity[from];
        out.animatedVelocity[i] = p.animatedVelocity[from];
        out.rotation[i] = p.rotation[from];
        out.size[i] = p.size[from];
        out.color[i] = p.color[from];
        out.randomSeed[i] = p.randomSeed[from];
        out.agePercent[i] = p.agePercent[from];
        out.invStartLifetime[i] = p.invStartLifetime[from];
    }
    benchmark::DoNotOptimize(out.position.data());
}

void BM_SortBesideStdSort(benchmark::State& state)
{
    // Inverted once here, outside the timed work.
    Matrix4x4f inverse;
    InvertMatrixAffine(g_Settings.particleToCamera, inverse);
    RunBesidePrepared(
        state, 1, 1, "stdsort_ns", [] { Shuffle(*g_Particles); },
        [&] { SortParticles(g_Settings.particleToCamera, inverse, *g_Particles, kParticleSortByDistance); },
        [] { Shuffle(*g_Sorted); }, [] { StdSortAndGather(); });
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// Each entry pairs a benchmark's name, with the suffix from UseManualTime, with the counter that
// holds its reference time.
const BenchRatio kRatios[] = {
    {"GenerateBillboardVertices of 100,000 vs a flat loop of the same vertices",
     "BM_BillboardsBesideFlatLoop/manual_time", "flat_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"SortParticles of 100,000 vs std::sort of the keys and one gather", "BM_SortBesideStdSort/manual_time",
     "stdsort_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_BillboardsBesideFlatLoop)->UseManualTime();
BENCHMARK(BM_SortBesideStdSort)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ParticlesStartUp())
