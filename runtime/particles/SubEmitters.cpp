/*
 * Emits child particle systems' particles when a parent's particles are born, collide or die. A
 * build step snapshots the children into three tables held in the parent's state, and a reserve
 * step sizes the queue beside them. During the update the birth and fire passes go through one
 * trigger function, which emits at once into the child's staging storage, or queues a record when
 * the update is threaded. The queue is later performed into the children's particles. Release
 * comes last, since it deletes the queue together with the tables and lets go of the mesh data the
 * children's shapes sample.
 */
#include "runtime/particles/SubEmitters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/particles/ParticleSystemUpdate.h"
#include "runtime/particles/SubModule.h"
#include "runtime/settings/TimeManager.h"

namespace
{
// The entry draws from its own copy of the child's generator, so its draws do not advance the
// child's. The timing fields are filled for birth entries only; collision and death triggers pass
// a fixed window and duration instead.
SubEmitterInfo MakeEntry(ParticleSystem& child, bool birth)
{
    SubEmitterInfo info;
    info.emission = child.GetEmissionModule();
    info.random = child.GetEmissionModule().random;
    info.system = &child;
    if (birth)
    {
        const ParticleMainSettings& settings = child.GetSettings();
        // A generator freshly seeded from the child's seed gives the same delay at every rebuild,
        // as long as the settings stay the same.
        info.startDelay = settings.startDelay.Evaluate(0.0f, XorshiftRandom(settings.randomSeed).GetFloat());
        // A looping child has no end, so the age test in the birth pass never cuts it off.
        info.duration = settings.looping ? std::numeric_limits<float>::max() : settings.lengthInSec;
        info.startLifetime = child.GetInitialModule().startLifetime.scalar;
    }
    return info;
}

float FixedStep()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}
} // namespace

// Tables are allocated once and refilled on later calls until they are released. Returns the
// number of entries over all three kinds; a child listed under two kinds counts twice.
int BuildSubEmitterTables(ParticleSystem& parent)
{
    ParticleUpdateState& state = parent.GetState();
    if (state.subEmitters == nullptr)
        state.subEmitters = new SubEmitterTables();
    SubModule& sub = parent.GetSubModule();
    int total = 0;
    for (int kind = 0; kind < 3; ++kind)
    {
        ParticleSystem* children[2];
        int n = sub.GetSubEmitters(kind, children);
        dynamic_array<SubEmitterInfo>& table = state.subEmitters->tables[kind];
        table.clear();
        for (int c = 0; c < n; ++c)
        {
            ParticleSystem& child = *children[c];
            EnsureChannels(child);
            ParticleUpdateState& childState = child.GetState();
            childState.stopEmitting = true;
            childState.modifiedSincePlay = true;
            childState.isSubEmitter = true;
            // Taken here on the main thread because emission may sample the mesh later;
            // ReleaseSubEmitterTables gives it back.
            if (child.GetShapeModule().enabled)
                child.GetShapeModule().AcquireMeshData(childState.worldToLocal);
            table.push_back(MakeEntry(child, kind == kSubEmitterBirth));
            ++total;
        }
    }
    return total;
}

// Sizes the queue by a dry run of the parent's steps, adding up the live particles of each step,
// as each may trigger every entry. With 10 particles, two steps, no new emission and 2 entries,
// count is 10 and sum 20, so the estimate is 35 and the capacity 70. The cap is kMostPending.
void ReserveSubEmissions(ParticleSystem& parent, int entries, bool fixedStep, float dt)
{
    ParticleUpdateState& state = parent.GetState();
    if (state.subEmitters == nullptr)
        return;
    const ParticleMainSettings& settings = parent.GetSettings();
    float h = StepLength(dt, fixedStep) * std::max(settings.speed, 0.0f);
    double count = double(parent.GetParticleCount()), sum = 0.0;
    // A paused or near-zero step would keep the loop below from making progress, so only the
    // current particles are counted then.
    if (h >= 0.0001f)
    {
        // The dry run works on copies of the accumulator and generator, so the real update still
        // starts from the untouched state.
        EmissionAccumulator scratch = state.emission;
        XorshiftRandom random = parent.GetEmissionModule().random;
        float time = state.time;
        for (float left = dt * std::max(settings.speed, 0.0f); left >= h && sum < 1e9; left -= h)
        {
            float next = time + h;
            next = settings.looping ? std::fmod(next, settings.lengthInSec)
                                    : std::min(next, settings.lengthInSec);
            uint32_t spread = 0;
            count += parent.GetEmissionModule().ComputeEmitCount(
                scratch, spread, random, state.emitterVelocity, time, next, h, settings.lengthInSec);
            sum += count;
            time = next;
        }
    }
    double estimate = count + sum + 5.0;
    double capacity = std::min(double(SubEmitterTables::kMostPending), estimate * double(entries));
    state.subEmitters->pendingCapacity = entries == 0 ? 0 : int32_t(capacity);
    state.subEmitters->pending.clear();
    state.subEmitters->pending.reserve(uint64_t(state.subEmitters->pendingCapacity));
}

