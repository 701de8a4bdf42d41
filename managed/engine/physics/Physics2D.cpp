/*
 * Passes the 2-D physics queries and the gravity setter to engine bindings, after making sure that
 * the class's static constructor has run. Overloads without a depth range add one from negative to
 * positive infinity before they go on. Single casts return nothing from the engine: the wide
 * overload makes a local hit record, the Internal_ method has it filled, and the record is
 * returned by value. The other queries hand back the engine's pointer or count directly. The one
 * piece of shared state is the static list that the static constructor creates.
 */
#include "managed/engine/physics/Physics2D.h"

#include <limits>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

// Null until StaticConstructor runs, which is why code that relies on the list has to come after
// EnsurePhysics2D.
System::Collections::Generic::List<Rigidbody2D*>* Physics2D::m_LastDisabledRigidbody2D;

namespace
{
// Used as the pair -kInfinity, kInfinity for the depth range, so a finite depth of -1000 or 1000
// lies inside it and nothing is cut off by depth.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Binding<void(Vector2&)> s_SetGravity("TavroEngine.Physics2D::INTERNAL_set_gravity(TavroEngine.Vector2&)");
// Returns void: the outcome travels through the last parameter. The two floats before it are
// minimum and maximum depth in that order, and since both are plain floats a swap would compile
// unnoticed.
Binding<void(Vector2&, Vector2&, float, int32_t, float, float, RaycastHit2D&)> s_Raycast(
    "TavroEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(TavroEngine.Vector2&,TavroEngine.Vector2&,"
    "System.Single,System.Int32,System.Single,System.Single,TavroEngine.RaycastHit2D&)");
// The radius sits between the two vectors, unlike in the ray cast, and the signature text follows
// the same order.
Binding<void(Vector2&, float, Vector2&, float, int32_t, float, float, RaycastHit2D&)> s_CircleCast(
    "TavroEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast(TavroEngine.Vector2&,System.Single,TavroEngine."
    "Vector2&,System.Single,System.Int32,System.Single,System.Single,TavroEngine.RaycastHit2D&)");
Binding<pravik::Array<RaycastHit2D>*(Vector2&, float, Vector2&, float, int32_t, float, float)>
    s_CircleCastAll("TavroEngine.Physics2D::INTERNAL_CALL_CircleCastAll(TavroEngine.Vector2&,System.Single,"
                    "TavroEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single)");
// The ray crosses whole, not as origin and direction, and this query has no depth parameters.
Binding<pravik::Array<RaycastHit2D>*(Ray&, float, int32_t)>
    s_GetRayIntersectionAll("TavroEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(TavroEngine.Ray&,"
                            "System.Single,System.Int32)");
Binding<Collider2D*(Vector2&, int32_t, float, float)>
    s_OverlapPoint("TavroEngine.Physics2D::INTERNAL_CALL_OverlapPoint(TavroEngine.Vector2&,System.Int32,"
                   "System.Single,System.Single)");
Binding<Collider2D*(Vector2&, float, int32_t, float, float)>
    s_OverlapCircle("TavroEngine.Physics2D::INTERNAL_CALL_OverlapCircle(TavroEngine.Vector2&,System.Single,"
                    "System.Int32,System.Single,System.Single)");
Binding<pravik::Array<Collider2D*>*(Vector2&, float, int32_t, float, float)>
    s_OverlapCircleAll("TavroEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll(TavroEngine.Vector2&,"
                       "System.Single,System.Int32,System.Single,System.Single)");
// The caller's array crosses as a pointer and the int32_t result is a count, in contrast to
// s_OverlapCircleAll, which returns the array itself.
Binding<int32_t(Vector2&, float, pravik::Array<Collider2D*>*, int32_t, float, float)>
    s_OverlapCircleNonAlloc("TavroEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc(TavroEngine.Vector2&,"
                            "System.Single,TavroEngine."
                            "Collider2D[],System.Int32,System.Single,System.Single)");
Binding<pravik::Array<Collider2D*>*(Vector2&, Vector2&, int32_t, float, float)>
    s_OverlapAreaAll("TavroEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll(TavroEngine.Vector2&,TavroEngine."
                     "Vector2&,System.Int32,System.Single,System.Single)");
Binding<int32_t(Vector2&, Vector2&, pravik::Array<Collider2D*>*, int32_t, float, float)>
    s_OverlapAreaNonAlloc(
        "TavroEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc(TavroEngine.Vector2&,"
        "TavroEngine.Vector2&,TavroEngine.Collider2D[],System.Int32,System.Single,System.Single)");

// Stands in for the runtime's rule that a class is initialised before its static members are used.
// The methods defined below call it first and without a condition, so one query may run it several
// times: the four-argument Raycast does so itself, then again in the six-argument form and in
// Internal_Raycast. A new method here should start with it too.
void EnsurePhysics2D()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<Physics2D>());
}

