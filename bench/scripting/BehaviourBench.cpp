// The frame cost of script behaviours: Update of 10,000 behaviours through the
// behaviour manager against a direct loop over the same managed methods, and
// one step of 1,000 routines that yield null through the delayed calls
// against a direct MoveNext of the same routines. The ratios are printed
// after the runs.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/BenchMain.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/Routine.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

// The engine assembly's few classes the behaviours need, and two scripts.
namespace TavroEngine
{
class Object : public pravik::Object
{
    PRAVIK_OBJECT(Object, pravik::Object)
public:
    int32_t m_InstanceID;
    pravik::IntPtr m_CachedPtr;
};
// The classes from here to PravikBehaviour add no fields or methods. They supply the chain of
// bases that the two scripts derive from, each registered below under its own name.
class Component : public Object
{
    PRAVIK_OBJECT(Component, Object)
};
class Behaviour : public Component
{
    PRAVIK_OBJECT(Behaviour, Component)
};
class PravikBehaviour : public Behaviour
{
    PRAVIK_OBJECT(PravikBehaviour, Behaviour)
};
// The engine's stepping helper, as the engine assembly has it: the routine
// steps through it with no boxed result.
class SetupCoroutine : public pravik::Object
{
    PRAVIK_OBJECT(SetupCoroutine, pravik::Object)
public:
    // The result goes out as one byte, 1 while the routine has yielded again and 0 once it has
    // ended, written straight to the caller's address. That address must therefore point to at
    // least one writable byte.
    static void InvokeMoveNext(System::Collections::IEnumerator* enumerator,
                               pravik::IntPtr returnValueAddress)
    {
        *static_cast<uint8_t*>(returnValueAddress.m_value) = enumerator->MoveNext() ? 1 : 0;
    }
};
} // namespace TavroEngine

namespace bench
{
// Update does nothing but count, so the timings show the cost of reaching the method and not of
// work inside it.
class Mover : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Mover, TavroEngine::PravikBehaviour)
public:
    void Update();
    int32_t m_Steps;
};

// Kept out of line so that UpdateDirectLoop pays for a real call per mover. Inlined, the loop
// would shrink to bare increments and the ratio would no longer compare calls with calls.
__attribute__((noinline)) void Mover::Update()
{
    ++m_Steps;
}

class Ticker : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Ticker, TavroEngine::PravikBehaviour)
public:
    pravik::Routine Tick();
    int32_t m_Ticks;
};

// The loop has no exit, so the routine can be stepped for as many iterations as the benchmark
// asks. A step resumed from the yield goes round once: one increment, then the next null.
pravik::Routine Ticker::Tick()
{
    for (;;)
    {
        ++m_Ticks;
        co_yield nullptr;
    }
}
} // namespace bench

namespace
{
// The class definitions below and the script manager's assembly list in MakeScene both use these
// two constants, so the names cannot drift apart.
constexpr const char* kEngine = "TavroEngine.dll";
constexpr const char* kGame = "Assembly - Game.dll";
pravik::FieldInfo kObjectFields[] = {
    PRAVIK_FIELD(TavroEngine::Object, m_InstanceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(TavroEngine::Object, m_CachedPtr, pravik::kFieldPrivate),
};
pravik::MethodInfo kSetupCoroutineMethods[] = {
    PRAVIK_METHOD(TavroEngine::SetupCoroutine, InvokeMoveNext, pravik::kMethodPublic)};
pravik::MethodInfo kMoverMethods[] = {PRAVIK_METHOD(bench::Mover, Update, pravik::kMethodPublic)};
pravik::MethodInfo kTickerMethods[] = {PRAVIK_METHOD(bench::Ticker, Tick, pravik::kMethodPublic)};
} // namespace

PRAVIK_DEFINE_CLASS(TavroEngine::Object, {.image = kEngine,
                                          .nameSpace = "TavroEngine",
                                          .name = "Object",
                                          .fields = kObjectFields});
PRAVIK_DEFINE_CLASS(TavroEngine::Component,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "Component"});
PRAVIK_DEFINE_CLASS(TavroEngine::Behaviour,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "Behaviour"});
PRAVIK_DEFINE_CLASS(TavroEngine::PravikBehaviour,
                    {.image = kEngine, .nameSpace = "TavroEngine", .name = "PravikBehaviour"});
