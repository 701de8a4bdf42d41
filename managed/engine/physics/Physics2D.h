#pragma once
// TavroEngine.Physics2D: the queries of the 2-D physics world. The overloads
// that take no depth range ask over the whole of it (negative to positive
// infinity); vectors and rays cross by reference on local copies, and the
// results are the engine's, never changed here.
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/RaycastHit.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

class Physics2D final : public pravik::Object
{
    PRAVIK_OBJECT(Physics2D, pravik::Object)
public:
    // Every layer but the built-in "Ignore Raycast" one (bit 2).
    static constexpr int32_t kDefaultRaycastLayers = -5;

    static void StaticConstructor();

    static void set_gravity(Vector2 value);

    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D& raycastHit);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    static void Internal_CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                    int32_t layerMask, float minDepth, float maxDepth,
                                    RaycastHit2D& raycastHit);
    static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int32_t layerMask);
    static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int32_t layerMask, float minDepth, float maxDepth);
    static pravik::Array<RaycastHit2D>* CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                      float distance, int32_t layerMask);
    static pravik::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask);
    static Collider2D* OverlapPoint(Vector2 point, int32_t layerMask);
    static Collider2D* OverlapCircle(Vector2 point, float radius, int32_t layerMask);
    static pravik::Array<Collider2D*>* OverlapCircleAll(Vector2 point, float radius, int32_t layerMask);
    // The number written into results: the smaller of the colliders found and
    // the array's length; the elements past it stay as they were.
    static int32_t OverlapCircleNonAlloc(Vector2 point, float radius, pravik::Array<Collider2D*>* results,
                                         int32_t layerMask);
    static pravik::Array<Collider2D*>* OverlapAreaAll(Vector2 pointA, Vector2 pointB, int32_t layerMask);
    static pravik::Array<Collider2D*>* OverlapAreaAll(Vector2 pointA, Vector2 pointB)
    {
        return OverlapAreaAll(pointA, pointB, kDefaultRaycastLayers);
    }
    // The area query into results, as OverlapCircleNonAlloc: a caller that
    // asks every frame keeps one array and allocates nothing.
    static int32_t OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, pravik::Array<Collider2D*>* results,
                                       int32_t layerMask);

    // Made by the static initialisation; nothing here reads it.
    static System::Collections::Generic::List<Rigidbody2D*>* m_LastDisabledRigidbody2D;
};

} // namespace TavroEngine
