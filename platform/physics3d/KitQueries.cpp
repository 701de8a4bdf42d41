/*
 * Casts rays against single shapes and against a whole scene. The scene query lets Bullet's broad
 * phase find the bodies along the ray, filters their shapes, tests the accepted ones precisely and
 * keeps the nearest blocking hit plus a buffer of touches. Both entry points end in the same
 * per-shape test, which solves boxes and spheres directly and leaves other shapes to Bullet. Hits
 * are measured as a distance in some places and as a fraction of the ray in others, so the start,
 * end and length passed down together must agree.
 */
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics3d/KitCooking.h"
#include "platform/physics3d/KitInternal.h"
#include "platform/physics3d/KitScene.h"

namespace physkit
{
namespace
{
// Rays longer than this are cut: Bullet's ray tests take the end point.
constexpr float kLongestRay = 1e15f;

// Keeps the nearest hit of one shape's ray test.
struct NearestResult : public btCollisionWorld::RayResultCallback
{
    // The GJK cast lands on the surface where the sub-simplex one stops up to
    // a centimetre short on slanted rays.
    NearestResult() { m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
    // The closest fraction starts at 1 and shrinks with nearer hits, so the nearest one is left at
    // the end; a hit at an equal fraction replaces the earlier one.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        (void)normalInWorldSpace; // every path of rayTestSingle gives it in world space
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = result.m_hitNormalLocal;
        // Convex shapes come without local shape info; -1 then tells RaycastBulletShape that there
        // is no face to name.
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
    btVector3 normal{0, 0, 0};
    int triangle = -1;
};

// Solves p = a + u * (b - a) + v * (c - a) in the shape's local space. For a = (0,0,0), b =
// (2,0,0), c = (0,2,0) and p = (1,0.5,0) the dot products are d00 = 4, d01 = 0, d11 = 4, d20 = 2
// and d21 = 1, so the denominator is 16, u = 8/16 = 0.5 and v = 4/16 = 0.25. A missing mesh, an
// index out of range or a triangle without area gives u = v = 0.
void Barycentric(const Shape& shape, const btTransform& world, const btVector3& point, uint32_t triangle, float& u,
                 float& v)
{
    const TriangleMesh* mesh = shape.GetGeometry().triangleMesh;
    u = v = 0;
    if (mesh == nullptr || triangle >= mesh->GetNbTriangles())
        return;
    btVector3 scale = ToBullet(shape.GetGeometry().meshScale);
    const uint32_t* index = mesh->GetTriangles() + size_t(triangle) * 3;
    btVector3 a = ToBullet(mesh->GetVertices()[index[0]]) * scale;
    btVector3 b = ToBullet(mesh->GetVertices()[index[1]]) * scale;
    btVector3 c = ToBullet(mesh->GetVertices()[index[2]]) * scale;
    btVector3 p = world.invXform(point);
    btVector3 e0 = b - a, e1 = c - a, e2 = p - a;
    btScalar d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = e2.dot(e0), d21 = e2.dot(e1);
    btScalar denominator = d00 * d11 - d01 * d01;
    // The denominator is the squared length of the edges' cross product; near zero the division
    // would blow up.
    if (std::fabs(denominator) < 1e-20f)
        return;
    u = float((d11 * d20 - d01 * d21) / denominator);
    v = float((d00 * d21 - d01 * d20) / denominator);
}

// Boxes and spheres are met in closed form: exact, and cheaper than a convex
// cast. A ray that starts inside meets the shape at its origin (distance 0).
bool RaycastPrimitive(const Shape& shape, const btTransform& world, const btVector3& from, const btVector3& to,
                      float length, RaycastHit& hit)
{
    const Geometry& g = shape.GetGeometry();
    // This has unit length as long as length is the distance between the two points, which makes
    // every t below a true distance.
    btVector3 direction = (to - from) / length;
    float distance = 0;
    btVector3 normal;
    if (g.type == kGeometrySphere)
    {
        // Putting the ray into the sphere's equation gives t² + 2bt + c = 0, whose nearer root is
        // -b - sqrt(b² - c). From (-5,0,0) along +x at a unit sphere in the origin, b = -5 and c =
        // 24, the discriminant is 1 and t = 4.
        btVector3 offset = from - world.getOrigin();
        btScalar b = offset.dot(direction);
        btScalar c = offset.length2() - btScalar(g.radius) * g.radius;
        // A positive c puts the start outside the sphere and a positive b points the ray away from
        // its centre.
        if (c > 0 && b > 0)
            return false;
        btScalar discriminant = b * b - c;
        if (discriminant < 0)
            return false;
        btScalar t = -b - btSqrt(discriminant);
        if (t > length)
            return false;
        distance = t > 0 ? float(t) : 0.0f;
        normal = distance > 0 ? (offset + direction * t) / g.radius : -direction;
    }
    else
    {
        // In the box's space each axis limits t to the interval between its two faces, and the ray
        // is inside where the intervals overlap. With half extents of 1, a start at (-5,0,0) and
        // direction +x, the x axis gives 4 to 6, so the hit is at 4 with normal -x.
        btVector3 origin = world.invXform(from);
        btVector3 local = world.getBasis().transpose() * direction;
        btVector3 half = ToBullet(g.halfExtents);
        btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
        int enterAxis = -1;
        btScalar enterSign = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            // A ray parallel to these faces can't be divided by; it misses when it runs outside
            // them, and otherwise the axis sets no limit.
            if (btFabs(local[axis]) < btScalar(1e-12))
            {
                if (btFabs(origin[axis]) > half[axis])
                    return false;
                continue;
            }
            btScalar near = (-half[axis] - origin[axis]) / local[axis];
            btScalar far = (half[axis] - origin[axis]) / local[axis];
            // Moving in the positive direction the ray enters by the negative face, hence -1. A
            // negative direction yields the two values in reverse, and the swap turns the sign
            // with them.
            btScalar sign = -1;
            if (near > far)
            {
                std::swap(near, far);
                sign = 1;
            }
            if (near > enter)
            {
                enter = near;
                enterAxis = axis;
                enterSign = sign;
            }
            leave = std::min(leave, far);
            if (enter > leave || leave < 0)
                return false;
        }
        if (enter > length)
            return false;
        if (enter > 0 && enterAxis >= 0)
        {
            distance = float(enter);
            btVector3 localNormal(0, 0, 0);
            localNormal[enterAxis] = enterSign;
            normal = world.getBasis() * localNormal;
        }
        else
        {
            distance = 0;
            normal = -direction;
        }
    }
    hit.shape = const_cast<Shape*>(&shape);
    hit.actor = shape.GetActor();
    hit.position = FromBullet(from + direction * distance);
    hit.normal = FromBullet(normal);
    hit.distance = distance;
    hit.faceIndex = 0xFFFFFFFFu;
    hit.u = hit.v = 0;
    return true;
}

// Fills hit only when it returns true. The shape may be without an actor, in which case the hit's
// actor is null, so world is taken from the caller and not from the body.
bool RaycastBulletShape(const Shape& shape, const btTransform& world, const btVector3& from, const btVector3& to,
                        float length, RaycastHit& hit, uint32_t hitFlags)
{
    if (shape.GetGeometryType() == kGeometryBox || shape.GetGeometryType() == kGeometrySphere)
        return RaycastPrimitive(shape, world, from, to, length, hit);
    NearestResult result;
    btTransform fromTransform(btQuaternion::getIdentity(), from);
    btTransform toTransform(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, shape.GetActor() != nullptr ? shape.GetActor()->GetBulletBody() : nullptr,
                                    shape.GetBulletShape(), world, result);
    if (!result.hasHit())
        return false;
    btVector3 point = from.lerp(to, result.m_closestHitFraction);
    hit.shape = const_cast<Shape*>(&shape);
    hit.actor = shape.GetActor();
    hit.position = FromBullet(point);
    btVector3 normal = result.normal;
    // A zero normal is passed on as it is, since normalizing it would divide by zero.
    if (normal.length2() > 0)
        normal.normalize();
    hit.normal = FromBullet(normal);
    hit.distance = float(result.m_closestHitFraction) * length;
    hit.u = hit.v = 0;
    hit.faceIndex = 0xFFFFFFFFu;
    if (shape.GetGeometryType() == kGeometryTriangleMesh && result.triangle >= 0)
    {
        hit.faceIndex = uint32_t(result.triangle);
        if (hitFlags & kHitUV)
            Barycentric(shape, world, point, hit.faceIndex, hit.u, hit.v);
    }
    return true;
}

// The shape must be attached: its child index selects its transform in the actor's compound.
btTransform ChildWorldTransform(const Shape& shape)
{
    const Actor* actor = shape.GetActor();
    const auto* compound = static_cast<const btCompoundShape*>(actor->GetBulletBody()->getCollisionShape());
    return actor->GetBulletBody()->getWorldTransform() * compound->getChildTransform(shape.GetChildIndex());
}

// Walks the broad phase along the ray and tests each accepted shape of each actor it meets.
struct SceneRay : public btBroadphaseRayCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (stopped)
            return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Actor* actor = static_cast<Actor*>(object->getUserPointer());
        if (actor == nullptr || !(filter->flags & (actor->IsDynamic() ? kQueryDynamic : kQueryStatic)))
            return true;
        // Shapes are fetched in pages of 16, so an actor with 20 shapes takes two rounds.
        Shape* shapes[16];
        for (uint32_t start = 0; start < actor->GetNbShapes() && !stopped; start += 16)
        {
            uint32_t n = actor->GetShapes(shapes, 16, start);
            for (uint32_t i = 0; i < n && !stopped; ++i)
                TestShape(*shapes[i]);
        }
        return true;
    }