using RaycastSix = RaycastHit2D (*)(Vector2, Vector2, float, int32_t, float, float);
using RaycastFour = RaycastHit2D (*)(Vector2, Vector2, float, int32_t);
using CircleCastSeven = RaycastHit2D (*)(Vector2, float, Vector2, float, int32_t, float, float);
using CircleCastFive = RaycastHit2D (*)(Vector2, float, Vector2, float, int32_t);
using AreaThree = pravik::Array<Collider2D*>* (*)(Vector2, Vector2, int32_t);
using AreaTwo = pravik::Array<Collider2D*>* (*)(Vector2, Vector2);

// The field is described as private to the runtime, although the C++ class declares it public.
pravik::FieldInfo kPhysics2DFields[] = {
    PRAVIK_STATIC_FIELD(Physics2D, m_LastDisabledRigidbody2D, pravik::kFieldPrivate),
};
// Raycast, CircleCast and OverlapAreaAll have two overloads each, so their rows need a cast to
// choose one. The remaining names are unique and use the plain macro.
pravik::MethodInfo kPhysics2DMethods[] = {
    PRAVIK_METHOD(Physics2D, set_gravity, kStaticAccessor),
    PRAVIK_METHOD(Physics2D, Internal_Raycast, kPrivateStatic),
    PRAVIK_METHOD_AS("Raycast", static_cast<RaycastFour>(&Physics2D::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<RaycastSix>(&Physics2D::Raycast), kStaticMethod),
    PRAVIK_METHOD(Physics2D, Internal_CircleCast, kPrivateStatic),
    PRAVIK_METHOD_AS("CircleCast", static_cast<CircleCastFive>(&Physics2D::CircleCast), kStaticMethod),
    PRAVIK_METHOD_AS("CircleCast", static_cast<CircleCastSeven>(&Physics2D::CircleCast), kStaticMethod),
    PRAVIK_METHOD(Physics2D, CircleCastAll, kStaticMethod),
    PRAVIK_METHOD(Physics2D, GetRayIntersectionAll, kStaticMethod),
    PRAVIK_METHOD(Physics2D, OverlapPoint, kStaticMethod),
    PRAVIK_METHOD(Physics2D, OverlapCircle, kStaticMethod),
    PRAVIK_METHOD(Physics2D, OverlapCircleAll, kStaticMethod),
    PRAVIK_METHOD(Physics2D, OverlapCircleNonAlloc, kStaticMethod),
    PRAVIK_METHOD_AS("OverlapAreaAll", static_cast<AreaThree>(&Physics2D::OverlapAreaAll), kStaticMethod),
    PRAVIK_METHOD_AS("OverlapAreaAll", static_cast<AreaTwo>(&Physics2D::OverlapAreaAll), kStaticMethod),
    PRAVIK_METHOD(Physics2D, OverlapAreaNonAlloc, kStaticMethod),
};
} // namespace

// The staticConstructor entry ties StaticConstructor to the class; without it the construction
// step in EnsurePhysics2D would have no way to reach the code that creates the list.
PRAVIK_DEFINE_CLASS(Physics2D, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Physics2D",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .fields = kPhysics2DFields,
                                .methods = kPhysics2DMethods,
                                .staticConstructor = &Physics2D::StaticConstructor});

// Must not be called as an ordinary method: a second run would replace the list and drop whatever
// the first one held.
void Physics2D::StaticConstructor()
{
    m_LastDisabledRigidbody2D = pravik::New<System::Collections::Generic::List<Rigidbody2D*>>();
}

// The by-value parameter is a named copy, so it can bind to the non-const Vector2& and the
// caller's vector stays as it was.
void Physics2D::set_gravity(Vector2 value)
{
    EnsurePhysics2D();
    s_SetGravity(value);
}

