// A frame of 1,000 invaders' Unit.Update on a 40 x 24 board with real 2-D
// bodies, against that frame's Box2D work replayed straight on the same
// world: every body moved to where its unit went, and the collider push-out
// circle searches of the units that searched this frame. Both are timed
// beside each other in one thread; the ratio against its goal prints after
// the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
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
constexpr int kUnits = 1000;
constexpr float kStep = 0.02f;
constexpr float kPushOutRadius = 0.06f * 0.6f;

FieldManager* g_Board = nullptr;
System::Collections::Generic::List<Unit*>* g_Units = nullptr;
std::vector<b2Body*> g_Bodies;
std::vector<TavroEngine::Vector2> g_Starts; // where each unit was spawned
double g_Now = 0.0;
TimeManager* g_Clock = nullptr;

// What the last measured frame left for the Box2D replay.
struct Replayed
{
    b2Body* body;
    b2Vec2 position;
    bool searched;
};
std::vector<Replayed> g_Frame;
int g_Found = 0;

double Clock()
{
    return g_Now;
}
class ClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return Clock(); }
};
ClockTime g_ClockTime;

void AdvanceClock()
{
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

// The Box2D work the frame just did: where each body went, and which units
// searched around themselves (their push-out toggle turned on this frame).
void RecordFrame(int32_t count)
{
    g_Frame.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        Unit* unit = g_Units->get_Item(i);
        if (!TavroEngine::Object::op_Implicit(unit))
            continue;
        const TavroEngine::Vector2 p = unit->get_Position();
        g_Frame.push_back(
            {g_Bodies[size_t(i)], b2Vec2(p.x, p.y), unit->colliderToggle && !unit->get_IsDead()});
    }
    game::CrowdMap::SwapBuffers();
}

// The circle search as Box2D answers it: the fixtures whose shapes overlap.
class CircleQuery final : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (count < 256 &&
            b2TestOverlap(&circle, 0, fixture->GetShape(), 0, b2Transform(b2Vec2_zero, b2Rot(0)),
                          fixture->GetBody()->GetTransform()))
            ++count;
        return true;
    }
    b2CircleShape circle;
    int count = 0;
};

void ReplayFrame()
{
    b2World* world = GetBox2DWorld();
    for (const Replayed& step : g_Frame)
    {
        step.body->SetTransform(step.position, step.body->GetAngle());
        if (!step.searched)
            continue;
        CircleQuery query;
        query.circle.m_p = step.position;
        query.circle.m_radius = kPushOutRadius;
        b2AABB box;
        box.lowerBound = step.position - b2Vec2(kPushOutRadius, kPushOutRadius);
        box.upperBound = step.position + b2Vec2(kPushOutRadius, kPushOutRadius);
        world->QueryAABB(&query, box);
        g_Found += query.count;
    }
}

void SetUp()
{
    LoadBenchScriptManager("tavro_unit_bench", {"Assembly - Game.dll"});
    SetTimeManagerClock(&g_ClockTime);
    g_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, g_Clock);
    g_Clock->ResetTime(true);
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    settings->SetGravity(Vector2f(0.0f, 0.0f));
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);

    auto* library = pravik::New<GameObject>(System::String::New("library"));
    pravik_gchandle_new(library, true);
    game::PrefabLibrary::Instance = library->AddComponent<game::PrefabLibrary>();
    game::PrefabLibrary::Instance->tilePrefabs = pravik::Array<GameObject*>::New(10);
    GameObject** tiles = game::PrefabLibrary::Instance->tilePrefabs->Data();
    tiles[0] = TilePrefab(0, true, true);
    tiles[1] = TilePrefab(1, false, false);
    tiles[3] = TilePrefab(3, true, true);
    auto* walker = pravik::New<GameObject>(System::String::New("walker"));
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
    if (g_Board->get_Routes()->get_Count() != 2)
        Fail("The benchmark's board was not built.");

    // The crowd: 1,000 invaders over the left half of the hall, half on each route.
    SeedRandomState(GetGlobalRandomState(), 76);
    g_Units = pravik::New<System::Collections::Generic::List<Unit*>>();
    pravik_gchandle_new(g_Units, true);
    for (int i = 0; i < kUnits; ++i)
    {
        const float x = 0.3f + float(i % 50) * 0.09f;
        const float y = 0.36f + float(i / 50) * 0.24f;
        Unit* unit = g_Board->SpawnObjectAt(0, i % 2, x, y);
        g_Starts.push_back(TavroEngine::Vector2(x, y));
        NativeOf<::PravikBehaviour>(unit)->CallStartIfDue();
        g_Units->Add(unit);
        g_Bodies.push_back(
            NativeOf<::Rigidbody2D>(unit->GetComponent<TavroEngine::Rigidbody2D>())->GetBody());
        if (g_Bodies.back() == nullptr)
            Fail("A unit of the benchmark has no body in the world.");
    }
    pravik_gc_collect();
    GC_disable();
    // A first frame, so that the replay has a frame to replay.
    AdvanceClock();
    UnitFrame(kUnits);
    RecordFrame(kUnits);
}

// Argument: how many of the units take part.
void UpdateBesideReplay(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    // Every run starts from the spawned crowd at rest.
    for (int32_t i = 0; i < g_Units->get_Count(); ++i)
    {
        Unit* unit = g_Units->get_Item(i);
        unit->set_Position(g_Starts[size_t(i)].x, g_Starts[size_t(i)].y);
        unit->velocity = TavroEngine::Vector2::get_zero();
    }
    game::CrowdMap::SwapBuffers();
    game::CrowdMap::SwapBuffers();
    RecordFrame(count);
    RunBesidePrepared(
        state, 1, 1, "replay_ns", [] { AdvanceClock(); }, [count] { UnitFrame(count); },
        [count] { RecordFrame(count); }, [] { ReplayFrame(); });
    int alive = 0;
    for (Unit* unit : *g_Units)
        alive += TavroEngine::Object::op_Implicit(unit) && !unit->get_IsDead() ? 1 : 0;
    state.counters["units_alive"] = alive;
    benchmark::DoNotOptimize(g_Found);
}
BENCHMARK(UpdateBesideReplay)->Arg(kUnits)->UseManualTime()->Iterations(150);

// The crowd map keeps 512 reports a frame and logs, once a frame, that it
// dropped the rest: with 1,000 units that error line (with its stack) is
// part of every frame the units run.
const BenchRatio kRatios[] = {
    {"A frame of 1,000 invaders' Unit.Update vs its Box2D queries and body writes replayed",
     "UpdateBesideReplay/1000/iterations:150/manual_time", "replay_ns", 2.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    GC_enable();
    game::PrefabLibrary::Instance = nullptr;
    FieldManager::Instance = nullptr;
    g_Units = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 ManagedRuntimeStartUp(), Physics2DStartUp(), Physics2DBindingsStartUp())
