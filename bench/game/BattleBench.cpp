// A battle frame headless: 300 invaders walking a 40 x 24 board with real
// 2-D bodies and 150 loaded traps along their way, each frame the units'
// and the traps' updates and the 2-D physics step, against the same frame
// with the game's behaviours disabled (the clock and the physics step alone),
// timed beside each other in one thread. The ratio against its goal prints
// after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <box2d/b2_body.h>
#include <cstdio>
#include <cstdlib>
#include <gc/gc.h>
#include <string>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/board/CrowdMap.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/TimeManager.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::FieldManager;
using game::Unit;
using GameBenchSupport::Fail;
using GameBenchSupport::HallBoardJson;
using GameBenchSupport::NativeOf;
using GameBenchSupport::TilePrefab;
using TavroEngine::GameObject;

constexpr int kRows = 24;
constexpr int kColumns = 40;
constexpr int kUnits = 300;
constexpr int kTraps = 150;
// A cell's side in world units, which makes the board 9.6 wide and 5.76 high.
constexpr float kCell = 0.24f;
// Both the clock and the physics step advance by this much, so game time and simulated time move
// at the same rate: 50 frames make one second.
constexpr float kStep = 0.02f;

FieldManager* g_Board = nullptr;
System::Collections::Generic::List<Unit*>* g_Units = nullptr;
std::vector<b2Body*> g_Bodies;
std::vector<game::Trap*> g_Traps;
// Runs parallel to g_Units: entry i is the start of unit i, so the two must be filled together.
std::vector<TavroEngine::Vector2> g_Starts; // where each unit was spawned
double g_Now = 0.0;
TimeManager* g_Clock = nullptr;

double Clock()
{
    return g_Now;
}
// Gives the time manager g_Now in place of real time, so a frame's length does not depend on how
// fast the machine runs it.
class ClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return Clock(); }
};
ClockTime g_ClockTime;

void AdvanceClock()
{
    // The time moves first, so that the manager's update sees a frame of 0.02 seconds.
    g_Now += kStep;
    g_Clock->Update();
}

// One frame of the first count live units.
void UnitFrame(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (Unit* unit = g_Units->get_Item(i); TavroEngine::Object::op_Implicit(unit))
            unit->Update();
}

void TrapFrame()
{
    for (game::Trap* trap : g_Traps)
        trap->Update();
}

void PhysicsStep()
{
    static_cast<Physics2DManager*>(GetPhysics2DManager())->Simulate(kStep);
}

// Every run starts from the spawned crowd at rest.
void ResetCrowd()
{
    for (int32_t i = 0; i < g_Units->get_Count(); ++i)
    {
        Unit* unit = g_Units->get_Item(i);
        unit->set_Position(g_Starts[size_t(i)].x, g_Starts[size_t(i)].y);
        unit->velocity = TavroEngine::Vector2::get_zero();
    }
    // Swapped once for each of the map's two halves, which leaves both in the roles they had
    // before.
    game::CrowdMap::SwapBuffers();
    game::CrowdMap::SwapBuffers();
}

