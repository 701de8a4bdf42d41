/*
 * Advances a particle system by one frame: it gathers outside data, cuts the scaled frame time
 * into steps, moves, ages, emits and kills particles, then measures their bounds. PreUpdate comes
 * first, because UpdateSystem and the modules read the transform, clock and gravity it leaves in
 * ParticleUpdateState. UpdateSystem then loops over steps, and time too short for a step waits in
 * pendingTime for the next call. An ordinary system steps stored particles and births new ones
 * inside the loop, while a procedural one only keeps emission records and rebuilds its particles
 * from them once the loop ends. Particles waiting in the staging storage join the live ones
 * between steps.
 */
#include "runtime/particles/ParticleSystemUpdate.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/SubEmitters.h"
#include "runtime/particles/SubModule.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// Upper limit, in seconds, of a variable step; StepLength cuts longer times into equal parts.
// Fixed stepping does not look at it.
constexpr float kMaxStep = 0.03f;

// Rounds a capacity up to a multiple of 64: 0 stays 0, 1 and 64 give 64, 65 gives 128. Callers
// reserve by it and then resize to the exact count.
uint64_t RoundUp64(uint64_t n)
{
    return (n + 63) / 64 * 64;
}

// Moves the particles in [first, end) by s seconds. The X and Y rotations are reached only when
// angular velocity is kept too, so 3D rotation without that channel turns nothing here.
void Integrate(ParticleStorage& particles, uint64_t first, uint64_t end, float s)
{
    for (uint64_t i = first; i < end; ++i)
        particles.position[i] += (particles.velocity[i] + particles.animatedVelocity[i]) * s;
    if (!particles.keepsAngularVelocity)
        return;
    for (uint64_t i = first; i < end; ++i)
        particles.rotation[i] += particles.angularVelocity[i] * s;
    if (particles.keeps3DRotation)
        for (uint64_t i = first; i < end; ++i)
        {
            particles.rotationX[i] += particles.angularVelocityX[i] * s;
            particles.rotationY[i] += particles.angularVelocityY[i] * s;
        }
}

// Scales the velocities of the particles from first to the end of the storage. It multiplies, so
// StartParticles and the shape must already have left a direction there. The random value comes
// from the particle's own seed and a fixed key, which is how ProceduralRebuild gets the same speed
// for the same seed.
void StartSpeed(ParticleSystem& system, ParticleStorage& particles, uint64_t first, float tau)
{
    const MinMaxCurve& speed = system.GetInitialModule().startSpeed;
    InheritVelocityModule& inherit = system.GetInheritVelocityModule();
    const ParticleUpdateState& state = system.GetState();
    // Emitter velocity is added at birth only to particles that do not move with the transform;
    // for the others UpdateSystem keeps emitterVelocity at zero.
    bool birthInherit =
        !system.GetSettings().moveWithTransform && inherit.enabled && inherit.AppliesAtBirth();
    for (uint64_t i = first; i < particles.GetCount(); ++i)
    {
        uint32_t seed = particles.randomSeed[i];
        particles.velocity[i] *=
            speed.Evaluate(tau, ParticleRandomFloat(seed, ParticleRandomKey::kStartSpeed));
        if (birthInherit)
            particles.velocity[i] +=
                state.emitterVelocity *
                inherit.m_Curve.Evaluate(tau, ParticleRandomFloat(seed, ParticleRandomKey::kInheritVelocity));
    }
}

// The matrix births are placed with: identity when particles move with the transform, since they
// are then stored in the system's own space, otherwise localToWorld, which puts them in the world.
Matrix4x4f EmissionMatrix(const ParticleSystem& system)
{
    if (system.GetSettings().moveWithTransform)
        return Matrix4x4f().SetIdentity();
    return system.GetState().localToWorld;
}