uint32_t TriggerSubEmitter(ParticleSystem& parent, float accumulator[2], SubEmitterInfo& entry,
                           SubEmitterKind kind, int slot, const ParticleStorage& particles, uint64_t i,
                           float t1, float window, float duration)
{
    ParticleUpdateState& state = parent.GetState();
    // A window reaching back before time zero is cut there: t1 of 0.01 with a window of 0.02 gives
    // [0, 0.01].
    float t0 = std::max(t1 - window, 0.0f);
    Vector3f position = particles.position[i];
    Vector3f velocity = particles.velocity[i] + particles.animatedVelocity[i];
    // Particles that move with the transform are stored in the parent's local space, while a
    // record holds world space for the child to convert.
    if (parent.GetSettings().moveWithTransform)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
    EmissionAccumulator pair{accumulator[0], accumulator[1]};
    uint32_t spread = 0;
    uint32_t count =
        entry.emission.ComputeEmitCount(pair, spread, entry.random, velocity, t0, t1, window, duration);
    // Written back before the early return, so a fraction too small to emit anything still adds up
    // over later updates.
    accumulator[0] = pair.interval;
    accumulator[1] = pair.fraction;
    if (count == 0)
        return 0;
    PendingSubEmission record{{pair.interval, pair.fraction},
                              position,
                              velocity,
                              kind,
                              slot,
                              int32_t(count),
                              int32_t(spread),
                              t0,
                              t1,
                              0.0f};
    if (!state.threadedUpdate)
    {
        EmitFromPending(*entry.system, record, true);
        return count;
    }
    // Staying below the reserved capacity also keeps the push from growing the array inside the
    // job.
    SubEmitterTables* tables = state.subEmitters;
    // A full queue drops the trigger: the queue was sized before the job.
    if (tables != nullptr && int32_t(tables->pending.size()) < tables->pendingCapacity)
        tables->pending.push_back(record);
    return count;
}

void FireSubEmitters(ParticleSystem& parent, SubEmitterKind kind, const ParticleStorage& particles,
                     uint64_t i)
{
    SubEmitterTables* tables = parent.GetState().subEmitters;
    if (tables == nullptr || !parent.GetSubModule().enabled)
        return;
    dynamic_array<SubEmitterInfo>& table = tables->tables[kind];
    for (uint64_t e = 0; e < table.size(); ++e)
    {
        // These events happen once per particle, so nothing is carried over: each starts from an
        // empty accumulator and the tiny window [0, 0.0001].
        float fresh[2] = {0.0f, 0.0f};
        TriggerSubEmitter(parent, fresh, table[e], kind, int(e), particles, i, 0.0001f, 0.0001f, 1.0f);
    }
}

void UpdateBirthSubEmitters(ParticleSystem& parent, ParticleStorage& particles, uint64_t first, uint64_t end,
                            float s)
{
    SubEmitterTables* tables = parent.GetState().subEmitters;
    if (tables == nullptr)
        return;
    dynamic_array<SubEmitterInfo>& table = tables->tables[kSubEmitterBirth];
    for (uint64_t e = 0; e < table.size() && int(e) < particles.GetAccumulatorCount(); ++e)
        for (uint64_t j = first; j < end; ++j)
        {
            // Age in seconds less the entry's delay: 50 percent with an inverse lifetime of 0.5 is
            // 1 second, and a delay of 0.25 leaves 0.75.
            float t = particles.agePercent[j] * 0.01f / particles.invStartLifetime[j] - table[e].startDelay;
            // Written as a negated range test so that a NaN age is skipped too.
            if (!(t >= 0.0f && t < table[e].duration))
                continue;
            // The particle's accumulator carries the fraction between updates.
            float pair[2] = {1.0f, particles.accumulator[e][j]};
            TriggerSubEmitter(parent, pair, table[e], kSubEmitterBirth, int(e), particles, j, t, s,
                              table[e].duration);
            particles.accumulator[e][j] = pair[1];
        }
}

