// A frame of SpriteParticle.Update for 2,000 live particles from the
// particle pool (launched as the dust and gore emitters launch them: a
// height under gravity, friction, a spin, a fade, sliding once landed)
// against a flat struct-of-arrays loop of the same motion: the same ageing,
// spin and fade on alternate frames, friction, height, scale and sorting
// order. Both are timed beside each other in one thread and relaunched with
// the same values every 60 frames; the ratio against its goal prints after
// the table, and with it (no goal) the same flat loop making the same engine
// writes as the particles (transform position and turn, sprite colour,
// scale, sorting order).
#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gc/gc.h>
#include <vector>

#include "bench/game/GameBenchSupport.h"
#include "bench/support/TimedBeside.h"
#include "game/effects/SpriteParticle.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "managed/engine/core/GameObject.h"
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
using game::SpriteParticle;
using game::SpriteParticlePool;
using GameBenchSupport::Fail;
using GameBenchSupport::QuadRecord;
using GameBenchSupport::RunRelaunchingBeside;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Drives pooled SpriteParticle objects and the flat arrays in g_Flat from one table of random
// launches, so both sides carry the same motion. SetUp builds a sprite, a prefab and a pool,
// spawns two sets of particles, and sizes the arrays before the first launch writes to them. Each
// benchmark passes RunRelaunchingBeside its relaunch, clock and frame steps. The particles are
// stepped by their own Update after AdvanceClock has moved the engine's time, while FlatFrame is
// handed the same step directly. A change to a launch value or a motion rule on one side has to be
// made on the other too.
constexpr int kParticles = 2000;
// Keep this even. FlatFrame swaps its phase on each call and FlatLaunchAll leaves the phase alone,
// so an even number of frames starts each relaunch on the same phase.
constexpr int kRelaunchEvery = 60;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kGravity = -5.0f;
constexpr float kFadeSeconds = 2.0f;

System::Collections::Generic::List<SpriteParticle*>* g_Particles = nullptr;
// Particles the drawing peer writes its results to (their own updates never run).
System::Collections::Generic::List<SpriteParticle*>* g_Drawn = nullptr;
// Simulated seconds, moved only by AdvanceClock. The engine's time manager reads it through
// g_ClockTime, so the motion does not depend on how fast the machine runs.
double g_Now = 0.0;
TimeManager* g_Clock = nullptr;

struct Launch
{
    float x, y, vx, vy, verticalSpeed, spin;
};
std::vector<Launch> g_Launches;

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

float Draw(float from, float to)
{
    return from + (to - from) * float(std::rand()) / float(RAND_MAX);
}

// Hands over the raw launch speeds. The literal height 1, friction 0.5 and white colour are
// repeated by FlatLaunchAll and FlatFrame and have to stay equal there.
void LaunchParticle(SpriteParticle* p, const Launch& l)
{
    p->set_Position(l.x, l.y);
    p->Init(Color(1.0f, 1.0f, 1.0f, 1.0f), Vector2(l.vx, l.vy), 1.0f, 0.5f, l.verticalSpeed, kGravity,
            1.0e6f);
    p->slideOnGround = true;
    p->SetSpin(l.spin);
    p->FadeOut(kFadeSeconds);
}

void LaunchAll()
{
    for (int i = 0; i < kParticles; ++i)
        LaunchParticle(g_Particles->get_Item(i), g_Launches[size_t(i)]);
}

// g_Now moves first, because Update reads the clock: in the other order the manager would see the
// time of the frame before.
void AdvanceClock()
{
    g_Now += kStep;
    g_Clock->Update();
}

void ParticleFrame()
{
    for (int32_t i = 0; i < kParticles; ++i)
        g_Particles->get_Item(i)->Update();
}

// The flat peer: the same state in plain arrays.
struct Flat
{
    std::vector<float> x, y, vx, vy, friction, height, verticalSpeed, gravity, spin, angle;
    std::vector<float> age, fadeTimer, fadeRate, alpha, scale;
    std::vector<int> sorting;
    // Picks the phase of the next FlatFrame for the whole array: false fades, true spins.
    bool oddFrame = false;
} g_Flat;