// raycastHit is a reference to the record of the calling overload; by value, the result would be
// lost.
void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D& raycastHit)
{
    EnsurePhysics2D();
    s_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, raycastHit);
}

// Six arguments select the overload with depths, so this forwards and does not recurse.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    EnsurePhysics2D();
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

// The record is value-initialised before the call because the binding reports nothing through a
// return value. It is returned as the engine left it, so a caller has to learn from the record
// itself whether something was hit.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    EnsurePhysics2D();
    RaycastHit2D hit{};
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}

// The same arrangement as Internal_Raycast, with the radius added.
void Physics2D::Internal_CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                    int32_t layerMask, float minDepth, float maxDepth,
                                    RaycastHit2D& raycastHit)
{
    EnsurePhysics2D();
    s_CircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, raycastHit);
}

// Widens the depth range and leaves the rest to the seven-argument form.
RaycastHit2D Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int32_t layerMask)
{
    EnsurePhysics2D();
    return CircleCast(origin, radius, direction, distance, layerMask, -kInfinity, kInfinity);
}

// Each call has its own local record, so two casts in a row cannot overwrite one another's result.
RaycastHit2D Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int32_t layerMask, float minDepth, float maxDepth)
{
    EnsurePhysics2D();
    RaycastHit2D hit{};
    Internal_CircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}

// Goes to the binding directly and offers no choice of depth range, so a caller that needs one has
// to filter the hits.
pravik::Array<RaycastHit2D>* Physics2D::CircleCastAll(Vector2 origin, float radius, Vector2 direction,
                                                      float distance, int32_t layerMask)
{
    EnsurePhysics2D();
    return s_CircleCastAll(origin, radius, direction, distance, layerMask, -kInfinity, kInfinity);
}

// Takes a 3-D ray into the 2-D world. The ray parameter is a local copy that the binding refers
// to.
pravik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    EnsurePhysics2D();
    return s_GetRayIntersectionAll(ray, distance, layerMask);
}

// The mask comes before the depths here, as there is no distance or radius to pass.
Collider2D* Physics2D::OverlapPoint(Vector2 point, int32_t layerMask)
{
    EnsurePhysics2D();
    return s_OverlapPoint(point, layerMask, -kInfinity, kInfinity);
}

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, int32_t layerMask)
{
    EnsurePhysics2D();
    return s_OverlapCircle(point, radius, layerMask, -kInfinity, kInfinity);
}

// The counterpart of OverlapCircle that returns an array, with the same centre, radius, mask and
// open depth range.
pravik::Array<Collider2D*>* Physics2D::OverlapCircleAll(Vector2 point, float radius, int32_t layerMask)
{
    EnsurePhysics2D();
    return s_OverlapCircleAll(point, radius, layerMask, -kInfinity, kInfinity);
}

// With 6 colliders found and an array of 4, the return is 4. Callers must loop to the returned
// count and not to the array's length, since later elements may be left from an earlier query. A
// count equal to the length can mean that some colliders did not fit.
int32_t Physics2D::OverlapCircleNonAlloc(Vector2 point, float radius, pravik::Array<Collider2D*>* results,
                                         int32_t layerMask)
{
    EnsurePhysics2D();
    return s_OverlapCircleNonAlloc(point, radius, results, layerMask, -kInfinity, kInfinity);
}

// The two points are passed on in the order given; nothing here sorts them into a lower and an
// upper corner. The two-argument overload also ends here, and so gets its class construction from
// this method.
pravik::Array<Collider2D*>* Physics2D::OverlapAreaAll(Vector2 pointA, Vector2 pointB, int32_t layerMask)
{
    EnsurePhysics2D();
    return s_OverlapAreaAll(pointA, pointB, layerMask, -kInfinity, kInfinity);
}

// The count follows the same rule as for OverlapCircleNonAlloc: elements from that index on are
// not part of this answer.
int32_t Physics2D::OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, pravik::Array<Collider2D*>* results,
                                       int32_t layerMask)
{
    EnsurePhysics2D();
    return s_OverlapAreaNonAlloc(pointA, pointB, results, layerMask, -kInfinity, kInfinity);
}

} // namespace TavroEngine