// A record starts at age zero and gains only the steps that run after it was queued;
// EmitFromPending turns that age into catch-up steps.
void AgePendingSubEmissions(ParticleSystem& parent, float s)
{
    SubEmitterTables* tables = parent.GetState().subEmitters;
    if (tables == nullptr)
        return;
    for (PendingSubEmission& record : tables->pending)
        record.age += s;
}

// Emits one record into the child, oriented along the triggering particle's velocity. The
// immediate path passes a record of age zero, so no catch-up steps follow.
void EmitFromPending(ParticleSystem& child, const PendingSubEmission& record, bool intoStaging)
{
    if (record.count < 1)
        return;
    ParticleUpdateState& state = child.GetState();
    const ParticleMainSettings& settings = child.GetSettings();
    Vector3f velocity = record.velocity;
    float length = Magnitude(velocity);
    Vector3f d = length > 1e-5f ? velocity / length : Vector3f::zero;
    // The up vector turns with the direction: d along z gives up along y, and d along y gives up
    // along z. Where no rotation can be built, as for a zero velocity, identity is used.
    Vector3f up(0, std::fabs(d.z), 1.0f - std::fabs(d.z));
    Quaternionf rotation = Quaternionf::identity;
    if (!LookRotationToQuaternion(d, up, rotation))
        rotation = Quaternionf::identity;
    Matrix4x4f emission;
    emission.SetTR(record.position, rotation);
    // A child simulating in its own space needs both the emission matrix and the velocity brought
    // there from world space.
    if (settings.moveWithTransform)
    {
        Matrix4x4f local = state.worldToLocal;
        local *= emission;
        emission = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    // A looping child wraps the time into its cycle: 7 seconds with a length of 5 becomes 2.
    float time = settings.looping ? std::fmod(record.windowEnd, settings.lengthInSec) : record.windowEnd;
    ParticleStorage& target = intoStaging ? child.GetStaging() : child.GetParticles();
    bool wasEmpty = target.GetCount() == 0;
    uint64_t start = target.GetCount();
    // The accumulator and velocity reach the emission through the child's state, so its own values
    // are set aside and put back afterwards.
    EmissionAccumulator saved = state.emission;
    Vector3f savedVelocity = state.emitterVelocity;
    state.emission = EmissionAccumulator{record.accumulator[0], record.accumulator[1]};
    state.emitterVelocity = velocity;
    EmitParticlesAt(child, target, uint32_t(record.spread), uint32_t(record.count), time,
                    record.windowEnd - record.windowStart, 0.0f, emission);
    state.emission = saved;
    state.emitterVelocity = savedVelocity;
    if (wasEmpty && target.GetCount() > 0)
    {
        state.playing = true;
        state.stopEmitting = true;
        state.stopTime = state.now;
        AddToUpdateList(child);
    }
    // The parent simulated on after the trigger: the new particles catch up.
    float fixed = FixedStep();
    // Only particles from start onward are stepped, so older ones do not advance twice. An age of
    // 0.05 with a step of 0.02 runs two steps and drops the remaining 0.01. The lower limit on the
    // step keeps the loop finite.
    for (float age = record.age; fixed > 0.0001f && fixed <= age && start < target.GetCount(); age -= fixed)
        RunParticleStep(child, target, start, fixed);
}

// Records whose kind or slot no longer matches a table entry are skipped. The queue is cleared at
// the end so that a second call does not emit them again.
void PerformPendingSubEmissions(ParticleSystem& parent)
{
    SubEmitterTables* tables = parent.GetState().subEmitters;
    if (tables == nullptr || tables->pending.empty())
        return;
    for (const PendingSubEmission& record : tables->pending)
    {
        if (record.kind < 0 || record.kind > 2)
            continue;
        const dynamic_array<SubEmitterInfo>& table = tables->tables[record.kind];
        if (record.slot < 0 || uint64_t(record.slot) >= table.size() ||
            table[uint64_t(record.slot)].system == nullptr)
            continue;
        EmitFromPending(*table[uint64_t(record.slot)].system, record, false);
    }
    tables->pending.clear();
}

void ReleaseSubEmitterTables(ParticleSystem& parent)
{
    SubEmitterTables* tables = parent.GetState().subEmitters;
    if (tables == nullptr)
        return;
    for (const dynamic_array<SubEmitterInfo>& table : tables->tables)
        for (const SubEmitterInfo& entry : table)
            if (entry.system != nullptr)
                entry.system->GetShapeModule().ReleaseMeshData();
    delete tables;
    // Null makes the other functions here return early until the next build allocates new tables.
    parent.GetState().subEmitters = nullptr;
}
