/*
 * Routes the 3-D ray queries to three engine bindings: one fills a hit record, one answers yes or
 * no, one returns an array of hits. The overloads that take a Ray split it into origin and
 * direction, and put in the default layers or trigger rule where their own parameters have none.
 * Single-hit and yes/no queries then pass through an Internal_ method, while the array query calls
 * its binding from the widest RaycastAll. The method table describes the same functions to the
 * runtime. No state is kept between calls.
 */
#include "managed/engine/physics/Physics.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// The template types and the signature text list the same parameters in the same order, so a
// change to one needs the same change in the other. The vectors and the hit record are references
// in both; the distance, mask and trigger rule go by value.
Binding<bool(Vector3&, Vector3&, RaycastHit&, float, int32_t, QueryTriggerInteraction)> s_PhysicsRaycast(
    "TavroEngine.Physics::INTERNAL_CALL_Internal_Raycast(TavroEngine.Vector3&,TavroEngine.Vector3&,"
    "TavroEngine.RaycastHit&,System.Single,System.Int32,TavroEngine.QueryTriggerInteraction)");
// The same parameters without the hit record, for callers that need just the bool and have no
// record to supply.
Binding<bool(Vector3&, Vector3&, float, int32_t, QueryTriggerInteraction)> s_PhysicsRaycastTest(
    "TavroEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(TavroEngine.Vector3&,TavroEngine.Vector3&,"
    "System.Single,System.Int32,TavroEngine.QueryTriggerInteraction)");
// The hits come back as the return value, so the caller supplies no buffer.
Binding<pravik::Array<RaycastHit>*(Vector3&, Vector3&, float, int32_t, QueryTriggerInteraction)>
    s_PhysicsRaycastAll("TavroEngine.Physics::INTERNAL_CALL_RaycastAll(TavroEngine.Vector3&,TavroEngine."
                        "Vector3&,System.Single,"
                        "System.Int32,TavroEngine.QueryTriggerInteraction)");

using RayTwo = bool (*)(Ray, float);
using RayThree = bool (*)(Ray, float, int32_t);
using RayFour = bool (*)(Ray, float, int32_t, QueryTriggerInteraction);
using PointFive = bool (*)(Vector3, Vector3, float, int32_t, QueryTriggerInteraction);
using HitFour = bool (*)(Ray, RaycastHit&, float, int32_t);
using HitFive = bool (*)(Ray, RaycastHit&, float, int32_t, QueryTriggerInteraction);
using HitSix = bool (*)(Vector3, Vector3, RaycastHit&, float, int32_t, QueryTriggerInteraction);
using AllThree = pravik::Array<RaycastHit>* (*)(Ray, float, int32_t);
using AllFour = pravik::Array<RaycastHit>* (*)(Ray, float, int32_t, QueryTriggerInteraction);
using AllFive = pravik::Array<RaycastHit>* (*)(Vector3, Vector3, float, int32_t, QueryTriggerInteraction);

// The casts are needed because the bare names Raycast and RaycastAll are ambiguous between
// overloads. Function pointer types carry no default arguments, so RayTwo has two parameters
// although C++ code may write Raycast(ray). A new overload needs its own alias and row to appear
// in the table.
pravik::MethodInfo kPhysicsMethods[] = {
    PRAVIK_METHOD_AS("Raycast", static_cast<RayTwo>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<RayThree>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<RayFour>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<PointFive>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<HitFour>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<HitFive>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<HitSix>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("RaycastAll", static_cast<AllThree>(&Physics::RaycastAll), kStaticMethod),
    PRAVIK_METHOD_AS("RaycastAll", static_cast<AllFour>(&Physics::RaycastAll), kStaticMethod),
    PRAVIK_METHOD_AS("RaycastAll", static_cast<AllFive>(&Physics::RaycastAll), kStaticMethod),
    PRAVIK_METHOD(Physics, Internal_Raycast, kPrivateStatic),
    PRAVIK_METHOD(Physics, Internal_RaycastTest, kPrivateStatic),
};
} // namespace

// No static constructor is given, unlike Physics2D, so the methods below call their bindings
// without a class-construction step.
PRAVIK_DEFINE_CLASS(Physics, {.image = kEngineImage,
                              .nameSpace = "TavroEngine",
                              .name = "Physics",
                              .flags = pravik::kTypePublic | pravik::kTypeSealed,
                              .methods = kPhysicsMethods});

// The default mask -5 equals ~(1 << 2). An object on layer 2 gives -5 & 4 == 0 and is left out,
// while one on layer 3 gives -5 & 8 == 8 and can be hit.
bool Physics::Raycast(Ray ray, float maxDistance)
{
    return Internal_RaycastTest(ray.get_origin(), ray.get_direction(), maxDistance, kDefaultRaycastLayers,
                                QueryTriggerInteraction::UseGlobal);
}

// The mask replaces the default one and is not combined with it, so a mask of 0 stays 0 and
// selects no layer.
bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask)
{
    return Internal_RaycastTest(ray.get_origin(), ray.get_direction(), maxDistance, layerMask,
                                QueryTriggerInteraction::UseGlobal);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_RaycastTest(ray.get_origin(), ray.get_direction(), maxDistance, layerMask,
                                queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_RaycastTest(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

// hitInfo stays a reference all the way down to the binding, so the engine writes into the
// caller's own variable. The returned bool tells whether there was a hit.
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask,
                            QueryTriggerInteraction::UseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask,
                            queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

// Resolves to the five-argument overload. The two Ray forms take at most four arguments, so this
// call cannot come back to itself.
pravik::Array<RaycastHit>* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask,
                      QueryTriggerInteraction::UseGlobal);
}

pravik::Array<RaycastHit>* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

// Both Ray forms end here. No Internal_ method stands in between, because the by-value vectors
// already are the local copies the binding refers to.
pravik::Array<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                               int32_t layerMask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    return s_PhysicsRaycastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

// Taking the vectors by value gives them names, which the binding's non-const Vector3& needs; a
// temporary would not bind to it. hitInfo must remain a reference, or the engine would fill a copy
// that is lost on return.
bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                               int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return s_PhysicsRaycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Internal_RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction)
{
    return s_PhysicsRaycastTest(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

} // namespace TavroEngine
