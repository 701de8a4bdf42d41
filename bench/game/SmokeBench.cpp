// 1,000 smoke puffs through the effects hub (DungeonDecorator.SpawnSmokePuff:
// 10 to 14 sprite particles each from the particle pool) against the same
// pool spawns, draws and particle launches written out by hand. Both sides
// take warm instances from the same pool, put back untimed between stretches;
// the ratio against its goal prints after the table.
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gc/gc.h>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticle.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/types/Utility.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "platform/pravik/Pravik.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::DungeonDecorator;
using game::SpriteParticle;
using game::SpriteParticlePool;
using GameBenchSupport::Fail;
using GameBenchSupport::QuadRecord;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Random;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Both sides loop this often. At 10 to 14 particles a puff, one stretch takes 10,000 to 14,000
// instances out of the pool.
constexpr int kPuffs = 1000;
const Vector2 kAt(1.2f, 1.2f);

// SetUp also stores this pool in SpriteParticlePool::particlePool, so the hub, the direct side and
// PutBack work on the same instances.
game::SpawnReserve* g_Pool = nullptr;
TavroEngine::Transform* g_Root = nullptr;
// Made once in SetUp and kept by a handle, so the direct side does not pay for a new string with
// each particle.
System::String* g_Smoke = nullptr;
// Nothing here moves it past 0, so both sides launch their particles at the same standing time.
double g_Now = 0.0;

double Clock()
{
    return g_Now;
}
class ClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return Clock(); }
};
// A global, because SetTimeManagerClock is handed its address and the clock has to outlive SetUp.
ClockTime g_ClockTime;

// Every particle back into the pool, as their lifetimes would put them.
void PutBack()
{
    // The live list is emptied along with the pool, so that it does not carry one stretch's
    // particles into the next.
    g_Pool->DespawnAll();
    SpriteParticlePool::liveParticles->Clear();
}

void HubPuffs()
{
    for (int i = 0; i < kPuffs; ++i)
        DungeonDecorator::SpawnSmokePuff(kAt);
}

// The same puffs by hand: the pool spawn, the draws and the launch.
void DirectPuffs()
{
    for (int i = 0; i < kPuffs; ++i)
    {
        // The whole-number Range leaves out its upper bound: 10 to 14 particles.
        const int32_t count = Random::Range(10, 15);
        for (int32_t k = 0; k < count; ++k)
        {
            // A full turn in radians. The speed below comes out between 0.225 and 0.275, and the
            // life between 1.35 and 1.65.
            const float theta = Random::Range(0.0f, 6.28319f);
            const float speed = 0.25f * (1.0f + Random::Range(-0.1f, 0.1f));
            const float life = 1.5f * (1.0f + Random::Range(-0.1f, 0.1f));
            SpriteParticle* p = SpriteParticlePool::Spawn();
            // A failed spawn ends the whole pass, not just this puff. SetUp takes one particle on
            // trial before any timing, so a pool that gives none is found there.
            if (p == nullptr)
                return;
            p->CachedTransform()->set_parent(g_Root);
            p->sprite->SetSpriteByName(g_Smoke);
            // The offset keeps its length of about 0.099 whatever the angle, so the particles
            // start on a small circle around kAt. With theta 0 the particle starts at (1.27, 1.27)
            // and its velocity points along x.
            const Vector2 at = kAt + game::Utility::RotateVectorRadians(Vector2(0.07f, 0.07f), theta);
            p->set_Position(at.x, at.y);
            p->Init(Color(1.0f, 1.0f, 1.0f, 0.8f), Vector2(std::cos(theta), std::sin(theta)) * speed, 0.0f,
                    0.1f, 0.0f, 0.0f, life);
            p->SetSortingOrder(11);
            // The particle starts at scale zero; GrowTo raises it to a drawn target between 0.3
            // and 0.4, and GrowToAfter later takes it back to 0.
            p->CachedTransform()->set_localScale(Vector3(0.0f, 0.0f, 0.0f));
            p->SetSpin(Random::Range(-300.0f, 300.0f));
            p->GrowTo(Random::Range(0.3f, 0.4f), 0.1f);
            p->GrowToAfter(0.0f, 1.0f, 0.5f);
            p->FadeOutFrom(1.0f, 0.5f);
        }
    }
}

