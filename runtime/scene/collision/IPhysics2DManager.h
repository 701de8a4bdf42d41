#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scene/collision/IPhysXRaycast.h"

class Collider2D;
class GameObject;

// One hit of a 2-D scene query (40 bytes, the layout of the scripting hit
// record, whose last field is the managed collider instead of the native one).
struct RaycastHit2D
{
    Vector2f centroid; // centre of the cast shape where it touches; the hit point for rays
    Vector2f point;
    Vector2f normal; // points away from the hit collider
    float distance = 0;
    float fraction = 0; // 0 at the origin, 1 at the end of the cast
    Collider2D* collider = nullptr;
};
static_assert(sizeof(RaycastHit2D) == 40, "the scripting hit record's layout");

// One particle's swept circle for the particle collision casts (32 bytes).
struct ParticleCollisionQuery
{
    uint32_t tag = 0; // the particle's index, copied into its hit
    Vector3f start;
    Vector3f end;
    float radius = 0;
};
static_assert(sizeof(ParticleCollisionQuery) == 32, "the particle collision module's query layout");

// What other subsystems ask of the 2-D physics: the player loop's fixed step
// and interpolation, the cameras' mouse ray and the particles' collision
// casts. The 2-D physics installs it for its lifetime; callers cope with null.
class IPhysics2DManager
{
public:
    virtual ~IPhysics2DManager() = default;
    // One fixed step of the time manager's fixed time step.
    virtual void Simulate() = 0;
    // Once per frame after the fixed steps.
    virtual void Interpolate() = 0;
    // The nearest collider the 3-D ray meets in the 2-D world within distance.
    virtual bool Raycast(const PhysicsRay& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) = 0;
    // The game object of the hit collider's rigid body, else the collider's; null without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
    // Circle casts of the particles, at most one hit per ray and at most limit
    // hits in all; the number written. Safe on job workers while the world is
    // not stepping: several calls may run at once.
    virtual int CastParticleRays(const ParticleCollisionQuery* rays, int rayCount, BatchHit* hits,
                                 uint32_t layerMask, int limit) = 0;
};

// The installed 2-D physics, or null outside its lifetime.
IPhysics2DManager* GetPhysics2DManager();
void SetPhysics2DManager(IPhysics2DManager* manager);