// The gravity the pre-update hands the job: the physics manager's, or the
// default with one warning per process when the physics is not there.
Vector3f FindWorldGravity()
{
    if (PhysicsManager* physics = FindPhysicsManager())
        return physics->GetGravity();
    static bool warned = false;
    if (!warned)
    {
        warned = true;
        WarningString(
            "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
            "default value for gravity. Disable stripping in Player Settings to fix this.");
    }
    return Vector3f(0.0f, -9.81f, 0.0f);
}

// Builds the particles anew from the emission records. Nothing survives from the previous frame:
// the state at the present age is computed directly from the start values, so the cost does not
// depend on how many steps were run.
void ProceduralRebuild(ParticleSystem& system, ParticleStorage& particles)
{
    ParticleMainSettings& settings = system.GetSettings();
    ParticleUpdateState& state = system.GetState();
    InitialModule& initial = system.GetInitialModule();
    ShapeModule& shape = system.GetShapeModule();
    particles.Resize(0);
    uint64_t total = 0;
    for (const ProceduralEmission& record : state.proceduralEmissions)
        total += uint64_t(std::max(record.count, 0));
    particles.Reserve(RoundUp64(total));
    Vector3f g = initial.GetGravity(settings, state);
    Matrix4x4f frame = EmissionMatrix(system);
    for (uint64_t r = 0; r < state.proceduralEmissions.size();)
    {
        const ProceduralEmission record = state.proceduralEmissions[r];
        uint64_t start = particles.GetCount();
        uint64_t added = initial.StartParticlesFromRecord(settings, state, particles, record);
        if (added == 0)
        {
            // A record that starts no particles is dropped by moving the last record into its
            // slot. r stays put so that the moved record is looked at next; the order of the
            // records is not kept.
            state.proceduralEmissions[r] = state.proceduralEmissions.back();
            state.proceduralEmissions.pop_back();
            continue;
        }
        if (shape.enabled)
            shape.Emit(particles, start, frame, state.shapeScale, true);
        float tau = record.time / settings.lengthInSec;
        for (uint64_t m = 0; m < added; ++m)
        {
            uint64_t i = start + m;
            particles.velocity[i] *= initial.startSpeed.Evaluate(
                tau, ParticleRandomFloat(particles.randomSeed[i], ParticleRandomKey::kStartSpeed));
            // The first spreadCount particles were born at even intervals inside the step, the
            // rest all at its end. With age 0.1, offset 0.5 and interval 0.02, particle 2 is 0.1 +
            // 2.5 * 0.02 = 0.15 seconds old.
            float c = int64_t(m) < record.spreadCount
                          ? record.age + (float(m) + record.offset) * record.interval
                          : record.age;
            // Constant acceleration over c seconds. The position must be set before the velocity,
            // because the formula needs the start velocity: v = 3, g = -10 and c = 2 move it by 6
            // - 20 = -14 and leave a velocity of -17.
            particles.position[i] += particles.velocity[i] * c + g * (c * c * 0.5f);
            particles.velocity[i] += g * c;
        }
        ++r;
    }
    if (system.GetRotationModule().enabled)
        system.GetRotationModule().IntegrateProcedural(particles, initial.randomizeRotationDirection);
    if (system.GetVelocityModule().enabled)
        system.GetVelocityModule().IntegrateProcedural(settings, state, particles);
    if (system.GetForceModule().enabled)
        system.GetForceModule().IntegrateProcedural(settings, state, particles);
}
} // namespace

// The length of one step for a frame of dt seconds. A variable step divides the frame evenly, so
// no short remainder is left: 0.1 / 0.03 rounds up to 4 parts of 0.025. A dt of zero comes back as
// zero, and UpdateSystem then stops early.
float StepLength(float dt, bool fixedStep)
{
    if (fixedStep)
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    }
    if (dt <= kMaxStep)
        return dt;
    return dt / std::ceil(dt / kMaxStep);
}

