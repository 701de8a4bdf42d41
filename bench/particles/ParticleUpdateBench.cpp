// UpdateSystem over 100,000 particles with the initial, force, clamp-velocity
// and rotation modules against one flat loop doing the same arithmetic on the
// same arrays, timed alternately in one thread: the ratio is the cost of the
// module structure over the bare work.

#include <algorithm>
#include <cmath>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"

namespace
{
// The system's own storage and g_Flat start with identical particles. UpdateSystem advances the
// first and FlatStep the second, and both carry their state from one step to the next. The module
// values in SetUp appear again as literals in FlatStep, so a change to one has to be made in the
// other.
constexpr int kParticles = 100000;
constexpr float kStep = 0.02f;
ParticleSystem* g_System = nullptr;
ParticleStorage* g_Flat = nullptr;

void Populate(ParticleStorage& particles)
{
    // Switched on before the loop, which writes this channel along with the others.
    particles.EnableAngularVelocity();
    particles.Resize(kParticles);
    uint32_t seed = 12345;
    for (uint64_t i = 0; i < kParticles; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        particles.position[i] = Vector3f(float(seed % 1000) * 0.01f, 0, 0);
        // The y speed runs from 0 to 7.6, so at the start some particles are over the clamp limit
        // of 4 and others under it.
        particles.velocity[i] = Vector3f(0, float(seed % 77) * 0.1f, 1);
        particles.animatedVelocity[i] = Vector3f::zero;
        particles.rotation[i] = 0;
        particles.angularVelocity[i] = 0;
        particles.size[i] = 1;
        particles.color[i] = ColorRGBA(255, 255, 255, 255);
        particles.randomSeed[i] = seed;
        particles.agePercent[i] = 0;
        // Ages a particle by 0.02 * 100 * 1e-5 = 0.00002 percent a step, so none comes near the
        // end of its life and the count stays the same.
        particles.invStartLifetime[i] = 1e-5f;
    }
}

void SetUp()
{
    g_System = dynamic_object_cast<ParticleSystem>(CreateObjectOfClass(ParticleSystem::kClassID));
    ParticleSystem& system = *g_System;
    // No new particles, as the flat loop adds none either.
    system.GetEmissionModule().enabled = false;
    system.GetInitialModule().gravityModifier = 1.0f;
    system.GetInitialModule().maxNumParticles = kParticles;
    system.GetState().worldGravity = Vector3f(0, -9.81f, 0);
    // The playing state is set by hand, because UpdateSystem is called directly on an object that
    // was never started.
    system.GetState().playing = true;
    system.GetState().stopped = false;
    system.GetState().needsStartValues = false;
    system.GetState().isProcedural = false;
    ForceModule& force = system.GetForceModule();
    force.enabled = true;
    force.x.SetScalar(0.5f);
    force.y.SetScalar(-1.0f);
    force.z.SetScalar(0.25f);
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.enabled = true;
    clamp.magnitude.SetScalar(4.0f);
    clamp.dampen = 0.5f;
    RotationModule& rotation = system.GetRotationModule();
    rotation.enabled = true;
    rotation.curve.SetScalar(2.0f);
    Populate(system.GetParticles());
    g_Flat = new ParticleStorage();
    Populate(*g_Flat);
}

void TearDown()
{
    delete g_Flat;
}

float Sign(uint32_t seed)
{
    // Drawn from the particle's own seed, which FlatStep leaves alone; a draw of exactly 0 gives
    // -1.
    return 0.0f < ParticleRandomFloat(seed, ParticleRandomKey::kRotationSign) ? 1.0f : -1.0f;
}

// What UpdateSystem does for one step of these modules, written as one pass
// per module over the same channels.
void FlatStep(ParticleStorage& p)
{
    const uint64_t n = p.GetCount();
    // Gravity for one step: -9.81 * 0.02 = -0.1962 on y.
    const Vector3f g(0, -9.81f * kStep, 0);
    for (uint64_t i = 0; i < n; ++i)
        p.velocity[i] += g;
    // Both channels are rebuilt in each step. Without the second fill the += below would add up
    // the spin from step to step.
    std::fill(p.animatedVelocity.begin(), p.animatedVelocity.end(), Vector3f::zero);
    std::fill(p.angularVelocity.begin(), p.angularVelocity.end(), 0.0f);
    for (uint64_t i = 0; i < n; ++i)
        p.angularVelocity[i] += Sign(p.randomSeed[i]) * 2.0f;
    // One step of the force module: (0.01, -0.02, 0.005).
    const Vector3f f = Vector3f(0.5f, -1.0f, 0.25f) * kStep;
    for (uint64_t i = 0; i < n; ++i)
        p.velocity[i] += f;
    // The share of the excess speed removed in a step. Here 0.5 to the power 0.6 is about 0.66, so
    // d is about 0.34. The power makes two half steps damp as much as one whole step.
    const float d = 1.0f - std::pow(0.5f, 30.0f * kStep);
    for (uint64_t i = 0; i < n; ++i)
    {
        Vector3f total = p.velocity[i] + p.animatedVelocity[i];
        float s = Magnitude(total);
        float r = ParticleRandomFloat(p.randomSeed[i], ParticleRandomKey::kClampVelocity);
        (void)r;
        // Speeds up to 4 pass unchanged. A speed of 6 keeps about 0.66 of its excess of 2 and
        // becomes about 5.32.
        float limited = s > 4.0f ? 4.0f * d + s * (1.0f - d) : s;
        // A particle almost at rest gets a zero direction, which avoids dividing by zero.
        Vector3f direction = s > 0.00001f ? total / s : Vector3f::zero;
        // The limit applies to the total, so the animated part is taken off again before storing.
        p.velocity[i] = direction * limited - p.animatedVelocity[i];
    }
    for (uint64_t i = 0; i < n; ++i)
        p.agePercent[i] += kStep * 100.0f * p.invStartLifetime[i];
    // Runs after the clamp, so particles move with the limited velocity.
    for (uint64_t i = 0; i < n; ++i)
        p.position[i] += (p.velocity[i] + p.animatedVelocity[i]) * kStep;
    for (uint64_t i = 0; i < n; ++i)
        p.rotation[i] += p.angularVelocity[i] * kStep;
    // Starting from inverted infinities lets the first particle set both bounds.
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    for (uint64_t i = 0; i < n; ++i)
    {
        lo = Min(lo, p.position[i]);
        hi = Max(hi, p.position[i]);
    }
    // Nothing else reads the bounds, so without these two calls the loop above could be removed.
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
}

void BM_UpdateSystemBesideFlatLoop(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "flat_ns",
        [] { UpdateSystem(*g_System, g_System->GetParticles(), false, false, 0, kStep); },
        [] { FlatStep(*g_Flat); });
    // Counts each particle in each iteration as one item, which gives a rate per particle.
    state.SetItemsProcessed(state.iterations() * kParticles);
}

const BenchRatio kRatios[] = {
    {"UpdateSystem of 100,000 particles vs a flat loop of the same arithmetic",
     "BM_UpdateSystemBesideFlatLoop/manual_time", "flat_ns", 2.0, BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_UpdateSystemBesideFlatLoop)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SceneStartUp(),
                                 ParticlesStartUp())
