// The frame loop's own cost: PlayerLoop over 1,000 empty behaviours (Update,
// FixedUpdate and LateUpdate through their managers, every hook and service
// empty, no device) against a flat loop that makes the same calls: the time
// update, the fixed steps and the three behaviour calls. Both advance a
// staged clock by 1/60 s per frame, so both take the same fixed steps.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/BenchMain.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/TimeManager.h"
#include "tests/support/PlayerLoopRows.h"

namespace
{
// A behaviour with nothing to do, in all three update managers (it takes a
// behaviour row of the class table this build has no class for).
class EmptyBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(EmptyBehaviour, Behaviour, 20)
public:
    EmptyBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }
    void Update() override { benchmark::DoNotOptimize(this); }
    void FixedUpdate() override { benchmark::DoNotOptimize(this); }
    void LateUpdate() override { benchmark::DoNotOptimize(this); }
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, 0);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, 0);
    }
    void RemoveFromManager() override
    {
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
    }

private:
    BehaviourListNode m_UpdateNode, m_FixedNode, m_LateNode;
};
} // namespace

IMPLEMENT_STAND_IN_CLASS(EmptyBehaviour, nullptr, nullptr, nullptr)

namespace
{
constexpr int kBehaviours = 1000;
std::vector<EmptyBehaviour*> g_Behaviours;
TimeManager* g_Time = nullptr;
double g_Now = 0.0;

double StagedClock()
{
    return g_Now;
}
class StagedClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return StagedClock(); }
};
StagedClockTime g_StagedClockTime;

void SetUp()
{
    SetTimeManagerClock(&g_StagedClockTime);
    g_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, g_Time);
    g_Time->ResetTime(true);
    for (int i = 0; i < kBehaviours; ++i)
    {
        GameObject* gameObject = CreateGameObject("empty", "Transform", nullptr);
        EngineString error;
        g_Behaviours.push_back(static_cast<EmptyBehaviour*>(
            AddComponentWithRequirements(*gameObject, EmptyBehaviour::kClassID, nullptr, error)));
    }
}

void TearDown()
{
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    SetTimeManagerClock(nullptr);
}

void PlayerLoopOverEmptyBehaviours(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_Now += 1.0 / 60.0;
        PlayerLoop(false, true, nullptr);
    }
}

void FlatLoopOverEmptyBehaviours(benchmark::State& state)
{
    for (auto _ : state)
    {
        g_Now += 1.0 / 60.0;
        g_Time->Update();
        while (g_Time->StepFixedTime())
            for (EmptyBehaviour* behaviour : g_Behaviours)
                behaviour->FixedUpdate();
        for (EmptyBehaviour* behaviour : g_Behaviours)
            behaviour->Update();
        for (EmptyBehaviour* behaviour : g_Behaviours)
            behaviour->LateUpdate();
    }
}

void SupplyBenchClasses()
{
    RegisterClassImplementations<EmptyBehaviour>();
}
} // namespace

BENCHMARK(PlayerLoopOverEmptyBehaviours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FlatLoopOverEmptyBehaviours)->Unit(benchmark::kMicrosecond)->UseRealTime();

namespace
{
const BenchRatio kRatios[] = {
    {"PlayerLoop over 1,000 empty behaviours vs a flat loop of the same calls",
     "PlayerLoopOverEmptyBehaviours/real_time", "FlatLoopOverEmptyBehaviours/real_time", 0},
};

// Every row of the start-up order up to the player's own, then the benchmark's own behaviour class.
std::span<const EngineLibraryStartUp> BenchLibraries()
{
    static std::vector<EngineLibraryStartUp> libraries;
    if (libraries.empty())
    {
        libraries = {TAVRO_PLAYER_LOOP_ROWS, EngineLibraryStartUp{&SupplyBenchClasses, nullptr}};
    }
    return libraries;
}
} // namespace

int main(int argc, char** argv)
{
    EngineStartUpOptions options;
    options.libraries = BenchLibraries();
    if (!StartEngine(options))
    {
        std::fputs("The engine did not start.\n", stderr);
        return 1;
    }
    SetUp();
    int code = RunBenchmarksWithRatios(argc, argv, kRatios);
    TearDown();
    ShutdownEngine();
    return code;
}