// Turns on the optional per-particle arrays that the renderer and the enabled modules need.
// Channels are only added here, so one whose module was switched off later stays.
void EnsureChannels(ParticleSystem& system)
{
    ParticleRendererInfo renderer;
    bool mesh = system.GetRendererInfo(renderer) && renderer.renderMode == 4;
    bool rotation3D =
        (system.GetInitialModule().enabled && system.GetInitialModule().rotation3D) ||
        (system.GetRotationModule().enabled && system.GetRotationModule().separateAxes) ||
        (system.GetRotationBySpeedModule().enabled && system.GetRotationBySpeedModule().separateAxes);
    bool angular = system.GetRotationModule().enabled || system.GetRotationBySpeedModule().enabled;
    bool emitterVelocity =
        system.GetInheritVelocityModule().enabled && system.GetInheritVelocityModule().NeedsEmitterVelocity();
    // The staging storage gets the same channels as the live one, because AppendStaging copies
    // particles from one to the other.
    for (ParticleStorage* storage : {&system.GetParticles(), &system.GetStaging()})
    {
        if (mesh && !storage->keepsRotationAxes)
            storage->EnableRotationAxes();
        if (rotation3D && !storage->keeps3DRotation)
            storage->Enable3DRotation();
        if (angular && !storage->keepsAngularVelocity)
            storage->EnableAngularVelocity();
        if (emitterVelocity && !storage->keepsEmitterVelocity)
            storage->EnableEmitterVelocity();
    }
}

// Moves the waiting particles to the end of the live storage and empties the staging. UpdateSystem
// calls it after a step, so what was staged during that step is first simulated in the next one.
void AppendStaging(ParticleSystem& system)
{
    ParticleStorage& staging = system.GetStaging();
    uint64_t n = staging.GetCount();
    if (n == 0)
        return;
    ParticleStorage& particles = system.GetParticles();
    uint64_t at = particles.GetCount();
    particles.Resize(at + n);
    particles.AppendFrom(staging, at, particles.keepsRotationAxes, particles.GetAccumulatorCount() > 0);
    staging.Resize(0);
}

// How many particles the system may need at once: highest rate times longest lifetime, plus the
// largest burst total within that lifetime. Rate 10, lifetime 5 and bursts of 30 give 80. The
// result exceeds neither maxNumParticles nor 50000.
uint64_t EstimateParticleCapacity(const ParticleSystem& system)
{
    const InitialModule& initial = system.GetInitialModule();
    const EmissionModule& emission = system.GetEmissionModule();
    float lifetime = initial.startLifetime.GetRange().maximum;
    float rate = emission.rate.GetRange().maximum;
    double estimate = std::ceil(double(std::max(rate, 0.0f)) * double(std::max(lifetime, 0.0f)));
    // Written as a negation so that NaN, such as an infinite rate times a zero lifetime, also ends
    // at the cap; converting it to an integer would be undefined.
    if (!(estimate < 50000.0))
        estimate = 50000.0;
    estimate += emission.LargestBurstTotalWithin(lifetime);
    // Capped a second time because the bursts were added after the first cap.
    uint64_t capped = uint64_t(std::min(estimate, 50000.0));
    return std::min<uint64_t>(uint64_t(std::max(initial.maxNumParticles, 0)), capped);
}

