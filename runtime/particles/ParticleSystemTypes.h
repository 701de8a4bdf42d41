#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/particles/ParticleCurves.h"

// The main settings of a particle system, serialized inside the component.
struct ParticleMainSettings
{
    enum ScalingMode : int32_t
    {
        kHierarchyScale = 0,
        kLocalScale = 1,
        kShapeScale = 2,
    };

    ParticleMainSettings() { startDelay.SetScalar(0.0f); }

    float lengthInSec = 5.0f;
    MinMaxCurve startDelay;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;
    int32_t scalingMode = kLocalScale;

    void CheckConsistency();
};

struct ParticleBounds
{
    Vector3f minimum{0, 0, 0};
    Vector3f maximum{0, 0, 0};
};

// One step's emission, kept by the procedural path instead of particles.
struct ProceduralEmission
{
    float time;
    float age;
    float offset;
    float interval;
    int32_t count;
    int64_t spreadCount;
    uint64_t reserved;
};
static_assert(sizeof(ProceduralEmission) == 40, "the record's layout");

// What the emission module carries from step to step.
struct EmissionAccumulator
{
    float interval = 0.0f;
    float fraction = 0.0f;
};

// A wind zone as the force module reads it for one update.
struct WindZoneRecord
{
    Vector3f position;
    Vector3f forward;
    int32_t mode;
    float radius;
    float strength;
    uint32_t spare;
};
static_assert(sizeof(WindZoneRecord) == 40, "the record's layout");

struct SubEmitterTables;

// A particle system's state between frames and during its update.
struct ParticleUpdateState
{
    ParticleUpdateState()
    {
        localToWorld.SetIdentity();
        worldToLocal.SetIdentity();
    }

    float pendingTime = 0.0f;
    float startDelayLeft = 0.0f;
    bool playing = false;
    bool stopped = true;
    bool stopEmitting = false;
    int64_t raycastBudget = 0;
    bool isSubEmitter = false;
    bool threadedUpdate = false;
    bool isProcedural = true;
    bool modifiedSincePlay = false;
    bool scalingChanged = false;
    bool culled = false;
    bool needsStartValues = true;
    double cullTime = 0.0;
    double stopTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f previousPosition{0, 0, 0};
    Vector3f emitterVelocity{0, 0, 0};
    Vector3f shapeScale{1, 1, 1};
    Vector3f particleScale{1, 1, 1};
    ParticleBounds bounds;
    float maxParticleSize = 0.0f;
    float time = 0.0f;
    // The time manager's clock as the pre-update read it.
    double now = 0.0;

    // From the pre-update to the post-update of a frame with sub-emitters.
    SubEmitterTables* subEmitters = nullptr;

    dynamic_array<ProceduralEmission> proceduralEmissions{kMemDynamicArray};
    EmissionAccumulator emission;

    // Gathered on the main thread before the job and freed after it.
    dynamic_array<WindZoneRecord> windZones{kMemParticles};
    // The world's gravity as the pre-update found it (the job never asks the physics).
    Vector3f worldGravity{0, 0, 0};
};