void FlatLaunchAll()
{
    Flat& f = g_Flat;
    const float force = game::GameGlobals::forceFactor;
    for (size_t i = 0; i < size_t(kParticles); ++i)
    {
        const Launch& l = g_Launches[i];
        f.x[i] = l.x;
        f.y[i] = l.y;
        // The flat side applies forceFactor itself to the two ground speeds and the vertical
        // speed. Gravity and spin are taken as they are.
        f.vx[i] = l.vx * force;
        f.vy[i] = l.vy * force;
        f.friction[i] = 0.5f;
        f.height[i] = 1.0f;
        f.verticalSpeed[i] = l.verticalSpeed * force;
        f.gravity[i] = kGravity;
        f.spin[i] = l.spin;
        f.angle[i] = 0.0f;
        f.age[i] = 0.0f;
        f.fadeTimer[i] = 0.0f;
        // Alpha lost per second, here -0.5. A fade frame covers two steps, so it takes 2/60 * 0.5
        // = 1/60 off alpha. The 30 fade frames among 60 bring alpha from 1 to about 0.5 and the
        // timer to about 1 second, so a relaunch comes before the fade ends.
        f.fadeRate[i] = -1.0f / kFadeSeconds;
        f.alpha[i] = 1.0f;
        f.scale[i] = 1.0f;
        f.sorting[i] = 9;
    }
}

// The flat steps; with draw set, each result also goes where the
// particle's own update puts it.
template <bool draw> void FlatFrame(float dt)
{
    Flat& f = g_Flat;
    // Read once before the flip, so all particles of a frame share one phase. Turning and fading
    // each run every second frame and therefore advance by 2 * dt.
    const bool spinFrame = f.oddFrame;
    f.oddFrame = !f.oddFrame;
    for (size_t i = 0; i < size_t(kParticles); ++i)
    {
        // Without draw there is no particle to write to, and the engine calls below are compiled
        // out, which leaves the loop with array work alone.
        SpriteParticle* out = draw ? g_Drawn->get_Item(int32_t(i)) : nullptr;
        f.age[i] += dt;
        if (spinFrame)
        {
            if (f.height[i] <= 0.0f)
            {
                // On the ground the spin shrinks by a factor of 1 - 24 * dt, which is 0.6 at 1/60
                // second: 100 becomes 60, then 36. Friction grows by a fixed 0.1 per spin frame,
                // not scaled by dt, so a slide brakes harder the longer it lasts.
                f.spin[i] += dt * (f.spin[i] * 0.2f * -120.0f);
                f.friction[i] += 0.1f;
            }
            // The test sees the spin after this frame's decay. A spin of 1 or less, negative ones
            // included, leaves the angle as it is and makes no Rotate call.
            if (f.spin[i] > 1.0f)
            {
                f.angle[i] = std::fmod(f.angle[i] + 2.0f * dt * f.spin[i], 360.0f);
                if constexpr (draw)
                    out->sprite->get_transform()->Rotate(0.0f, 0.0f, 2.0f * dt * f.spin[i]);
            }
        }
        else if (f.fadeTimer[i] <= kFadeSeconds)
        {
            f.fadeTimer[i] += 2.0f * dt;
            f.alpha[i] += 2.0f * dt * f.fadeRate[i];
            if constexpr (draw)
                out->sprite->SetColor(Color(1.0f, 1.0f, 1.0f, f.alpha[i]));
        }
        const float speed = std::sqrt(f.vx[i] * f.vx[i] + f.vy[i] * f.vy[i]);
        // Guards the division below for a particle at rest.
        if (speed > 0.0f)
        {
            // Friction takes a fixed amount off the speed and keeps the direction. At speed 1 and
            // friction 0.5, one step keeps (1 - 0.5/60) / 1, about 0.992. The clamp at 0 stops a
            // slow particle instead of reversing it, and makes both components exactly zero, which
            // the landing test below relies on.
            const float kept = std::max(0.0f, (speed - f.friction[i] * dt) / speed);
            f.vx[i] *= kept;
            f.vy[i] *= kept;
        }
        // Compares the squared speed, so a particle slower than 0.00001 units per second stays
        // where it is and costs no position write.
        if (f.vx[i] * f.vx[i] + f.vy[i] * f.vy[i] >= 1e-10f)
        {
            f.x[i] += f.vx[i] * dt;
            f.y[i] += f.vy[i] * dt;
            if constexpr (draw)
                out->set_Position(f.x[i], f.y[i]);
        }
        if (f.gravity[i] != 0.0f)
        {
            f.verticalSpeed[i] += f.gravity[i] * dt;
            // The one place that changes the height during a frame, so that scale follows it:
            // height 0 gives scale 1, height 0.5 gives 1.5, and 2 or more gives the limit of 3. An
            // unchanged height returns early and skips the engine write.
            auto setHeight = [&](float h)
            {
                if (h == f.height[i])
                    return;
                f.height[i] = h;
                f.scale[i] = std::clamp(h + 1.0f, 0.0f, 3.0f);
                if constexpr (draw)
                    out->CachedTransform()->set_localScale(Vector3(f.scale[i], f.scale[i], f.scale[i]));
            };
            setHeight(f.height[i] + f.verticalSpeed[i] * dt);
            if (f.height[i] <= 0.0f)
            {
                // Landing does not clear the vertical speed, so while a particle slides each frame
                // takes it below the ground and puts it back, which is two height changes. Once
                // friction has stopped the slide, gravity becomes 0 and this whole block is
                // skipped until the next launch restores it.
                setHeight(0.0f);
                if (f.vx[i] == 0.0f && f.vy[i] == 0.0f)
                    f.gravity[i] = 0.0f;
            }
            f.sorting[i] = f.height[i] > 0.5f ? 11 : 9;
            if constexpr (draw)
                out->SetSortingOrder(f.sorting[i]);
        }
    }
}