// Collects what the update needs from outside the system. It has to run before UpdateSystem in the
// same frame.
void PreUpdate(ParticleSystem& system, bool fixedStep, float dt)
{
    ParticleUpdateState& state = system.GetState();
    // Saved before the transform is refreshed: UpdateSystem divides the difference between the two
    // positions by dt to get the emitter's velocity.
    state.previousPosition = state.localToWorld.GetPosition();
    system.UpdateTransformState(state);
    TimeManager* time = GetTimeManagerPtr();
    state.now = time != nullptr ? time->GetCurTime() : 0.0;
    if (system.GetInitialModule().gravityModifier != 0.0f)
        state.worldGravity = FindWorldGravity();
    AppendStaging(system);
    if (system.GetSubModule().enabled)
    {
        int births = system.GetSubModule().CountSubEmitters(kSubEmitterBirth);
        // Both storages get the same count, since AppendStaging decides by the live storage alone
        // whether to copy accumulators.
        system.GetParticles().SetAccumulatorCount(births);
        system.GetStaging().SetAccumulatorCount(births);
        int entries = BuildSubEmitterTables(system);
        if (state.threadedUpdate)
            ReserveSubEmissions(system, entries, fixedStep, dt);
    }
    if (system.GetExternalForcesModule().enabled)
        system.GetExternalForcesModule().AllocateWindZoneRecords(system.GetSettings(), state);
    if (system.GetCollisionModule().enabled)
        system.GetCollisionModule().PreparePlanes(system);
    if (system.GetShapeModule().enabled)
        system.GetShapeModule().AcquireMeshData(state.worldToLocal);
}

// Applies the enabled modules to [first, end) for s seconds, without moving or ageing the
// particles; the callers do that. The order counts: forces come before the clamp, so the limit
// also holds for the speed they add, and rotation by speed comes last, when the velocity is
// settled.
void RunParticleModules(ParticleSystem& system, ParticleStorage& particles, uint64_t first, uint64_t end,
                        float s)
{
    const ParticleMainSettings& settings = system.GetSettings();
    ParticleUpdateState& state = system.GetState();
    RotationModule& rotation = system.GetRotationModule();
    RotationBySpeedModule& rotationBySpeed = system.GetRotationBySpeedModule();
    float flip = system.GetInitialModule().randomizeRotationDirection;
    system.GetInitialModule().Update(settings, state, particles, first, end,
                                     rotation.enabled || rotationBySpeed.enabled, s);
    if (rotation.enabled)
        rotation.Update(state, particles, first, end, flip);
    if (system.GetVelocityModule().enabled)
        system.GetVelocityModule().Update(settings, state, particles, first, end);
    if (system.GetInheritVelocityModule().enabled)
        system.GetInheritVelocityModule().Update(settings, state, particles, first, end);
    if (system.GetForceModule().enabled)
        system.GetForceModule().Update(settings, state, particles, first, end, s);
    if (system.GetExternalForcesModule().enabled)
        system.GetExternalForcesModule().Update(settings, state, particles, first, end, s);
    if (system.GetClampVelocityModule().enabled)
        system.GetClampVelocityModule().Update(settings, state, particles, first, end, s);
    if (rotationBySpeed.enabled)
        rotationBySpeed.Update(state, particles, first, end, flip);
}

// Removes a particle by copying the last one over it. The death sub-emitters fire first, while
// index still holds the dying particle. Afterwards index holds a different particle or lies past
// the end, so a loop that calls this must not advance. The storage must not be empty.
void KillParticle(ParticleSystem& system, ParticleStorage& particles, uint64_t index)
{
    FireSubEmitters(system, kSubEmitterDeath, particles, index);
    uint64_t last = particles.GetCount() - 1;
    particles.CopyParticle(index, last);
    particles.Resize(last);
}

void EmitParticles(ParticleSystem& system, ParticleStorage& particles, uint32_t spread, uint32_t count,
                   float time, float step, float backDateSteps)
{
    EmitParticlesAt(system, particles, spread, count, time, step, backDateSteps, EmissionMatrix(system));
}