void SetUp()
{
    LoadBenchScriptManager("tavro_battle_bench", {"Assembly - Game.dll"});
    // The clock is replaced before the manager is made and reset, so its first reading is already
    // g_Now.
    SetTimeManagerClock(&g_ClockTime);
    g_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, g_Clock);
    g_Clock->ResetTime(true);
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    // Set after Reset, so that the defaults do not replace it. Units then move only by their own
    // velocities and by contacts.
    settings->SetGravity(Vector2f(0.0f, 0.0f));
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);

    auto* library = pravik::New<GameObject>(System::String::New("library"));
    pravik_gchandle_new(library, true);
    game::PrefabLibrary::Instance = library->AddComponent<game::PrefabLibrary>();
    // Ten slots, of which only 0, 1 and 3 are filled; the others hold null.
    game::PrefabLibrary::Instance->tilePrefabs = pravik::Array<GameObject*>::New(10);
    GameObject** tiles = game::PrefabLibrary::Instance->tilePrefabs->Data();
    tiles[0] = TilePrefab(0, true, true);
    tiles[1] = TilePrefab(1, false, false);
    tiles[3] = TilePrefab(3, true, true);
    auto* walker = pravik::New<GameObject>(System::String::New("walker"));
    // The prefab has a body and a collider of its own, so it is parked far off the board, where it
    // cannot touch the crowd.
    walker->get_transform()->set_position(TavroEngine::Vector3(-100.0f, -100.0f, 0.0f));
    walker->set_layer(Unit::kGroundLayer);
    NativeOf<::Rigidbody2D>(walker->AddComponent<TavroEngine::Rigidbody2D>())->SetGravityScale(0.0f);
    NativeOf<::CircleCollider2D>(walker->AddComponent<TavroEngine::CircleCollider2D>())->SetRadius(0.06f);
    walker->AddComponent<Unit>();
    game::PrefabLibrary::Instance->unitPrefabs = pravik::Array<GameObject*>::New(1);
    game::PrefabLibrary::Instance->unitPrefabs->Data()[0] = walker;

    auto* layout = pravik::JsonText::Deserialize<game::LevelLayout*>(HallBoardJson(kRows, kColumns), "bench");
    auto* board = pravik::New<GameObject>(System::String::New("board"));
    pravik_gchandle_new(board, true);
    g_Board = board->AddComponent<FieldManager>();
    g_Board->Build(layout);
    // The crowd is split over routes 0 and 1 by i % 2 further down, so a board with any other
    // number of routes stops the run here.
    if (g_Board->get_Routes()->get_Count() != 2)
        Fail("The benchmark's board was not built.");

    // The traps: five columns of 30 across the middle of the hall, each
    // reaching half a cell around it.
    for (int i = 0; i < kTraps; ++i)
    {
        auto* made = pravik::New<GameObject>(System::String::New("trap"));
        // Trap 7 lands in column 16 + 2 * 2 = 20 and row 1 + 1 = 2, at x = 4.92 and y = 0.6. The
        // row wraps after 22, so the first 110 traps have cells of their own and the last 40 share
        // rows 1 to 8 with earlier ones: trap 112 stands on trap 2.
        const float x = (float(16 + (i % 5) * 2) + 0.5f) * kCell;
        const float y = (float(1 + (i / 5) % 22) + 0.5f) * kCell;
        made->get_transform()->set_position(TavroEngine::Vector3(x, y, y));
        game::Trap* trap = made->AddComponent<game::Trap>();
        // Set by hand, so the traps are armed from the first measured frame.
        trap->isReady = true;
        trap->hideIndicator = true;
        trap->triggerCornerA = TavroEngine::Vector2(-0.12f, -0.12f);
        trap->triggerCornerB = TavroEngine::Vector2(0.12f, 0.12f);
        g_Traps.push_back(trap);
    }

    // The crowd: 300 invaders over the left of the hall, half on each route.
    SeedRandomState(GetGlobalRandomState(), 76);
    g_Units = pravik::New<System::Collections::Generic::List<Unit*>>();
    pravik_gchandle_new(g_Units, true);
    for (int i = 0; i < kUnits; ++i)
    {
        // Twenty rows of fifteen, x from 0.3 to 1.56 and y from 0.36 to 4.92. Neighbours in a row
        // are 0.09 apart while the walker's circle is 0.12 wide, so they start overlapping.
        const float x = 0.3f + float(i % 15) * 0.09f;
        const float y = 0.36f + float(i / 15) * 0.24f;
        Unit* unit = g_Board->SpawnObjectAt(0, i % 2, x, y);
        g_Starts.push_back(TavroEngine::Vector2(x, y));
        // UnitFrame calls Update directly, so Start is run here, before any Update and outside the
        // measured frames.
        NativeOf<::PravikBehaviour>(unit)->CallStartIfDue();
        g_Units->Add(unit);
        g_Bodies.push_back(
            NativeOf<::Rigidbody2D>(unit->GetComponent<TavroEngine::Rigidbody2D>())->GetBody());
        // A crowd without bodies would make the physics step cheap on both sides and the ratio
        // meaningless, so the run stops instead.
        if (g_Bodies.back() == nullptr)
            Fail("A unit of the benchmark has no body in the world.");
    }
    // Clears away the garbage of the set-up, then turns collection off so that no pause falls into
    // one side's frame. The heap can only grow from here until TearDown, which the fixed iteration
    // count keeps bounded.
    pravik_gc_collect();
    GC_disable();
}

// Both sides step the same world. The disabled side moves the same bodies on with the velocities
// the last unit updates left, so its physics step meets nearly the same crowd as the full frame's.
// Only the first side runs the behaviours.
void BattleFrameBesideDisabled(benchmark::State& state)
{
    ResetCrowd();
    RunBesidePrepared(
        state, 1, 1, "disabled_ns", [] { AdvanceClock(); },
        []
        {
            // As the flow manager's Update does first in every game frame:
            // without it the reports fill both halves and the units stop
            // steering apart, which is less than a real frame does.
            game::CrowdMap::SwapBuffers();
            UnitFrame(kUnits);
            TrapFrame();
            // Last, so that the bodies move by the velocities this frame's updates have set.
            PhysicsStep();
        },
        [] { AdvanceClock(); }, [] { PhysicsStep(); });
    // Reported so that a reader can tell whether the load held: 280 would mean that twenty units
    // had dropped out of the frames. The object test comes first, so get_IsDead is asked only of
    // units that still exist.
    int alive = 0;
    for (Unit* unit : *g_Units)
        alive += TavroEngine::Object::op_Implicit(unit) && !unit->get_IsDead() ? 1 : 0;
    state.counters["units_alive"] = alive;
}
// The crowd walks on from frame to frame, so the cost depends on how many have passed. A fixed
// count makes each run cover the same stretch of the walk. The count is also part of the name in
// kRatios, so the two must change together.
BENCHMARK(BattleFrameBesideDisabled)->UseManualTime()->Iterations(100);

const BenchRatio kRatios[] = {
    {"A battle frame of 300 units and 150 traps vs the same frame with the behaviours disabled",
     "BattleFrameBesideDisabled/iterations:100/manual_time", "disabled_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    // Undoes the GC_disable at the end of SetUp, then drops the static and global pointers to the
    // managed objects.
    GC_enable();
    game::PrefabLibrary::Instance = nullptr;
    FieldManager::Instance = nullptr;
    g_Units = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 Physics2DStartUp(), Physics2DBindingsStartUp(), ManagedRuntimeStartUp())