void SetUp()
{
    LoadBenchScriptManager("tavro_particle_bench", {"Assembly - Game.dll"});
    // The hand-driven clock is installed before the time manager is created and reset, so any
    // reading those steps take comes from g_Now.
    SetTimeManagerClock(&g_ClockTime);
    g_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, g_Clock);
    g_Clock->ResetTime(true);
    game::GameGlobals::EnsureConstructed();

    auto* collection =
        pravik::New<GameObject>(System::String::New("art"))->AddComponent<game::px2dSpriteCollectionData>();
    // The handle keeps the collection alive by itself, through the collection forced at the end of
    // SetUp as well.
    pravik_gchandle_new(collection, true);
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New({QuadRecord("dust", 0.02f)});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("dust art");
    collection->formatVersion = 3;
    auto* prefab = pravik::New<GameObject>(System::String::New("Particle"));
    pravik_gchandle_new(prefab, true);
    prefab->AddComponent<TavroEngine::MeshFilter>();
    prefab->AddComponent<TavroEngine::MeshRenderer>();
    auto* drawn = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(prefab, collection, 0);
    prefab->AddComponent<SpriteParticle>()->sprite = drawn;

    auto* holder = pravik::New<GameObject>(System::String::New("Effects"));
    pravik_gchandle_new(holder, true);
    // The holder stays inactive while the reserve is added and named, so the name is already in
    // place when the holder is activated.
    holder->SetActive(false);
    auto* pool = holder->AddComponent<game::SpawnReserve>();
    pool->poolName = System::String::New(SpriteParticle::kDefaultPoolName);
    holder->SetActive(true);
    auto* prefabPool = pravik::New<game::PrefabPool>(prefab->get_transform());
    prefabPool->preloadCount = 0;
    pool->CreatePrefabPool(prefabPool);
    holder->AddComponent<SpriteParticlePool>();
    SpriteParticlePool::particlePool = pool;
    SpriteParticlePool::particlePrefab = prefab->get_transform();

    // A fixed seed repeats the same launches on every run with the same C library.
    std::srand(106);
    g_Particles = pravik::New<System::Collections::Generic::List<SpriteParticle*>>();
    pravik_gchandle_new(g_Particles, true);
    g_Drawn = pravik::New<System::Collections::Generic::List<SpriteParticle*>>();
    pravik_gchandle_new(g_Drawn, true);
    for (int i = 0; i < kParticles; ++i)
    {
        SpriteParticle* live = SpriteParticlePool::Spawn();
        SpriteParticle* shown = SpriteParticlePool::Spawn();
        if (live == nullptr || shown == nullptr)
            Fail("The particle pool gave no particle.");
        g_Particles->Add(live);
        g_Drawn->Add(shown);
        const float angle = Draw(0.0f, 6.2831853f), speed = Draw(0.5f, 2.5f);
        // Braced initialisers are evaluated left to right, so the draws fall to the fields in a
        // fixed order.
        g_Launches.push_back({Draw(0.3f, 9.0f), Draw(0.3f, 5.0f), std::cos(angle) * speed,
                              std::sin(angle) * speed, Draw(2.0f, 6.0f), Draw(-360.0f, 360.0f)});
    }
    // FlatLaunchAll writes by index and does not grow the arrays, so a new float column has to be
    // listed here as well.
    for (std::vector<float>* column :
         {&g_Flat.x, &g_Flat.y, &g_Flat.vx, &g_Flat.vy, &g_Flat.friction, &g_Flat.height,
          &g_Flat.verticalSpeed, &g_Flat.gravity, &g_Flat.spin, &g_Flat.angle, &g_Flat.age, &g_Flat.fadeTimer,
          &g_Flat.fadeRate, &g_Flat.alpha, &g_Flat.scale})
        column->assign(size_t(kParticles), 0.0f);
    g_Flat.sorting.assign(size_t(kParticles), 0);

    // Garbage left by the set-up is collected first, then the collector is switched off so that no
    // collection lands inside a timed frame. TearDown switches it on again.
    pravik_gc_collect();
    GC_disable();
    AdvanceClock();
    LaunchAll();
    FlatLaunchAll();
}