    // The cheap checks and the prefilter run before the exact test. The postfilter needs a
    // finished hit, so it comes after, and its answer replaces the prefilter's.
    void TestShape(Shape& shape)
    {
        if (!(shape.GetFlags() & kShapeSceneQuery))
            return;
        QueryHitType type = kHitBlock;
        if ((filter->flags & kQueryPrefilter) && callback != nullptr)
            type = callback->PreFilter(filter->data, &shape, shape.GetActor());
        if (type == kHitNone)
            return;
        RaycastHit hit;
        if (!RaycastBulletShape(shape, ChildWorldTransform(shape), from, to, length, hit, hitFlags))
            return;
        if ((filter->flags & kQueryPostfilter) && callback != nullptr)
            type = callback->PostFilter(filter->data, hit);
        if (type == kHitNone)
            return;
        // From here on the hit is nearer than the known block, so a block can simply overwrite the
        // old one.
        if (hits->hasBlock && hit.distance >= hits->block.distance)
            return;
        if (type == kHitBlock)
        {
            hits->hasBlock = true;
            hits->block = hit;
            // Nothing beyond the block matters any more.
            m_lambda_max = btScalar(hit.distance / length);
            if (filter->flags & kQueryAnyHit)
            {
                stopped = true;
                m_lambda_max = 0;
            }
            return;
        }
        if (touches == nullptr || maxTouches == 0)
            return;
        // A full buffer is handed over and refilled from slot 0: with room for 4, the fifth touch
        // first sends off four. When the callback declines more, touches are dropped but the
        // search for a nearer block goes on.
        if (count == maxTouches)
        {
            if (!hits->ProcessTouches(touches, count))
            {
                touchesStopped = true;
                count = 0;
            }
            count = 0;
        }
        if (!touchesStopped)
            touches[count++] = hit;
    }