PRAVIK_DEFINE_CLASS(TavroEngine::SetupCoroutine, {.image = kEngine,
                                                  .nameSpace = "TavroEngine",
                                                  .name = "SetupCoroutine",
                                                  .methods = kSetupCoroutineMethods});
PRAVIK_DEFINE_CLASS(bench::Mover, {.image = kGame, .name = "Mover", .methods = kMoverMethods});
PRAVIK_DEFINE_CLASS(bench::Ticker, {.image = kGame, .name = "Ticker", .methods = kTickerMethods});

namespace
{
constexpr int kBehaviourCount = 10000;
constexpr int kRoutineCount = 1000;

// A frame per call of the delayed calls: the routines' next-frame waits are due.
class FrameClock : public DelayedCallClock
{
public:
    // All three times read the same value, so fixed, frame and current time cannot disagree about
    // whether a wait is due.
    double GetFixedTime() override { return time; }
    double GetFrameTime() override { return time; }
    double GetCurrentTime() override { return time; }
    int32_t GetFrameCount() override { return frame; }
    // Moves frame and time together, one frame being a sixtieth of a second: after 60 calls frame
    // has grown by 60 and time by about 1.0.
    void Advance()
    {
        ++frame;
        time += 1.0 / 60.0;
    }
    double time = 0;
    int32_t frame = 0;
};

FrameClock g_Clock;

// A console hook that drops the message. MakeScene installs it around OnLoaded and then puts the
// previous hook back, so later messages still appear.
int Quiet(int, const char*, va_list)
{
    return 0;
}
std::vector<bench::Mover*> g_Movers;          // also held by their native behaviours
std::vector<pravik::RoutineObject*> g_Direct; // routines stepped directly, kept by GC handles
// Parallel to g_Direct: the handle at an index keeps the routine at the same index alive, since
// the vector's own heap storage does not count as a reference.
std::vector<ScriptingGCHandle> g_DirectHandles;

// The const_cast is there because pravik::ClassOf's result is taken as pointer to const here,
// while the engine's class pointer is made from a mutable one.
ScriptingClassPtr ClassOf(const pravik::ClassInfo* klass)
{
    return FromPravik(const_cast<pravik::ClassInfo*>(klass));
}

// The script manager with the two assemblies, the delayed calls, 10,000
// movers on as many game objects and 1,000 tickers whose routine runs.
bool MakeScene()
{
    // The order matters: the manager gets its assembly names and its place in the manager table
    // before OnLoaded runs, and the script components are added after that, when their classes can
    // be resolved.
    auto* manager = static_cast<PravikManager*>(CreateObjectOfClass(PravikManager::kClassID));
    manager->GetAssemblyNames().push_back(EngineString(kEngine));
    manager->GetAssemblyNames().push_back(EngineString(kGame));
    SetManagerPtrInTable(kManagerPravikManager, manager);
    // The class table reports every engine class this small assembly lacks.
    ConsoleOutputHook previous = GetConsoleOutputHook();
    SetConsoleOutputHook(&Quiet);
    manager->OnLoaded(0);
    SetConsoleOutputHook(previous);
    // The clock is in place before the delayed call manager exists and before a coroutine starts,
    // so the waits are measured on g_Clock from the first one.
    SetDelayedCallClock(&g_Clock);
    SetManagerPtrInTable(kManagerDelayedCallManager, CreateObjectOfClass(DelayedCallManager::kClassID));

    for (int i = 0; i < kBehaviourCount; ++i)
    {
        GameObject* gameObject = CreateGameObject("mover", "Transform", nullptr);
        auto* behaviour = static_cast<PravikBehaviour*>(
            AddComponentForScript(gameObject, ClassOf(pravik::ClassOf<bench::Mover>())));
        // A component without a managed instance counts as a failure too, because the direct loop
        // calls Update on that instance.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            return false;
        // The instance comes back as an opaque script object. The cast holds because the component
        // was created from Mover's class a few lines above.
        g_Movers.push_back(reinterpret_cast<bench::Mover*>(behaviour->GetInstance()));
    }
    for (int i = 0; i < kRoutineCount; ++i)
    {
        GameObject* gameObject = CreateGameObject("ticker", "Transform", nullptr);
        auto* behaviour = static_cast<PravikBehaviour*>(
            AddComponentForScript(gameObject, ClassOf(pravik::ClassOf<bench::Ticker>())));
        // Starts the routine that the delayed calls will step. A null result means that it did not
        // start, and one such failure ends the whole set-up.
        if (behaviour == nullptr ||
            behaviour->CallMethodStartCoroutine(behaviour->FindMethod("Tick"), nullptr) == nullptr)
            return false;
        auto* ticker = reinterpret_cast<bench::Ticker*>(behaviour->GetInstance());
        // Calling Tick again makes a second, separate routine on the same ticker, for
        // YieldNullStepDirect alone. Each ticker thus has two routines at independent positions,
        // both counting in the same m_Ticks.
        pravik::RoutineObject* routine = ticker->Tick().Get();
        g_Direct.push_back(routine);
        g_DirectHandles.push_back(ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(routine)));
    }
    return true;
}

