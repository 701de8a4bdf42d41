/*
 * Finds where a ray meets a plane, and describes Plane's fields and methods to the runtime through
 * static tables. The constructor prepares the normal and distance term that Raycast reads.
 */
#include "managed/engine/math/Plane.h"

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/math/Mathf.h"

namespace TavroEngine
{

namespace
{
pravik::FieldInfo kPlaneFields[] = {
    PRAVIK_FIELD(Plane, m_Normal, pravik::kFieldPrivate),
    PRAVIK_FIELD(Plane, m_Distance, pravik::kFieldPrivate),
};
pravik::MethodInfo kPlaneMethods[] = {
    PRAVIK_METHOD(Plane, get_normal, kAccessorMethod),
    PRAVIK_METHOD(Plane, get_distance, kAccessorMethod),
    PRAVIK_METHOD(Plane, Raycast, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(Plane, {.image = kEngineImage,
                                 .nameSpace = "TavroEngine",
                                 .name = "Plane",
                                 .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                 .fields = kPlaneFields,
                                 .methods = kPlaneMethods});

Plane::Plane(Vector3 inNormal, Vector3 inPoint)
    : m_Normal(Vector3::Normalize(inNormal)), m_Distance(-Vector3::Dot(inNormal, inPoint))
{
}

bool Plane::Raycast(Ray ray, float& enter) const
{
    float a = Vector3::Dot(ray.get_direction(), m_Normal);
    // Putting origin + t * direction into Dot(normal, p) + distance = 0 gives t = num / a. From
    // (0, 5, 0) along (0, -1, 0) to a plane with normal (0, 1, 0) and distance 0, a is -1, num is
    // -5 and enter is 5.
    float num = -Vector3::Dot(ray.get_origin(), m_Normal) - m_Distance;
    // Must come before the division, which a nearly zero a would turn into a huge, infinite or NaN
    // distance.
    if (Mathf::NearlyEqual(a, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = num / a;
    // Strictly positive, so a ray that starts on the plane stores 0 and reports no hit.
    return enter > 0.0f;
}

} // namespace TavroEngine
