#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/scene/collision/IPhysics2DManager.h"

class Collider2D;
class b2Body;

// The scene queries of the 2-D world. Every query takes a layer mask and a
// depth range on the world z of the colliders' game objects (minDepth and
// maxDepth in either order, infinities allowed); an infinite distance travels
// 100000 along the direction, and the fractions of such a cast are then
// scaled to measure distance. Results of the ray and circle casts come
// nearest first, one per collider; overlaps come by ascending depth.
namespace PhysicsQuery2D
{
// force: report the colliders containing the origin whatever the settings say.
int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, uint32_t layerMask,
            float minDepth, float maxDepth, bool force, RaycastHit2D* hits, int capacity);
int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
               uint32_t layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int capacity);
int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                  uint32_t layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits);
// The colliders a 3-D ray meets where it crosses their depth, in the order it meets them.
int GetRayIntersection(const PhysicsRay& ray, float distance, uint32_t layerMask,
                       dynamic_array<RaycastHit2D>& hits);
Collider2D* OverlapPoint(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth);
int OverlapPointAll(const Vector2f& point, uint32_t layerMask, float minDepth, float maxDepth,
                    dynamic_array<Collider2D*>& colliders);
Collider2D* OverlapCircle(const Vector2f& centre, float radius, uint32_t layerMask, float minDepth,
                          float maxDepth);
int OverlapCircleAll(const Vector2f& centre, float radius, uint32_t layerMask, float minDepth, float maxDepth,
                     dynamic_array<Collider2D*>& colliders);
int OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, uint32_t layerMask, float minDepth,
                   float maxDepth, dynamic_array<Collider2D*>& colliders);

// The overlap queries answer from an index of the world's fixtures, which
// whatever makes or destroys fixtures or bodies tells of (WorldChanged), as
// the step does (WorldStepped) and whatever sets a body to a new pose
// (BodyMoved, after the library has moved it).
void WorldChanged();
void WorldStepped();
void BodyMoved(const b2Body& body);
// The world is gone: the index lets go of all it held.
void WorldDestroyed();

// The particles' circle casts: at most one hit per ray and limit hits in all.
// Safe from several job workers at once while the world is not stepping.
int CastParticleRays(const ParticleCollisionQuery* rays, int rayCount, BatchHit* hits, uint32_t layerMask,
                     int limit);
} // namespace PhysicsQuery2D