// Births up to count particles and simulates each for the part of the step it has already lived.
// The first spread of them are distributed over the step, the others are born at its end.
// backDateSteps tells how many further steps lie between this one and the emitter's current
// position.
void EmitParticlesAt(ParticleSystem& system, ParticleStorage& particles, uint32_t spread, uint32_t count,
                     float time, float step, float backDateSteps, const Matrix4x4f& emission)
{
    if (count == 0)
        return;
    ParticleMainSettings& settings = system.GetSettings();
    ParticleUpdateState& state = system.GetState();
    uint64_t start = particles.GetCount();
    uint64_t most = uint64_t(std::max(system.GetInitialModule().maxNumParticles, 0));
    // Births beyond the limit are dropped: with 90 alive, a count of 20 and a limit of 100, ten
    // are born. A full storage returns below with nothing changed.
    uint64_t newCount = std::min<uint64_t>(most, start + count);
    if (newCount <= start)
        return;
    particles.Reserve(RoundUp64(newCount));
    particles.Resize(newCount);
    float tau = time / settings.lengthInSec;
    system.GetInitialModule().StartParticles(settings, state, particles, emission, start, time);
    if (system.GetShapeModule().enabled)
        system.GetShapeModule().Emit(particles, start, emission, state.shapeScale, true);
    // Must follow the shape, which sets up the velocity that this scales.
    StartSpeed(system, particles, start, tau);
    // Raises the recorded largest size; ComputeBounds uses it so that the box covers the sizes
    // really drawn at birth.
    for (uint64_t i = start; i < particles.GetCount(); ++i)
        state.maxParticleSize = std::max(state.maxParticleSize, particles.size[i]);

    const EmissionAccumulator accumulator = state.emission;
    for (uint64_t i = start; i < particles.GetCount();)
    {
        uint64_t j = i - start;
        // The share of the step lived since birth. With interval 0.25 and fraction 0.5, particle 2
        // gets 2.5 * 0.25 = 0.625, which is 0.0125 seconds of a 0.02 step. The clamp keeps a birth
        // within the step.
        float f = j < spread
                      ? ClampBetween((float(j) + accumulator.fraction) * accumulator.interval, 0.0f, 1.0f)
                      : 0.0f;
        float a = f * step;
        RunParticleModules(system, particles, i, i + 1, a);
        // Places the birth where the emitter was at that moment. An emitter moving at 10, with f =
        // 0.5, two steps back and a step of 0.02, shifts it by 10 * 0.05 = 0.5.
        particles.position[i] -= state.emitterVelocity * ((f + backDateSteps) * step);
        // Age is kept in percent of the lifetime: 0.5 seconds of a 2 second life add 25. Exactly
        // 100 is still alive.
        particles.agePercent[i] += a * 100.0f * particles.invStartLifetime[i];
        if (particles.agePercent[i] > 100.0f)
        {
            // Another particle may now be at i, so the loop continues without advancing.
            KillParticle(system, particles, i);
            continue;
        }
        Integrate(particles, i, i + 1, a);
        if (system.GetSubModule().enabled)
            UpdateBirthSubEmitters(system, particles, i, i + 1, a);
        ++i;
    }
}

// One step for the particles from first on. Those that outlive their lifetime are removed before
// the move, and the count is read again afterwards because kills shrink it. Collision runs last so
// that it works on the new positions.
void RunParticleStep(ParticleSystem& system, ParticleStorage& particles, uint64_t first, float s)
{
    RunParticleModules(system, particles, first, particles.GetCount(), s);
    for (uint64_t i = first; i < particles.GetCount();)
    {
        particles.agePercent[i] += s * 100.0f * particles.invStartLifetime[i];
        if (particles.agePercent[i] > 100.0f)
            KillParticle(system, particles, i);
        else
            ++i;
    }
    Integrate(particles, first, particles.GetCount(), s);
    if (system.GetSubModule().enabled)
        UpdateBirthSubEmitters(system, particles, first, particles.GetCount(), s);
    if (system.GetCollisionModule().enabled)
        system.GetCollisionModule().Update(system, particles, first, s);
}

