// A frame of Trap.Update for 1,000 loaded traps over 300 units on 2-D
// physics, against the same 1,000 rectangle queries made straight on the
// Box2D world (the broad phase's boxes, then Box2D's own overlap test of the
// rectangle against each candidate's shape), timed beside each other in one
// thread. The units are
// defenders, so no trap fires: every update is a whole trigger-area query
// and its walk over the units found. The ratio against its goal prints
// after the table, with the engine's own area query alone against the same
// Box2D queries (no goal: the floor any trap frame stands on).
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <cstdio>
#include <cstdlib>
#include <gc/gc.h>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/flow/GameGlobals.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2D.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr int kTraps = 1000;
constexpr int kUnits = 300;
constexpr int kColumns = 40;
constexpr float kCell = 0.24f;

std::vector<game::Trap*> g_Traps; // the scene keeps them alive
std::vector<b2AABB> g_Boxes;
std::vector<b2PolygonShape> g_Shapes;

// Units spread over a 40 x 25 board, a few to a trap's reach.
void SetUp()
{
    LoadBenchScriptManager("tavro_trap_bench", {"Assembly - Game.dll"});
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);
    for (int i = 0; i < kUnits; ++i)
    {
        auto* made = pravik::New<GameObject>(System::String::New("unit"));
        made->set_layer(15);
        made->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f));
        const float x = (float(i % 30) + 0.5f) * kCell * 1.33f;
        const float y = (float(i / 30) + 0.5f) * kCell * 2.5f;
        made->get_transform()->set_position(Vector3(x, y, 0.0f));
        made->AddComponent<game::Unit>()->side = 0;
        made->AddComponent<TavroEngine::CircleCollider2D>();
    }
    for (int i = 0; i < kTraps; ++i)
    {
        auto* made = pravik::New<GameObject>(System::String::New("trap"));
        const float x = (float(i % kColumns) + 0.5f) * kCell;
        const float y = (float(i / kColumns) + 0.5f) * kCell;
        made->get_transform()->set_position(Vector3(x, y, y));
        game::Trap* trap = made->AddComponent<game::Trap>();
        trap->isReady = true;
        trap->hideIndicator = true;
        trap->triggerCornerA = Vector2(-0.06f, -0.5f);
        trap->triggerCornerB = Vector2(0.06f, 0.0f);
        g_Traps.push_back(trap);
        b2AABB box;
        box.lowerBound = b2Vec2(x - 0.06f, y - 0.5f);
        box.upperBound = b2Vec2(x + 0.06f, y);
        g_Boxes.push_back(box);
        b2PolygonShape shape;
        shape.SetAsBox(0.06f, 0.25f, b2Vec2(x, y - 0.25f), 0.0f);
        g_Shapes.push_back(shape);
    }
    int found = 0;
    for (game::Trap* trap : g_Traps)
        found += trap->GetTargetsInArea()->get_Count();
    if (found == 0)
    {
        std::fprintf(stderr, "The traps' areas hold no unit.\n");
        std::exit(1);
    }
    GC_disable();
}

// The fixtures whose boxes overlap the rectangle, as a plain caller of the
// world collects them.
class Collect final : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};

void TrapFrameBesideBox2D(benchmark::State& state)
{
    size_t checksum = 0;
    b2World* world = GetBox2DWorld();
    Collect collect;
    collect.found.reserve(64);
    RunBeside(
        state, 1, 1, "box2d_ns",
        [&]
        {
            for (game::Trap* trap : g_Traps)
                trap->Update();
            checksum += g_Traps.size();
        },
        [&]
        {
            b2Transform identity;
            identity.SetIdentity();
            for (size_t i = 0; i < g_Boxes.size(); ++i)
            {
                collect.found.clear();
                world->QueryAABB(&collect, g_Boxes[i]);
                for (b2Fixture* fixture : collect.found)
                    checksum += b2TestOverlap(&g_Shapes[i], 0, fixture->GetShape(), 0, identity,
                                              fixture->GetBody()->GetTransform())
                                    ? 1
                                    : 0;
            }
        });
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * kTraps);
}
BENCHMARK(TrapFrameBesideBox2D)->UseManualTime();

// The managed area query the trap makes (into one kept array), for the same
// rectangles and mask, without the trap's own work.
void AreaQueryBesideBox2D(benchmark::State& state)
{
    size_t checksum = 0;
    b2World* world = GetBox2DWorld();
    Collect collect;
    collect.found.reserve(64);
    const int32_t mask = game::GameGlobals::LayerMaskForSide(0); // the traps' own
    auto* hits = pravik::Array<TavroEngine::Collider2D*>::New(64);
    RunBeside(
        state, 1, 1, "box2d_ns",
        [&]
        {
            for (const b2AABB& box : g_Boxes)
                checksum += size_t(TavroEngine::Physics2D::OverlapAreaNonAlloc(
                    Vector2(box.lowerBound.x, box.lowerBound.y), Vector2(box.upperBound.x, box.upperBound.y),
                    hits, mask));
        },
        [&]
        {
            b2Transform identity;
            identity.SetIdentity();
            for (size_t i = 0; i < g_Boxes.size(); ++i)
            {
                collect.found.clear();
                world->QueryAABB(&collect, g_Boxes[i]);
                for (b2Fixture* fixture : collect.found)
                    checksum += b2TestOverlap(&g_Shapes[i], 0, fixture->GetShape(), 0, identity,
                                              fixture->GetBody()->GetTransform())
                                    ? 1
                                    : 0;
            }
        });
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * kTraps);
}
BENCHMARK(AreaQueryBesideBox2D)->UseManualTime();

const BenchRatio kRatios[] = {
    {"Trap.Update of 1,000 traps over 300 units vs the same 1,000 rectangle queries on Box2D",
     "TrapFrameBesideBox2D/manual_time", "box2d_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"Physics2D.OverlapAreaNonAlloc alone for the same 1,000 rectangles vs Box2D",
     "AreaQueryBesideBox2D/manual_time", "box2d_ns", 0.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};

void TearDown()
{
    GC_enable();
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 Physics2DStartUp(), Physics2DBindingsStartUp(), ManagedRuntimeStartUp())
