// One solve step of a 4,096-entry system (32 form factors an entry, the
// immediate worker) against a plain Gauss-Seidel sweep of the same matrix.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "platform/gikit/EnlightenData.h"
#include "platform/gikit/EnlightenFormat.h"
#include "runtime/gi/realtime/HLRTManager.h"
#include "tools/gidata/GIFixtureWriter.h"

namespace
{
using namespace Enlighten;

// Also the row count that BuildSolveFixture uses to walk the core's form factor section. The
// fixture writer and the plain sweep must agree on it, since the pairs are taken to start right
// after kEntries + 1 row offsets.
constexpr int32_t kEntries = 4096;
constexpr int32_t kPairs = 32;

struct SolveFixture
{
    // Built by the member initialiser, so the blocks are ready as soon as the fixture is allocated
    // and the two streams can read from them.
    GIFixtureBlocks blocks = BuildRandomSystem(kEntries, kPairs, 7);
    InputWorkspace* workspace = nullptr;
    RadSystemCore* core = nullptr;
    HLRTManager* manager = nullptr;
    std::vector<uint8_t> albedo;
    // The plain sweep's copy of the matrix and its values.
    std::vector<uint32_t> offsets;
    // Row i owns the pairs from offsets[i] up to, but not including, offsets[i + 1].
    std::vector<FormFactor> pairs;
    // Four floats an entry, of which the sweep uses the first three. Entry 5 therefore starts at
    // float 20.
    std::vector<float> bounce, input, albedoValues;
};
// Null until BuildSolveFixture runs. The benchmark dereferences it unchecked, so the build has to
// come first.
SolveFixture* g_Fixture = nullptr;

// Makes the manager's system first, then queues its albedo and one light, and calls Update once
// before any timing. The matrix is copied out of the same core afterwards, so both sides work on
// the same form factors.
void BuildSolveFixture()
{
    SolveFixture& f = *(g_Fixture = new SolveFixture);
    MemoryGeoStream iws(f.blocks.iws), rsc(f.blocks.rsc);
    f.workspace = ReadInputWorkspace(iws, ~0u);
    f.core = ReadRadSystemCore(rsc, 4);
    UpdateManagerProperties properties;
    properties.m_UseWorkerThread = 0;
    f.manager = HLRTManager::Create(properties);
    BaseSystem* system = f.manager->AllocateSystem(f.core, f.workspace, nullptr, 1);
    f.manager->AddSystem(system);
    f.albedo.resize(GetAlbedoBufferSize(f.workspace));
    CreateAlbedoBuffer(f.workspace, f.albedo.data());
    // Four bytes a pixel, each 128, about half of 255. The row pitch passed below is therefore the
    // width times four.
    std::vector<uint8_t> image(size_t(f.blocks.m_AlbedoWidth) * size_t(f.blocks.m_AlbedoHeight) * 4, 128);
    ConvertAlbedoImage(f.workspace, image.data(), f.blocks.m_AlbedoWidth * 4, f.blocks.m_AlbedoWidth,
                       f.blocks.m_AlbedoHeight, f.albedo.data());
    SystemAlbedoData albedoData;
    // A raw pointer into f.albedo. The vector is a fixture member, so its storage outlasts this
    // function; resizing it later would leave the pointer dangling.
    albedoData.m_AlbedoBuffer = f.albedo.data();
    f.manager->GetWorker()->EnqueueCommand(SetParameterCommand<BaseSystem, SystemAlbedoData>(
        f.blocks.m_SystemGuid, &BaseSystem::SetAlbedoData, albedoData));
    DirectionalLight sun;
    sun.m_Direction[1] = -1.0f;
    sun.m_Colour[0] = sun.m_Colour[1] = sun.m_Colour[2] = 1.0f;
    f.manager->GetWorker()->EnqueueCommand(UpdateLightCommandGeneric<DirectionalLight>(sun));
    f.manager->Update(); // the input lighting, computed once

    // The section starts with kEntries + 1 row offsets, 4,097 words, and the pairs follow
    // directly. The last offset is the total number of pairs, so the offsets are copied before it
    // is used as the length of the pair copy.
    const uint32_t* rows = static_cast<const uint32_t*>(f.core->m_Sections[kCoreFormFactorSection].m_Data);
    f.offsets.assign(rows, rows + kEntries + 1);
    const FormFactor* all = reinterpret_cast<const FormFactor*>(rows + kEntries + 1);
    f.pairs.assign(all, all + f.offsets.back());
    f.bounce.assign(size_t(kEntries) * 4, 0.0f);
    f.input.assign(size_t(kEntries) * 4, 1.0f);
    f.albedoValues.assign(size_t(kEntries) * 4, 0.5f);
}

// The manager goes before the workspace and core its system was made from, and the fixture with
// the albedo storage goes last.
void TearDownSolveFixture()
{
    g_Fixture->manager->Release();
    ReleaseInputWorkspace(g_Fixture->workspace);
    ReleaseRadSystemCore(g_Fixture->core);
    delete g_Fixture;
}

// Writes each entry back into the array it reads from, so later rows already see this sweep's
// values for earlier ones. The values also carry over from one call to the next.
void PlainSweep(SolveFixture& f)
{
    const float bounceScale = 0.9f;
    float* b = f.bounce.data();
    for (int32_t i = 0; i < kEntries; ++i)
    {
        float r = 0.0f, g = 0.0f, bl = 0.0f;
        for (uint32_t k = f.offsets[size_t(i)]; k < f.offsets[size_t(i) + 1]; ++k)
        {
            const float* source = b + size_t(f.pairs[k].m_Index) * 4;
            r += f.pairs[k].m_Value * source[0];
            g += f.pairs[k].m_Value * source[1];
            bl += f.pairs[k].m_Value * source[2];
        }
        const float* in = f.input.data() + size_t(i) * 4;
        const float* a = f.albedoValues.data() + size_t(i) * 4;
        float* out = b + size_t(i) * 4;
        // With albedo 0.5, input 1 and a gathered sum of 0.2, the result is 0.5 * (1 + 0.9 * 0.2)
        // = 0.59. A row without pairs gives albedo times input.
        out[0] = a[0] * (in[0] + bounceScale * r);
        out[1] = a[1] * (in[1] + bounceScale * g);
        out[2] = a[2] * (in[2] + bounceScale * bl);
    }
    benchmark::DoNotOptimize(b);
}

void SolveStepBesidePlainSweep(benchmark::State& state)
{
    SolveFixture& f = *g_Fixture;
    // The counter name has to match the one in kRatios, which finds the plain sweep's time by it.
    RunBeside(
        state, 8, 1, "plain_sweep_ns", [&] { f.manager->Update(); }, [&] { PlainSweep(f); });
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(SolveStepBesidePlainSweep)->Unit(benchmark::kMicrosecond)->UseManualTime();

const BenchRatio kRatios[] = {
    {"One solve step of 4,096 entries x 32 form factors (immediate) vs a plain Gauss-Seidel sweep",
     "SolveStepBesidePlainSweep/manual_time", "plain_sweep_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildSolveFixture, TearDownSolveFixture)
