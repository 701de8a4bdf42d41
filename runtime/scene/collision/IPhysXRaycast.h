#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"

class Collider;
class GameObject;

// A ray of the 3-D scene queries: an origin and a unit direction.
struct PhysicsRay
{
    Vector3f origin;
    Vector3f direction;
};

// One hit of a 3-D ray (48 bytes, the layout of the scripting hit record):
// the collider is the native one inside the engine.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0xFFFFFFFFu; // the source triangle of a mesh hit, else all ones
    float distance = 0;
    float u = 0, v = 0;
    Collider* collider = nullptr;
};
static_assert(sizeof(RaycastHit) == 48, "the scripting hit record's layout");

// A segment of the batched cast; only the two points are read (32 bytes).
struct BatchSegment
{
    uint32_t tag = 0;
    Vector3f start;
    Vector3f end;
    uint32_t reserved = 0;
};

// A hit of the batched cast: the segment's index, where and what it hit.
struct BatchHit
{
    uint32_t segmentIndex = 0;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID = 0;
    int32_t bodyInstanceID = 0; // the attached rigidbody's, else the collider's
};

// What other subsystems ask of the 3-D scene (the particles' collision casts,
// lens flares, camera rays). The 3-D physics module installs it for its
// lifetime; callers cope with null.
class IPhysXRaycast
{
public:
    virtual ~IPhysXRaycast() = default;
    // Safe on job workers while the scene is not stepping: only reads it.
    virtual int BatchIntersect(const BatchSegment* segments, int segmentCount, BatchHit* hits,
                               uint32_t layerMask, bool includeDynamic, int colliderCapacity,
                               int triggerInteraction, bool acceptInitialOverlaps) = 0;
    virtual bool Raycast(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction, RaycastHit* hit,
                         float maxDistance) = 0;
    virtual void RaycastAll(const PhysicsRay& ray, uint32_t layerMask, int triggerInteraction,
                            dynamic_array<RaycastHit>& hits, float maxDistance) = 0;
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};

IPhysXRaycast* GetPhysXRaycast();
void SetPhysXRaycast(IPhysXRaycast* raycast);
