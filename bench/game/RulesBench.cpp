// The battle rules against their plain peers, each timed beside the other in
// one thread: the crowd map's separation over a full frame of 512 reports
// against a flat loop over the same records. The ratios against their goals
// print after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cmath>
#include <gc/gc.h>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/data/board/CrowdMap.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::CrowdMap;
using game::CrowdReport;

constexpr int kReports = 512;
constexpr int kQueries = 64;
std::vector<CrowdReport> g_Reports;
std::vector<float> g_QueryX, g_QueryY;

// A crowd of 512 units over 8 x 8 cells, the queries among them.
void SetUp()
{
    LoadBenchScriptManager("tavro_rules_bench", {"Assembly - Game.dll"});
    CrowdMap::Reset();
    for (int i = 0; i < kReports; ++i)
    {
        float x = 0.05f + float(i % 32) * 0.06f;
        float y = 0.05f + float(i / 32) * 0.12f;
        CrowdMap::ReportPosition(0.06f, x, y);
        g_Reports.push_back(CrowdReport{0.06f, x, y, int32_t(y / 0.24f), int32_t(x / 0.24f)});
    }
    CrowdMap::SwapBuffers();
    for (int q = 0; q < kQueries; ++q)
    {
        g_QueryX.push_back(0.1f + float(q % 8) * 0.24f);
        g_QueryY.push_back(0.1f + float(q / 8) * 0.24f);
    }
    GC_disable();
}

// The same sum over the same records, written as plainly as it goes.
float FlatSeparation(float x, float y)
{
    const int32_t qRow = int32_t(y / 0.24f), qCol = int32_t(x / 0.24f);
    float vx = 0, vy = 0;
    for (const CrowdReport& r : g_Reports)
    {
        const int32_t dr = r.row - qRow, dc = r.col - qCol;
        const float dx = r.x - x, dy = r.y - y;
        if (dr * dr + dc * dc > 2 || !(std::fabs(dx) < 0.15f && std::fabs(dy) < 0.15f))
            continue;
        const float t = std::fmax(std::fabs(dx) + std::fabs(dy), 0.05f);
        vx += dx / t;
        vy += dy / t;
    }
    const float m = std::sqrt(vx * vx + vy * vy);
    return m > 1e-5f ? vx / m + vy / m : 0.0f;
}

void SeparationBesideFlatLoop(benchmark::State& state)
{
    float checksum = 0;
    RunBeside(
        state, 1, 1, "flat_loop_ns",
        [&]
        {
            for (int q = 0; q < kQueries; ++q)
            {
                TavroEngine::Vector2 v = CrowdMap::SeparationAt(g_QueryX[q], g_QueryY[q]);
                checksum += v.x + v.y;
            }
        },
        [&]
        {
            for (int q = 0; q < kQueries; ++q)
                checksum += FlatSeparation(g_QueryX[q], g_QueryY[q]);
        });
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(SeparationBesideFlatLoop)->UseManualTime();

const BenchRatio kRatios[] = {
    {"SeparationAt over 512 reports vs a flat loop over the same records",
     "SeparationBesideFlatLoop/manual_time", "flat_loop_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
};

void TearDown()
{
    GC_enable();
    CrowdMap::Reset();
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ManagedRuntimeStartUp())