namespace
{
// Notes a step's emission for ProceduralRebuild instead of creating particles.
void AddProceduralRecord(ParticleSystem& system, uint32_t spread, uint32_t count, float time, float step)
{
    ParticleUpdateState& state = system.GetState();
    int64_t recorded = 0;
    for (const ProceduralEmission& record : state.proceduralEmissions)
        recorded += record.count;
    int64_t most = system.GetInitialModule().maxNumParticles;
    // Only what still fits under the limit is recorded: limit 100, 90 recorded and a count of 20
    // give min(100, 110) - 90 = 10. The sums are 64-bit so that large counts cannot overflow.
    int64_t room = std::min<int64_t>(most, int64_t(count) + recorded) - recorded;
    if (room <= 0)
        return;
    ProceduralEmission record;
    record.time = time;
    record.age = 0.0f;
    record.offset = state.emission.fraction;
    // The accumulator's interval is a share of the step; times step it becomes seconds, the unit
    // the record's age is in.
    record.interval = state.emission.interval * step;
    record.count = int32_t(room);
    record.spreadCount = spread;
    record.reserved = 0;
    state.proceduralEmissions.push_back(record);
}
} // namespace

// Runs one frame of dt unscaled seconds. With procedural set, particles are not stepped but
// rebuilt at the end.
void UpdateSystem(ParticleSystem& system, ParticleStorage& particles, bool fixedStep, bool procedural,
                  int64_t raycastBudget, float dt)
{
    ParticleMainSettings& settings = system.GetSettings();
    ParticleUpdateState& state = system.GetState();
    EmissionModule& emission = system.GetEmissionModule();
    state.raycastBudget = raycastBudget;
    Vector3f position = state.localToWorld.GetPosition();
    if (state.needsStartValues)
    {
        // On the first update there is no earlier position, so the emitter counts as having stood
        // still. The delay is drawn from randomSeed, which gives the same delay for the same seed.
        state.previousPosition = position;
        if (state.cullTime == 0.0)
            state.startDelayLeft =
                settings.startDelay.Evaluate(0.0f, XorshiftRandom(settings.randomSeed).GetFloat());
        state.needsStartValues = false;
    }
    // Uses the unscaled dt, since the transform moved in real frame time. For a tiny dt or a
    // system that is not playing the last velocity stays, which also avoids dividing by zero.
    if (dt > 0.0001f && state.playing)
        state.emitterVelocity =
            settings.moveWithTransform ? Vector3f::zero : (position - state.previousPosition) / dt;
    EnsureChannels(system);

    const float scaled = std::max(settings.speed, 0.0f) * dt;
    const float h = StepLength(scaled, fixedStep);
    // The negated test rejects NaN as well as zero and tiny steps, which would keep the loop below
    // from ending in reasonable time. The bounds then stay as they were.
    if (!(h >= 1e-5f))
        return;
    const float duration = settings.lengthInSec;
    const bool distance = emission.m_Type != 0;
    if (state.playing)
    {
        float pendingBefore = state.pendingTime;
        state.pendingTime += scaled;
        // A nonzero m_Type emits once for the whole frame, ahead of the step loop; type 0 emits
        // inside each step.
        if (distance && !state.stopEmitting && emission.enabled)
        {
            float t1 = state.time + pendingBefore + scaled;
            // The cycle time at the end of the frame: 5.02 in a cycle of 5 becomes 0.02 when
            // looping and 5 otherwise.
            t1 = settings.looping ? std::fmod(t1, duration) : std::min(t1, duration);
            uint32_t spread = 0;
            uint32_t count =
                emission.ComputeEmitCount(state.emission, spread, emission.GetRandom(), state.emitterVelocity,
                                          state.time, t1, scaled, duration);
            EmitParticles(system, particles, spread, count, t1, scaled, 0.0f);
        }
        if (state.time == 0.0f && state.startDelayLeft > 0.0f)
        {
            // Pending time pays off the start delay first, and only the excess is simulated. A
            // delay of 0.05 with 0.02 pending leaves 0.03 and nothing to run; with 0.04 pending
            // next time, 0.01 is left to run.
            state.startDelayLeft -= state.pendingTime;
            state.pendingTime = std::max(-state.startDelayLeft, 0.0f);
            state.startDelayLeft = std::max(state.startDelayLeft, 0.0f);
        }
        float s = h;
        while (state.pendingTime >= h)
        {
            // A large backlog is worked off in longer steps, never longer than needed to fit the
            // duration unless h already is. A step once raised to 1 second passes the 0.2 test
            // unchanged: 12 seconds pending take seven steps of 1 down to 5, and then h applies
            // again.
            if (state.pendingTime > 10.0f)
                s = s <= 1.0f ? std::min(duration, 1.0f) : s;
            else if (state.pendingTime > 5.0f)
                s = s <= 0.2f ? std::min(duration, 0.2f) : s;
            else
                s = h;
            float before = state.time;
            state.time += s;
            AgePendingSubEmissions(system, s);
            if (!settings.looping)
                state.time = std::min(state.time, duration);
            else if (state.time > duration)
            {
                // Subtracting instead of resetting keeps the overshoot, so 5.01 in a cycle of 5
                // goes on at 0.01.
                state.time -= duration;
                state.loopCount += 1;
            }
            // The end of a system that does not loop. stopEmitting is set before the emission
            // below, so this step adds no particles, while those alive go on being stepped.
            if (state.time >= duration && !settings.looping)
            {
                state.stopped = true;
                state.stopEmitting = true;
                state.stopTime = state.now;
            }
            if (!procedural)
                RunParticleStep(system, particles, 0, s);
            else
                for (ProceduralEmission& record : state.proceduralEmissions)
                    record.age += s;
            // Emission follows the particle step, because new particles get their own partial step
            // at birth and would otherwise be advanced twice.
            if (!distance && !state.stopEmitting && emission.enabled)
            {
                uint32_t spread = 0;
                uint32_t count =
                    emission.ComputeEmitCount(state.emission, spread, emission.GetRandom(),
                                              state.emitterVelocity, before, state.time, s, duration);
                // pendingTime still includes the current step, hence the minus one: 0.06 pending
                // with steps of 0.02 means two more steps after this one.
                if (!procedural)
                    EmitParticles(system, particles, spread, count, state.time, s,
                                  std::max(state.pendingTime / s - 1.0f, 0.0f));
                else
                    AddProceduralRecord(system, spread, count, state.time, s);
            }
            // A pending time so large that a step no longer lowers it (a huge
            // simulation speed from data) is dropped: the loop would never end.
            const float left = state.pendingTime - s;
            state.pendingTime = left < state.pendingTime ? left : 0.0f;
            AppendStaging(system);
            // Refreshes the bounds for the external forces when another step follows; after the
            // last step the call at the end does it.
            if (state.pendingTime >= h && !procedural && system.GetExternalForcesModule().enabled)
                ComputeBounds(system, particles, state);
        }
        if (procedural)
            ProceduralRebuild(system, particles);
    }
    ComputeBounds(system, particles, state);
}