    btVector3 from, to;
    float length = 0;
    uint32_t hitFlags = 0;
    const QueryFilterData* filter = nullptr;
    QueryFilterCallback* callback = nullptr;
    RaycastCallback* hits = nullptr;
    RaycastHit* touches = nullptr;
    uint32_t maxTouches = 0;
    uint32_t count = 0;
    bool stopped = false;
    bool touchesStopped = false;
};
} // namespace

bool Scene::Raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastCallback& hits,
                    uint32_t hitFlags, const QueryFilterData& filter, QueryFilterCallback* callback) const
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    // Written this way round, the test also turns away NaN.
    if (!(distance > 0))
        return false;
    float length = std::min(distance, kLongestRay);
    SceneRay ray;
    ray.from = ToBullet(origin);
    ray.to = ray.from + ToBullet(unitDirection) * length;
    ray.length = length;
    ray.hitFlags = hitFlags;
    ray.filter = &filter;
    ray.callback = callback;
    ray.hits = &hits;
    ray.touches = hits.m_Touches;
    ray.maxTouches = hits.m_MaxTouches;
    btVector3 direction = ray.to - ray.from;
    // A large finite value stands in for the inverse of a zero component and avoids the division.
    ray.m_rayDirectionInverse.setValue(direction.x() == 0 ? BT_LARGE_FLOAT : 1 / direction.x(),
                                       direction.y() == 0 ? BT_LARGE_FLOAT : 1 / direction.y(),
                                       direction.z() == 0 ? BT_LARGE_FLOAT : 1 / direction.z());
    ray.m_signs[0] = ray.m_rayDirectionInverse.x() < 0;
    ray.m_signs[1] = ray.m_rayDirectionInverse.y() < 0;
    ray.m_signs[2] = ray.m_rayDirectionInverse.z() < 0;
    // The direction was not normalized, so the broad phase counts in fractions of the ray: 1 is
    // its end, and distance / length in TestShape has the same unit.
    ray.m_lambda_max = 1;
    m_World->getBroadphase()->rayTest(ray.from, ray.to, ray);
    // Touches beyond the closest block are dropped.
    uint32_t kept = 0;
    // Blocks can turn up after touches that lie behind them, so the buffer is compacted in place
    // once the nearest block is final.
    for (uint32_t i = 0; i < ray.count; ++i)
        if (!hits.hasBlock || ray.touches[i].distance < hits.block.distance)
            ray.touches[kept++] = ray.touches[i];
    hits.nbTouches = kept;
    hits.FinalizeQuery();
    return hits.hasBlock || kept > 0;
}

// Inflation scales the box about its centre: bounds from 0 to 2 with 1.1 become -0.1 to 2.1, and 1
// leaves them alone.
void GetWorldBounds(const Shape& shape, const Pose& pose, float inflation, Vec3& minimum, Vec3& maximum)
{
    btVector3 lo, hi;
    shape.GetBulletShape()->getAabb(ToBullet(pose), lo, hi);
    btVector3 center = (lo + hi) * 0.5f;
    btVector3 half = (hi - lo) * (0.5f * inflation);
    minimum = FromBullet(center - half);
    maximum = FromBullet(center + half);
}

// Tests one shape at a given pose, without a scene, filters or the pose of its actor.
bool RaycastShape(const Shape& shape, const Pose& pose, const Vec3& origin, const Vec3& unitDirection,
                  float maxDistance, uint32_t hitFlags, RaycastHit& hit)
{
    if (!(maxDistance > 0))
        return false;
    float length = std::min(maxDistance, kLongestRay);
    btVector3 from = ToBullet(origin);
    btVector3 to = from + ToBullet(unitDirection) * length;
    return RaycastBulletShape(shape, ToBullet(pose), from, to, length, hit, hitFlags);
}
} // namespace physkit
