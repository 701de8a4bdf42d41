#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"

class ParticleSystem;

// What the engine below the particles asks of them: the wait for the frame's
// particle jobs before anything reads a system's particles.
class IParticlesModule
{
public:
    virtual ~IParticlesModule() = default;
    virtual void SyncParticleUpdates(bool flushGraphics) = 0;
};
// The library's one module object (null before its start-up).
IParticlesModule* GetParticlesModuleObject();

// The systems that update this frame and the two job fences of their updates.
struct ParticleSystemManager
{
    dynamic_array<ParticleSystem*> updateList{kMemDynamicArray};
    JobHandle collisionFence;
    JobHandle otherFence;
    uint64_t pendingGraphicsFence = 0;
    bool updating = false;
};

ParticleSystemManager* GetParticleSystemManager();

void AddToUpdateList(ParticleSystem& system);
void RemoveFromUpdateList(ParticleSystem& system);
// Waits for the running updates and runs their post-updates.
void SyncParticleUpdates(bool flushGraphics = true);
void SetPendingGraphicsFence(uint64_t fence);
// The frame loop's two particle hooks; the first takes the time manager's
// delta time, the second form is given it.
void BeginUpdateAll();
void BeginUpdateAll(float dt);
void EndUpdateAll();
// The main-thread step after one system's update.
void PostUpdate(ParticleSystem& system);

// The raycast budget of one frame over the given systems (list order): the
// current quality level's, or the one given.
void DistributeRaycastBudget(ParticleSystem* const* systems, int count);
// firstPass, when given, receives each shared system's budget after the equal shares.
void DistributeRaycastBudget(ParticleSystem* const* systems, int count, int64_t budget,
                             int32_t* firstPass = nullptr);

// Start-up and shutdown of the scheduling (with the class).
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
void CreateParticlesModuleObject();
void DestroyParticlesModuleObject();
