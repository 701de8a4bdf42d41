#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"

class ParticleSystem;

// One particle collision as scripts see it (world space).
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};
static_assert(sizeof(ParticleCollisionEvent) == 44, "the event record's layout");

// The live particles of one system, one array per channel, particle i at
// index i of each. A dying particle takes the last one's place, so the order
// is not stable. Optional channels have no storage until a module asks for
// them. Written by one thread at a time (the main thread, or the system's
// update job); only the reference count that lets the renderer's geometry
// job outlive the system is shared.
class ParticleStorage
{
public:
    static constexpr int kMaxAccumulators = 2;

    ParticleStorage();
    ParticleStorage(const ParticleStorage&) = delete;
    ParticleStorage& operator=(const ParticleStorage&) = delete;

    uint64_t GetCount() const { return position.size(); }
    void Reserve(uint64_t n);
    // New particles are left for the emitter to initialise.
    void Resize(uint64_t n);
    void CopyParticle(uint64_t to, uint64_t from);
    void SwapParticles(uint64_t i, uint64_t j);
    // Copies every particle of other to [at, at + other.count), room made by the caller.
    void AppendFrom(const ParticleStorage& other, uint64_t at, bool withAxes, bool withAccumulators);

    void EnableAngularVelocity();
    void Enable3DRotation();
    void EnableRotationAxes();
    void EnableEmitterVelocity();
    void SetAccumulatorCount(int n);
    int GetAccumulatorCount() const { return accumulatorCount; }

    void SetCollisionEventsEnabled(bool enabled);
    bool AreCollisionEventsEnabled() const { return collisionEventsEnabled; }
    void AddCollisionEvent(const ParticleCollisionEvent& event);
    void SortCollisionEvents();
    void SwapCollisionEvents();
    // The events of the buffer that is not current: the last update's.
    const dynamic_array<ParticleCollisionEvent>& GetLastCollisionEvents() const
    {
        return collisionEvents[(currentCollisionEvents + 1) & 1];
    }
    const dynamic_array<ParticleCollisionEvent>& GetCurrentCollisionEvents() const
    {
        return collisionEvents[currentCollisionEvents];
    }
    // One "OnParticleCollision" pair per body of the last update.
    void SendCollisionMessages(ParticleSystem& system) const;

    void AddReference() { referenceCount.fetch_add(1, std::memory_order_seq_cst); }
    // True when the last reference went.
    bool ReleaseReference() { return referenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1; }

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> emitterVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotationX;
    dynamic_array<float> rotationY;
    dynamic_array<float> rotation;
    dynamic_array<float> angularVelocityX;
    dynamic_array<float> angularVelocityY;
    dynamic_array<float> angularVelocity;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> agePercent;
    dynamic_array<float> invStartLifetime;
    dynamic_array<float> accumulator[kMaxAccumulators];

    dynamic_array<ParticleCollisionEvent> collisionEvents[2];
    int32_t currentCollisionEvents = 0;

    bool keepsRotationAxes = false;
    bool keepsAngularVelocity = false;
    bool keeps3DRotation = false;
    bool keepsEmitterVelocity = false;
    bool collisionEventsEnabled = false;
    int32_t accumulatorCount = 0;

private:
    template <class Function> void ForEachKeptChannel(Function&& function);
    std::atomic<int32_t> referenceCount{1};
};
