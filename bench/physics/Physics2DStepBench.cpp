// Physics2DManager::Simulate against the library's own b2World::Step: the
// same 500 boxes in columns on the same static ground, once as game objects
// with bodies and colliders in the engine's world and once as bare library
// bodies in a world of their own. Both worlds are stepped alternately in one
// thread, step for step, so the ratio is the cost of the engine's glue (pose
// write-back, contact pairs and their messages, the filter) over the step.
// The bodies never sleep, so that every step writes every pose back.

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingClasses.h"

namespace
{
constexpr int kColumns = 50;
constexpr int kRows = 10;
constexpr int kBodies = kColumns * kRows;
constexpr float kTimeStep = 0.02f;

b2World* g_BareWorld = nullptr;

Vector2f BoxPlace(int column, int row)
{
    return Vector2f(float(column) * 1.5f - 37.0f, 0.5f + float(row) * 1.05f);
}

Component* AddTo(GameObject& gameObject, int32_t classID)
{
    EngineString error;
    return AddComponentWithRequirements(gameObject, classID, nullptr, error);
}

void SetUp()
{
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);

    // The engine's world: a static 80 x 1 ground box below the origin.
    GameObject* ground = CreateGameObject("ground", "Transform", nullptr);
    ground->FindTransform()->SetPosition(Vector3f(0, -0.5f, 0));
    static_cast<BoxCollider2D*>(AddTo(*ground, BoxCollider2D::kClassID))->SetSize(Vector2f(80, 1));
    for (int column = 0; column < kColumns; ++column)
    {
        for (int row = 0; row < kRows; ++row)
        {
            Vector2f place = BoxPlace(column, row);
            GameObject* box = CreateGameObject("box", "Transform", nullptr);
            box->FindTransform()->SetPosition(Vector3f(place.x, place.y, 0));
            AddTo(*box, BoxCollider2D::kClassID);
            auto* body = static_cast<Rigidbody2D*>(AddTo(*box, Rigidbody2D::kClassID));
            body->SetSleepingMode(Rigidbody2D::kNeverSleep);
        }
    }

    // The bare world: the same ground and boxes with the fixture values the
    // engine gives them (friction 0.4 of no material, density 1: mass 1).
    g_BareWorld = new b2World(b2Vec2(0, -9.81f));
    b2BodyDef groundDef;
    b2Body* bareGround = g_BareWorld->CreateBody(&groundDef);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(40, 0.5f, b2Vec2(0, -0.5f), 0);
    b2FixtureDef groundFixture;
    groundFixture.shape = &groundShape;
    groundFixture.friction = 0.4f;
    bareGround->CreateFixture(&groundFixture);
    b2PolygonShape boxShape;
    boxShape.SetAsBox(0.5f, 0.5f);
    for (int column = 0; column < kColumns; ++column)
    {
        for (int row = 0; row < kRows; ++row)
        {
            Vector2f place = BoxPlace(column, row);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(place.x, place.y);
            def.allowSleep = false;
            def.angularDamping = 0.05f;
            b2Body* body = g_BareWorld->CreateBody(&def);
            b2FixtureDef fixture;
            fixture.shape = &boxShape;
            fixture.friction = 0.4f;
            fixture.density = 1;
            body->CreateFixture(&fixture);
        }
    }
    // Both piles settle before anything is timed.
    for (int i = 0; i < 100; ++i)
    {
        FindPhysics2DManager()->Simulate(kTimeStep);
        g_BareWorld->Step(kTimeStep, 8, 3);
    }
}

void TearDown()
{
    delete g_BareWorld;
    g_BareWorld = nullptr;
}

void BM_SimulateBesideStep(benchmark::State& state)
{
    Physics2DManager* manager = FindPhysics2DManager();
    RunBeside(
        state, 4, 4, "step_ns", [manager] { manager->Simulate(kTimeStep); },
        [] { g_BareWorld->Step(kTimeStep, 8, 3); });
    state.SetItemsProcessed(state.iterations() * kBodies);
}

const BenchRatio kRatios[] = {
    {"Simulate of 500 bodies on static ground vs b2World::Step of the same bodies",
     "BM_SimulateBesideStep/manual_time", "step_ns", 1.3, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_SimulateBesideStep)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), Physics2DStartUp())
