/*
 * Answers ray queries by handing them to the engine through two bindings, one that fills a hit
 * record and one that only tells whether something was hit. The public overloads supply the
 * missing mask and trigger setting, then pass through a private forwarder to the binding. No
 * result is altered on the way back.
 */
#include "managed/engine/animation-audio-physics/Physics.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// The string spells out the engine function with its parameter types, and the template arguments
// must list the same types in the same order. The compiler cannot compare the two, so change them
// together.
Binding<bool(Vector3&, Vector3&, RaycastHit&, float, int32_t, QueryTriggerInteraction)> s_PhysicsRaycast(
    "TavroEngine.Physics::INTERNAL_CALL_Internal_Raycast(TavroEngine.Vector3&,TavroEngine.Vector3&,"
    "TavroEngine.RaycastHit&,System.Single,System.Int32,TavroEngine.QueryTriggerInteraction)");
Binding<bool(Vector3&, Vector3&, float, int32_t, QueryTriggerInteraction)> s_PhysicsRaycastTest(
    "TavroEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(TavroEngine.Vector3&,TavroEngine.Vector3&,"
    "System.Single,System.Int32,TavroEngine.QueryTriggerInteraction)");

using RayTwo = bool (*)(Ray, float);
using RayFour = bool (*)(Ray, RaycastHit&, float, int32_t);
using RaySix = bool (*)(Vector3, Vector3, RaycastHit&, float, int32_t, QueryTriggerInteraction);

// The three overloads share one registered name, so each cast is needed to pick the function
// meant.
pravik::MethodInfo kPhysicsMethods[] = {
    PRAVIK_METHOD_AS("Raycast", static_cast<RayTwo>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<RayFour>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD_AS("Raycast", static_cast<RaySix>(&Physics::Raycast), kStaticMethod),
    PRAVIK_METHOD(Physics, Internal_Raycast, kPrivateStatic),
    PRAVIK_METHOD(Physics, Internal_RaycastTest, kPrivateStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Physics, {.image = kEngineImage,
                              .nameSpace = "TavroEngine",
                              .name = "Physics",
                              .flags = pravik::kTypePublic | pravik::kTypeSealed,
                              .methods = kPhysicsMethods});

// Uses the test binding because the caller wants no hit record. The default mask -5 equals ~4:
// every bit set except bit 2.
bool Physics::Raycast(Ray ray, float maxDistance)
{
    return Internal_RaycastTest(ray.m_Origin, ray.m_Direction, maxDistance, kDefaultRaycastLayers,
                                QueryTriggerInteraction::UseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(ray.m_Origin, ray.m_Direction, hitInfo, maxDistance, layerMask,
                   QueryTriggerInteraction::UseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

// The binding takes Vector3&, which the by-value parameters satisfy as modifiable locals; const
// references would not bind. hitInfo is the caller's own record, passed straight through.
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