// Finds the box around the particles in the space they are stored in. For a procedural system it
// is estimated from the largest lifetime and the curve ranges; otherwise it is measured from the
// current positions. Both are then widened by a margin for the particles' size.
void ComputeBounds(ParticleSystem& system, const ParticleStorage& particles, ParticleUpdateState& state)
{
    const InitialModule& initial = system.GetInitialModule();
    ParticleRendererInfo renderer;
    bool hasRenderer = system.GetRendererInfo(renderer);
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    if (system.IsTreatedAsProcedural())
    {
        float life = initial.startLifetime.GetRange().maximum;
        FloatRange speed = initial.startSpeed.GetRange();
        // Without a shape, particles fly along z. A life of 2 and speeds from -1 to 3 span -2 to
        // 6, and the box also takes in the origin, where they start.
        float nearTravel = life * speed.minimum, farTravel = life * speed.maximum;
        lo = Min(Vector3f::zero, Vector3f(0, 0, std::min(nearTravel, farTravel)));
        hi = Max(Vector3f::zero, Vector3f(0, 0, std::max(nearTravel, farTravel)));
        if (system.GetShapeModule().enabled)
        {
            ParticleBounds box{lo, hi};
            system.GetShapeModule().CalculateBounds(box, state.shapeScale, nearTravel, farTravel);
            lo = box.minimum;
            hi = box.maximum;
        }
        // The farthest drop, half of g times life squared: -9.81 over 2 seconds is -19.62. Only
        // the side it points to is moved, as young particles have hardly fallen.
        Vector3f fall = initial.GetGravity(system.GetSettings(), state) * (0.5f * life * life);
        for (int a = 0; a < 3; ++a)
        {
            if (fall[a] > 0.0f)
                hi[a] += fall[a];
            else
                lo[a] += fall[a];
        }
        if (system.GetVelocityModule().enabled)
        {
            ParticleBounds velocity;
            system.GetVelocityModule().CalculateBounds(velocity, state.worldToLocal, life);
            // The module's displacement can add to any path so far, so the two boxes are summed,
            // not merged.
            lo += velocity.minimum;
            hi += velocity.maximum;
        }
        if (system.GetForceModule().enabled)
        {
            ParticleBounds force;
            system.GetForceModule().CalculateBounds(force, state.worldToLocal, life);
            lo += force.minimum;
            hi += force.maximum;
        }
    }
    else if (particles.GetCount() == 0)
        lo = hi = Vector3f::zero;
    else
    {
        for (uint64_t i = 0; i < particles.GetCount(); ++i)
        {
            lo = Min(lo, particles.position[i]);
            hi = Max(hi, particles.position[i]);
        }
        // Stretched particles reach back along their motion, so the far end of each must be inside
        // too.
        if (hasRenderer && renderer.renderMode == 1)
            for (uint64_t i = 0; i < particles.GetCount(); ++i)
            {
                Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
                float squared = SqrMagnitude(v);
                // A particle almost at rest has no usable direction, and the inverse below would
                // blow up.
                if (!(squared > 1e-5f))
                    continue;
                float inverse = 1.0f / std::sqrt(squared);
                // The tail's length is speed * velocityScale + lengthScale * size. Speed 4, scales
                // 0.1 and 2 and size 0.5 give 4 * (0.1 + 0.25) = 1.4.
                Vector3f tail =
                    particles.position[i] -
                    v * (renderer.velocityScale + renderer.lengthScale * particles.size[i] * inverse);
                lo = Min(lo, tail);
                hi = Max(hi, tail);
            }
    }
    float margin = 0.71f * initial.startSize.GetRange().maximum;
    if (system.GetSizeModule().enabled)
        margin *= system.GetSizeModule().curve.GetRange().maximum;
    if (system.GetSizeBySpeedModule().enabled)
        margin *= system.GetSizeBySpeedModule().curve.GetRange().maximum;
    // The size modules scale the estimate only; the largest size seen at birth serves as a lower
    // limit.
    margin = std::max(state.maxParticleSize, margin);
    // An extent of zero leaves the margin alone, as multiplying by it would remove the margin
    // entirely.
    if (hasRenderer && renderer.renderMode == 4 && renderer.largestMeshExtent != 0.0f)
        margin *= renderer.largestMeshExtent;
    if (hasRenderer)
        margin +=
            std::max({std::fabs(renderer.pivot.x), std::fabs(renderer.pivot.y), std::fabs(renderer.pivot.z)});
    // An infinite or NaN margin would spoil the whole box, so the box is then left without one.
    if (!std::isfinite(margin))
        margin = 0.0f;
    Vector3f grow(margin, margin, margin);
    state.bounds.minimum = lo - grow;
    state.bounds.maximum = hi + grow;
}