void UpdateBesideFlat(benchmark::State& state)
{
    RunRelaunchingBeside(
        state, "flat_ns", kRelaunchEvery, [] { LaunchAll(); }, [] { AdvanceClock(); },
        [] { ParticleFrame(); }, [] { FlatLaunchAll(); }, [] { FlatFrame<false>(kStep); });
    // Counts the particles still above the ground after the last frame, which shows how much of
    // the load was flight and how much was sliding or rest.
    int airborne = 0;
    for (SpriteParticle* p : *g_Particles)
        airborne += p->get_Height() > 0.0f ? 1 : 0;
    state.counters["airborne"] = airborne;
    benchmark::DoNotOptimize(g_Flat.x.data());
    benchmark::DoNotOptimize(g_Flat.alpha.data());
}
// The iteration count is part of the benchmark's reported name, which kRatios spells out, so both
// have to change together.
BENCHMARK(UpdateBesideFlat)->UseManualTime()->Iterations(600);

// The same flat loop writing the same results into the engine: what is
// left is the particle's own cost over its engine writes.
void UpdateBesideFlatDrawn(benchmark::State& state)
{
    RunRelaunchingBeside(
        state, "drawn_ns", kRelaunchEvery, [] { LaunchAll(); }, [] { AdvanceClock(); },
        [] { ParticleFrame(); },
        []
        {
            FlatLaunchAll();
            // The drawn particles are relaunched with the arrays, so their position, colour and
            // scale do not carry over from the previous flight.
            for (int i = 0; i < kParticles; ++i)
                LaunchParticle(g_Drawn->get_Item(i), g_Launches[size_t(i)]);
        },
        [] { FlatFrame<true>(kStep); });
    benchmark::DoNotOptimize(g_Flat.x.data());
}
BENCHMARK(UpdateBesideFlatDrawn)->UseManualTime()->Iterations(600);

// Each entry finds its numbers by text: the benchmark's full name and the counter name given to
// RunRelaunchingBeside. A goal of 3.0 allows the particles up to three times the flat loop's time.
const BenchRatio kRatios[] = {
    {"SpriteParticle.Update of 2,000 live pooled particles vs the same motion over flat arrays",
     "UpdateBesideFlat/iterations:600/manual_time", "flat_ns", 3.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
    {"SpriteParticle.Update vs the same flat motion making the same engine writes",
     "UpdateBesideFlatDrawn/iterations:600/manual_time", "drawn_ns", 0.0, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};

void TearDown()
{
    GC_enable();
    SpriteParticlePool::Reset();
    g_Particles = nullptr;
    g_Drawn = nullptr;
}

} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), ManagedRuntimeStartUp())