// Ends the process on failure, since the benchmarks rely on full lists: UpdateDirectLoop takes
// g_Movers.front(), and the item counts assume 10,000 movers and 1,000 routines.
void SetUpScene()
{
    if (!MakeScene())
    {
        std::fputs("The behaviours could not be made.\n", stderr);
        std::exit(1);
    }
}

void UpdateThroughTheManager(benchmark::State& state)
{
    BaseBehaviourManager& manager = GetBehaviourManager();
    for (auto _ : state)
        manager.Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(UpdateThroughTheManager)->Unit(benchmark::kMicrosecond);

void UpdateDirectLoop(benchmark::State& state)
{
    for (auto _ : state)
        for (bench::Mover* mover : g_Movers)
            mover->Update();
    // Using one counter after the loop keeps the increments observable to the compiler.
    benchmark::DoNotOptimize(g_Movers.front()->m_Steps);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(UpdateDirectLoop)->Unit(benchmark::kMicrosecond);

void YieldNullStepThroughDelayedCalls(benchmark::State& state)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    for (auto _ : state)
    {
        // The frame must advance before the update. The routines wait for the next frame, so with
        // the clock standing still they would not be due and the loop would time an almost empty
        // pass. The advance itself is timed, but it is two additions against 1,000 routine steps.
        g_Clock.Advance();
        calls->Update(kDelayedCallAfterUpdate);
    }
    state.SetItemsProcessed(state.iterations() * kRoutineCount);
}
BENCHMARK(YieldNullStepThroughDelayedCalls)->Unit(benchmark::kMicrosecond);

void YieldNullStepDirect(benchmark::State& state)
{
    // Needs no clock: MoveNext resumes the routine at once, whatever frame it is. The returned
    // flag is consumed so that the call's result counts as used.
    for (auto _ : state)
        for (pravik::RoutineObject* routine : g_Direct)
            benchmark::DoNotOptimize(routine->MoveNext());
    state.SetItemsProcessed(state.iterations() * kRoutineCount);
}
BENCHMARK(YieldNullStepDirect)->Unit(benchmark::kMicrosecond);

// Neither pair uses manual time, so the names are the plain function names, and the two sides are
// compared by CPU time.
const BenchRatio kRatios[] = {
    {"Update of 10,000 behaviours, managers / direct loop", "UpdateThroughTheManager", "UpdateDirectLoop", 0,
     BenchGoal::kAtMost, BenchTime::kCpu},
    {"yield-null routine step, delayed calls / direct MoveNext", "YieldNullStepThroughDelayedCalls",
     "YieldNullStepDirect", 0, BenchGoal::kAtMost, BenchTime::kCpu},
};
} // namespace

// The second hook does nothing: the scene, the routines and their handles stay until the process
// ends.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUpScene, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp())
