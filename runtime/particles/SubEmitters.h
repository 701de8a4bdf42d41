#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/particles/ParticleModules.h"

class ParticleSystem;
class ParticleStorage;

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
};

// One sub-emitter system as a parent's update sees it: a snapshot of its
// emission taken on the main thread, and a generator of the entry's own so
// that parents sharing a child do not share one generator across jobs.
struct SubEmitterInfo
{
    EmissionModule emission;
    XorshiftRandom random;
    float startDelay = 0.0f;
    float duration = 0.0f;
    float startLifetime = 0.0f;
    ParticleSystem* system = nullptr;
};

// An emission a parent's job queued for the main thread (60 bytes).
struct PendingSubEmission
{
    float accumulator[2];
    Vector3f position;
    Vector3f velocity;
    int32_t kind;
    int32_t slot;
    int32_t count;
    int32_t spread;
    float windowStart;
    float windowEnd;
    float age;
};
static_assert(sizeof(PendingSubEmission) == 60, "the record's layout");

// The per-update tables of a parent and its queue.
struct SubEmitterTables
{
    static constexpr int32_t kMostPending = 1024;
    dynamic_array<SubEmitterInfo> tables[3] = {dynamic_array<SubEmitterInfo>(kMemTempAlloc),
                                               dynamic_array<SubEmitterInfo>(kMemTempAlloc),
                                               dynamic_array<SubEmitterInfo>(kMemTempAlloc)};
    dynamic_array<PendingSubEmission> pending{kMemTempAlloc};
    int32_t pendingCapacity = 0;
};

// Main thread, in the parent's pre-update.
int BuildSubEmitterTables(ParticleSystem& parent);
void ReserveSubEmissions(ParticleSystem& parent, int entries, bool fixedStep, float dt);
// Fires one entry for particle i over [max(t1 - window, 0), t1]; the count.
uint32_t TriggerSubEmitter(ParticleSystem& parent, float accumulator[2], SubEmitterInfo& entry,
                           SubEmitterKind kind, int slot, const ParticleStorage& particles, uint64_t i,
                           float t1, float window, float duration);
// Every entry of the collision or death table for particle i.
void FireSubEmitters(ParticleSystem& parent, SubEmitterKind kind, const ParticleStorage& particles,
                     uint64_t i);
// The birth pass over [first, end) with step s.
void UpdateBirthSubEmitters(ParticleSystem& parent, ParticleStorage& particles, uint64_t first, uint64_t end,
                            float s);
// Main thread, after the jobs: the queue performed into the children.
void PerformPendingSubEmissions(ParticleSystem& parent);
void EmitFromPending(ParticleSystem& child, const PendingSubEmission& record, bool intoStaging);
void ReleaseSubEmitterTables(ParticleSystem& parent);
// Ages every queued record by a step of the parent.
void AgePendingSubEmissions(ParticleSystem& parent, float s);