void SetUp()
{
    LoadBenchScriptManager("tavro_smoke_bench", {"Assembly - Game.dll"});
    // Installed before the manager is made and reset, so that its first reading already comes from
    // g_Now.
    SetTimeManagerClock(&g_ClockTime);
    auto* clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, clock);
    clock->ResetTime(true);

    auto* collection =
        pravik::New<GameObject>(System::String::New("art"))->AddComponent<game::px2dSpriteCollectionData>();
    pravik_gchandle_new(collection, true);
    // The single record is sprite 0, which the prefab is attached with below. It bears the name
    // that g_Smoke looks up, so SetSpriteByName has a match.
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New(
        {QuadRecord(DungeonDecorator::kSmokeSprite, 0.1f, false)});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("smoke art");
    collection->formatVersion = 3;
    auto* prefab = pravik::New<GameObject>(System::String::New("Particle"));
    pravik_gchandle_new(prefab, true);
    prefab->AddComponent<TavroEngine::MeshFilter>();
    prefab->AddComponent<TavroEngine::MeshRenderer>();
    auto* drawn = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(prefab, collection, 0);
    // The spawned copies need this link: DirectPuffs calls through p->sprite without testing it.
    prefab->AddComponent<SpriteParticle>()->sprite = drawn;

    auto* holder = pravik::New<GameObject>(System::String::New("Effects"));
    pravik_gchandle_new(holder, true);
    // Inactive while the pool is added and named, so that the name is in place when activation
    // starts the component.
    holder->SetActive(false);
    g_Pool = holder->AddComponent<game::SpawnReserve>();
    g_Pool->poolName = System::String::New(DungeonDecorator::kEffectsPool);
    holder->SetActive(true);
    auto* prefabPool = pravik::New<game::PrefabPool>(prefab->get_transform());
    // Nothing is made ahead of time; the warming pass below fills the pool.
    prefabPool->preloadCount = 0;
    g_Pool->CreatePrefabPool(prefabPool);
    holder->AddComponent<SpriteParticlePool>();
    SpriteParticlePool::particlePool = g_Pool;
    SpriteParticlePool::particlePrefab = prefab->get_transform();

    auto* root = pravik::New<GameObject>(System::String::New("Effects root"));
    pravik_gchandle_new(root, true);
    g_Root = root->get_transform();
    auto* hub = pravik::New<GameObject>(System::String::New("Decorator"));
    pravik_gchandle_new(hub, true);
    DungeonDecorator* decorator = hub->AddComponent<DungeonDecorator>();
    // The same root DirectPuffs parents its particles to, set before Initialize so that the hub
    // starts with it.
    decorator->effectsRoot = g_Root;
    decorator->Initialize();
    g_Smoke = System::String::New(DungeonDecorator::kSmokeSprite);
    pravik_gchandle_new(g_Smoke, true);

    // Warm the pool with every instance a stretch takes.
    HubPuffs();
    PutBack();
    // A count other than 0 would mean that PutBack left instances out. The trial particle this
    // takes goes back with the next PutBack.
    if (g_Pool->get_Count() != 0 || SpriteParticlePool::Spawn() == nullptr)
        Fail("The effects pool gave no particle.");
    PutBack();
    // The garbage of the set-up goes now, and with the collector off no collection can land in a
    // timed stretch.
    pravik_gc_collect();
    GC_disable();
}

void PuffsBesideDirect(benchmark::State& state)
{
    // PutBack prepares both sides, so each begins with its instances in the pool and an empty live
    // list.
    RunBesidePrepared(
        state, 1, kPuffs, "direct_ns", [] { PutBack(); }, [] { HubPuffs(); }, [] { PutBack(); },
        [] { DirectPuffs(); });
}
// With the collector off until TearDown, the fixed count also bounds how much garbage the run can
// pile up.
BENCHMARK(PuffsBesideDirect)->UseManualTime()->Iterations(20);

// The second text must equal the name the benchmark library reports, the iteration count included,
// and the third the counter named in PuffsBesideDirect. Changing Iterations(20) means changing it
// here too.
const BenchRatio kRatios[] = {
    {"1,000 SpawnSmokePuff calls vs the same pool spawns and particle launches made directly",
     "PuffsBesideDirect/iterations:20/manual_time", "direct_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};

void TearDown()
{
    // Pairs with the GC_disable at the end of SetUp; the library counts the two against each
    // other.
    GC_enable();
    DungeonDecorator::Instance = nullptr;
    SpriteParticlePool::Reset();
    g_Pool = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), ManagedRuntimeStartUp())
