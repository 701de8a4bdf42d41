/*
 * Registers the 3-D and 2-D raycast hit records with the runtime and finds the body and transform
 * behind a 2-D hit. The plain getters live in the header and read fields the physics side has
 * filled. The two lookups here build on each other: get_transform asks get_rigidbody first and
 * falls back to the collider.
 */
#include "managed/engine/physics/RaycastHit.h"

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/Transform.h"

namespace TavroEngine
{

namespace
{
// The order follows the struct, which is registered with sequential layout: two 12-byte vectors
// put m_FaceID at 24 and m_Distance at 28, then m_UV at 32 and m_Collider at 40.
pravik::FieldInfo kHitFields[] = {
    PRAVIK_FIELD(RaycastHit, m_Point, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit, m_Normal, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit, m_FaceID, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit, m_Distance, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit, m_UV, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit, m_Collider, pravik::kFieldPrivate),
};
pravik::MethodInfo kHitMethods[] = {
    PRAVIK_METHOD(RaycastHit, get_point, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit, get_normal, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit, get_distance, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit, get_collider, kAccessorMethod),
};
pravik::FieldInfo kHit2DFields[] = {
    PRAVIK_FIELD(RaycastHit2D, m_Centroid, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit2D, m_Point, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit2D, m_Normal, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit2D, m_Distance, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit2D, m_Fraction, pravik::kFieldPrivate),
    PRAVIK_FIELD(RaycastHit2D, m_Collider, pravik::kFieldPrivate),
};
pravik::MethodInfo kHit2DMethods[] = {
    PRAVIK_METHOD(RaycastHit2D, get_point, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit2D, get_normal, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit2D, get_distance, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit2D, get_fraction, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit2D, get_collider, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit2D, get_rigidbody, kAccessorMethod),
    PRAVIK_METHOD(RaycastHit2D, get_transform, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(RaycastHit, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "RaycastHit",
                                      .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                      .fields = kHitFields,
                                      .methods = kHitMethods});
PRAVIK_DEFINE_VALUE_TYPE(RaycastHit2D, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "RaycastHit2D",
                                        .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                        .fields = kHit2DFields,
                                        .methods = kHit2DMethods});

Rigidbody2D* RaycastHit2D::get_rigidbody() const
{
    // op_Implicit tests for a live object, which a plain null comparison would not do, so a
    // destroyed collider gives null instead of being asked for its body.
    return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}

Transform* RaycastHit2D::get_transform() const
{
    // The body goes first because a collider may sit on a descendant of the object that has the
    // body; the transform returned is then the body's, not the child's.
    Rigidbody2D* body = get_rigidbody();
    if (Object::op_Implicit(body))
        return body->get_transform();
    // Reached when the collider has no live body, or is itself null or destroyed; the last two
    // cases end in null.
    if (Object::op_Implicit(m_Collider))
        return m_Collider->get_transform();
    return nullptr;
}

} // namespace TavroEngine
