// World collisions of 10,000 particles at high quality against
// BatchIntersect called directly with the same segments, timed alternately in
// one thread: the ratio is the cost of the collision module's queries,
// response and bookkeeping over the bare batched cast.

#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/collision/IPhysXRaycast.h"

namespace
{
// Set-up builds the floor and fills the position, velocity and segment arrays once. Restore then
// copies the first two into the particle system before the collision module runs, while
// BatchIntersect reads the segments directly. All arrays hold kParticles entries and share one
// index.
constexpr int kParticles = 10000;
constexpr float kStep = 0.02f;
ParticleSystem* g_System = nullptr;
std::vector<Vector3f> g_Positions, g_Velocities;
std::vector<BatchSegment> g_Segments;
std::vector<BatchHit> g_Hits;

void SetUp()
{
    auto* manager = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
    SetManagerPtrInTable(kManagerPhysicsManager, manager);
    manager->OnLoaded(0);
    // A floor of 16 x 16 boxes.
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
        {
            // Centres run from -16 to 14 in steps of 2, the width of a box, so neighbours meet
            // edge to edge. With a height of 1 around y = 0 the top of the floor lies at 0.5.
            GameObject* gameObject = CreateGameObject("box", "Transform", nullptr);
            gameObject->FindTransform()->SetPosition(Vector3f(float(x) * 2 - 16, 0, float(z) * 2 - 16));
            EngineString error;
            auto* box = static_cast<BoxCollider*>(
                AddComponentWithRequirements(*gameObject, BoxCollider::kClassID, nullptr, error));
            box->SetSize(Vector3f(2, 1, 2));
        }
    manager->Simulate(0.02f);
    GameObject* gameObject = CreateGameObject("particles", "Transform", nullptr);
    EngineString error;
    g_System = static_cast<ParticleSystem*>(
        AddComponentWithRequirements(*gameObject, ParticleSystem::kClassID, nullptr, error));
    g_System->Deactivate(0);
    g_System->GetSettings().moveWithTransform = false;
    // Set before Emit, because Restore later writes kParticles entries without looking at the
    // storage's count.
    g_System->GetInitialModule().maxNumParticles = kParticles;
    CollisionModule& collision = g_System->GetCollisionModule();
    collision.enabled = true;
    collision.type = CollisionModule::kWorld;
    g_System->Emit(kParticles);
    uint32_t seed = 4242;
    for (int i = 0; i < kParticles; ++i)
    {
        // Unsigned arithmetic wraps, and the fixed seed gives the same particles in each run.
        seed = seed * 1664525u + 1013904223u;
        // x and z fall between -15 and 14.99, over the floor; y falls between 0.3 and 0.696, on
        // both sides of its top at 0.5.
        Vector3f p(float(seed % 3000) * 0.01f - 15, 0.3f + float((seed >> 12) % 100) * 0.004f,
                   float((seed >> 20) % 3000) * 0.01f - 15);
        g_Positions.push_back(p);
        g_Velocities.push_back(Vector3f(0, -10, 0));
        BatchSegment segment;
        // Steps back by one step of the velocity stored above, 0.2 upwards, so the two literals
        // have to agree. A particle at y = 0.4 starts at 0.6 and crosses the top at 0.5; one at
        // 0.6 starts at 0.8 and stays above it.
        segment.start = p - Vector3f(0, -10, 0) * kStep;
        segment.end = p;
        g_Segments.push_back(segment);
    }
    // BatchIntersect gets a bare pointer and a count, so the room for the hits has to exist
    // beforehand.
    g_Hits.resize(kParticles);
}

void TearDown() {}

// Puts back what a collision update may have changed. Without it the next run would start from
// particles that had already bounced, and its segments would no longer match g_Segments.
void Restore()
{
    ParticleStorage& p = g_System->GetParticles();
    for (int i = 0; i < kParticles; ++i)
    {
        p.position[uint64_t(i)] = g_Positions[size_t(i)];
        p.velocity[uint64_t(i)] = g_Velocities[size_t(i)];
        p.animatedVelocity[uint64_t(i)] = Vector3f::zero;
        p.agePercent[uint64_t(i)] = 0;
    }
}

void BM_CollisionsBesideBatchIntersect(benchmark::State& state)
{
    // The direct cast takes its mask and limits from the module itself, so both sides query with
    // the same settings.
    const CollisionModule& c = g_System->GetCollisionModule();
    RunBesidePrepared(
        state, 1, 1, "batch_ns", [] { Restore(); },
        [] { g_System->GetCollisionModule().Update(*g_System, g_System->GetParticles(), 0, kStep); },
        NothingToPrepare(),
        [&c]
        {
            benchmark::DoNotOptimize(GetPhysXRaycast()->BatchIntersect(
                g_Segments.data(), kParticles, g_Hits.data(), c.collidesWith.m_Bits, c.collidesWithDynamic,
                c.maxCollisionShapes, 0, c.interiorCollisions));
        });
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// UseManualTime adds "/manual_time" to the benchmark's name, and "batch_ns" has to equal the
// counter name given to RunBesidePrepared.
const BenchRatio kRatios[] = {
    {"World collisions of 10,000 particles vs BatchIntersect of the same segments",
     "BM_CollisionsBesideBatchIntersect/manual_time", "batch_ns", 1.3, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

BENCHMARK(BM_CollisionsBesideBatchIntersect)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 PhysicsStartUp(), ParticlesStartUp())
