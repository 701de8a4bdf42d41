// PhysicsManager::Raycast against Bullet's own closest-hit rayTest on the same
// world: the same 10,000 rays, timed alternately in one thread, so the ratio
// is the cost of the engine's filtering and hit conversion over the bare ray.

#include <btBulletDynamicsCommon.h>

#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr int kRays = 10000;
PhysicsManager* g_Manager = nullptr;
std::vector<PhysicsRay> g_Rays;

void SetUp()
{
    g_Manager = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, g_Manager);
    // A floor of 32 x 32 boxes of three heights.
    for (int x = 0; x < 32; ++x)
    {
        for (int z = 0; z < 32; ++z)
        {
            GameObject* gameObject = CreateGameObject("box", "Transform", nullptr);
            // Centres lie 2 apart on x and z, from 0 to 62, and the height follows the diagonals:
            // x = 3, z = 4 gives 7 % 3 = 1, so that box sits at (6, 1, 8).
            gameObject->FindTransform()->SetPosition(Vector3f(float(x) * 2, float((x + z) % 3), float(z) * 2));
            EngineString error;
            AddComponentWithRequirements(*gameObject, BoxCollider::kClassID, nullptr, error);
        }
    }
    uint32_t seed = 12345;
    // The fixed seed and the wrapping unsigned arithmetic give the same rays on each run. The
    // shift drops the low 8 bits, the least random ones of such a generator, and leaves 24, which
    // a float holds exactly, so the result is at least 0 and below 1.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    // Origins run from -1 up to 63 on x and z, one unit past the outermost centres, and start at y
    // = 20, above the highest centre at 2.
    for (int i = 0; i < kRays; ++i)
        g_Rays.push_back(PhysicsRay{Vector3f(next() * 64 - 1, 20, next() * 64 - 1), Vector3f(0, -1, 0)});
}

void TearDown() {}

float RaycastBatch()
{
    float sum = 0;
    RaycastHit hit;
    for (const PhysicsRay& ray : g_Rays)
        if (g_Manager->Raycast(ray, hit, 0xFFFFFFFFu, 0, 100.0f))
            sum += hit.distance;
    return sum;
}

float BulletBatch()
{
    btDiscreteDynamicsWorld* world = GetPhysicsScene()->GetBulletWorld();
    float sum = 0;
    for (const PhysicsRay& ray : g_Rays)
    {
        btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
        // Bullet takes two end points, so the ray becomes a segment from y = 20 to y = -80, the
        // same 100 units that RaycastBatch passes as its length.
        btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * 100.0f;
        // The callback's closest fraction starts at 1 and shrinks with each nearer hit, so one
        // reused from the previous ray would cut the next ray short.
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        world->rayTest(from, to, callback);
        if (callback.hasHit())
            sum += callback.m_closestHitFraction * 100.0f;
    }
    return sum;
}

void BM_RaycastBesideBullet(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "bullet_ns", [] { benchmark::DoNotOptimize(RaycastBatch()); },
        [] { benchmark::DoNotOptimize(BulletBatch()); });
    state.SetItemsProcessed(state.iterations() * kRays);
}

const BenchRatio kRatios[] = {
    {"10,000 PhysicsManager::Raycast vs Bullet's closest-hit rayTest", "BM_RaycastBesideBullet/manual_time",
     "bullet_ns", 1.3, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_RaycastBesideBullet)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(), PhysicsStartUp())
