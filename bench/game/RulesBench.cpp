// The battle rules against their plain peers, each timed beside the other in
// one thread: the crowd map's separation over a full frame of 512 reports
// against a flat loop over the same records, and target selection in sight
// over 200 candidates against the same circle query and ray casts made on
// the Box2D world directly (with the start-inside test the engine's rays
// make, so that both give the same answer). The ratios against their goals print after the
// table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gc/gc.h>
#include <vector>

#include "bench/support/TimedBeside.h"
#include "game/board/CrowdMap.h"
#include "game/units/SkillTargeting.h"
#include "game/units/Unit.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Physics2DContacts.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/scene/GameObject.h"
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

// Target selection: a defender at the centre, 200 invaders on rings
// around it within its range, and sight walls on layer 14 hiding some.
constexpr int kCandidates = 200;
constexpr float kRange = 1.2f;
constexpr float kSightCentreX = 2.0f, kSightCentreY = 2.0f;
constexpr int32_t kCandidateMask = 1 << 15;
constexpr uint32_t kSightMask = 1u << 14; // the sight layer of a search for side 1
game::Unit* g_Source = nullptr;

TavroEngine::GameObject* MakeCircle(float x, float y, int32_t layer)
{
    using TavroEngine::Vector3;
    auto* made = pravik::New<TavroEngine::GameObject>(System::String::New("body"));
    made->set_layer(layer);
    made->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1.0f)); // radius 0.05
    made->get_transform()->set_position(Vector3(x, y, 0.0f));
    return made;
}

void SetUpSight()
{
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);
    TavroEngine::GameObject* source = MakeCircle(kSightCentreX, kSightCentreY, 15);
    g_Source = source->AddComponent<game::Unit>();
    g_Source->side = 0;
    source->AddComponent<TavroEngine::CircleCollider2D>();
    for (int i = 0; i < kCandidates; ++i)
    {
        const float angle = float(i) * 0.1f;
        const float radius = 0.2f + float(i % 10) * 0.1f;
        TavroEngine::GameObject* made = MakeCircle(kSightCentreX + radius * std::cos(angle),
                                                   kSightCentreY + radius * std::sin(angle), 15);
        made->AddComponent<game::Unit>()->side = 1;
        made->AddComponent<TavroEngine::CircleCollider2D>();
    }
    for (int i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 0.785f;
        MakeCircle(kSightCentreX + 0.45f * std::cos(angle), kSightCentreY + 0.45f * std::sin(angle), 14)
            ->AddComponent<TavroEngine::BoxCollider2D>();
    }
    game::SkillTargeting::Init();
    const int seen =
        game::SkillTargeting::SelectInSight(g_Source, 1, kCandidateMask, 0.0f, kRange)->get_Count();
    if (seen == 0 || seen == kCandidates)
    {
        std::fprintf(stderr, "The walls hide %s of the candidates.\n", seen == 0 ? "all" : "none");
        std::exit(1);
    }
}

// A crowd of 512 units over 8 x 8 cells, the queries among them.
void SetUp()
{
    LoadBenchScriptManager("tavro_rules_bench", {"Assembly - Game.dll"});
    SetUpSight();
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

// The fixtures a plain caller of the world finds in the circle.
class CircleCollect final : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        const uint32_t layer = GetFixtureCollider(fixture)->GetGameObjectPtr()->GetLayer();
        if ((uint32_t(kCandidateMask) & (1u << layer)) != 0)
            found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};

// Whether a fixture of the sight layers holds the point: a ray that starts
// inside a collider hits it at once (the physics settings' default, which
// Physics2D.Raycast honours), so the same answer needs the same test.
class StartsInside final : public b2QueryCallback
{
public:
    explicit StartsInside(b2Vec2 point) : m_Point(point) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        const uint32_t layer = GetFixtureCollider(fixture)->GetGameObjectPtr()->GetLayer();
        if ((kSightMask & (1u << layer)) != 0 && fixture->TestPoint(m_Point))
        {
            inside = true;
            return false;
        }
        return true;
    }
    bool inside = false;

private:
    b2Vec2 m_Point;
};

// The nearest fixture of the sight layers along a ray.
class NearestOnRay final : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        const uint32_t layer = GetFixtureCollider(fixture)->GetGameObjectPtr()->GetLayer();
        if ((kSightMask & (1u << layer)) == 0)
            return -1.0f;
        nearest = fixture;
        best = fraction;
        return fraction;
    }
    b2Fixture* nearest = nullptr;
    float best = 1.0f;
};

// The candidates in sight, found on the world directly.
size_t PlainInSight(b2World* world, CircleCollect& collect)
{
    b2CircleShape circle;
    circle.m_p = b2Vec2(kSightCentreX, kSightCentreY);
    circle.m_radius = kRange;
    b2AABB box;
    box.lowerBound = b2Vec2(kSightCentreX - kRange, kSightCentreY - kRange);
    box.upperBound = b2Vec2(kSightCentreX + kRange, kSightCentreY + kRange);
    b2Transform identity;
    identity.SetIdentity();
    size_t seen = 0;
    collect.found.clear();
    world->QueryAABB(&collect, box);
    for (b2Fixture* fixture : collect.found)
    {
        if (!b2TestOverlap(&circle, 0, fixture->GetShape(), 0, identity, fixture->GetBody()->GetTransform()))
            continue;
        // A collider without a body of its own sits on the world's static
        // body, its shape placed in world space.
        const b2Vec2 at = b2Mul(fixture->GetBody()->GetTransform(),
                                static_cast<const b2CircleShape*>(fixture->GetShape())->m_p);
        b2Vec2 dir = at - circle.m_p;
        const float d = dir.Normalize();
        if (d <= 0.0f) // at the minimum range of 0: the source itself
            continue;
        const b2Vec2 start = circle.m_p + 0.08f * dir;
        StartsInside startTest(start);
        b2AABB point;
        point.lowerBound = start;
        point.upperBound = start;
        world->QueryAABB(&startTest, point);
        if (startTest.inside)
            continue;
        NearestOnRay ray;
        const float length = d < kRange ? d : kRange;
        world->RayCast(&ray, start, start + length * dir);
        if (ray.nearest == nullptr || ray.nearest == fixture || ray.best * length >= d)
            ++seen;
    }
    return seen;
}

void SelectInSightBesideBox2D(benchmark::State& state)
{
    size_t checksum = 0;
    b2World* world = GetBox2DWorld();
    CircleCollect collect;
    collect.found.reserve(256);
    const size_t engine =
        size_t(game::SkillTargeting::SelectInSight(g_Source, 1, kCandidateMask, 0.0f, kRange)->get_Count());
    if (PlainInSight(world, collect) != engine)
    {
        state.SkipWithError("the plain search sees other candidates than SelectInSight");
        return;
    }
    RunBeside(
        state, 1, 1, "box2d_ns",
        [&]
        {
            checksum += size_t(
                game::SkillTargeting::SelectInSight(g_Source, 1, kCandidateMask, 0.0f, kRange)->get_Count());
        },
        [&] { checksum += PlainInSight(world, collect); });
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * kCandidates);
}
BENCHMARK(SelectInSightBesideBox2D)->UseManualTime();

const BenchRatio kRatios[] = {
    {"SelectInSight over 200 candidates vs the same circle query and ray casts on Box2D",
     "SelectInSightBesideBox2D/manual_time", "box2d_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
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
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 Physics2DStartUp(), Physics2DBindingsStartUp(), ManagedRuntimeStartUp())
