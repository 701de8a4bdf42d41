/*
 * Registers the contact and collision types that scripts receive and defines the accessors that
 * lead from a collision to the object involved. Collision and Collision2D route these through
 * Reporter, which prefers the rigidbody and falls back to the collider. ControllerColliderHit has
 * no such choice and goes through its collider. Contacts of a Collision can also be walked with an
 * enumerator, built on a coroutine that boxes one contact per step.
 */
#include "managed/engine/physics/Collision.h"

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{

namespace
{
// The fields are registered with assembly visibility, so scripts read a contact through the two
// public accessors in the next table.
pravik::FieldInfo kContactFields[] = {
    PRAVIK_FIELD(ContactPoint, m_Point, pravik::kFieldAssembly),
    PRAVIK_FIELD(ContactPoint, m_Normal, pravik::kFieldAssembly),
    PRAVIK_FIELD(ContactPoint, m_ThisColliderInstanceID, pravik::kFieldAssembly),
    PRAVIK_FIELD(ContactPoint, m_OtherColliderInstanceID, pravik::kFieldAssembly),
};
pravik::MethodInfo kContactMethods[] = {
    PRAVIK_METHOD(ContactPoint, get_point, kAccessorMethod),
    PRAVIK_METHOD(ContactPoint, get_normal, kAccessorMethod),
};
pravik::FieldInfo kContact2DFields[] = {
    PRAVIK_FIELD(ContactPoint2D, m_Point, pravik::kFieldAssembly),
    PRAVIK_FIELD(ContactPoint2D, m_Normal, pravik::kFieldAssembly),
    PRAVIK_FIELD(ContactPoint2D, m_Collider, pravik::kFieldAssembly),
    PRAVIK_FIELD(ContactPoint2D, m_OtherCollider, pravik::kFieldAssembly),
};
pravik::FieldInfo kCollisionFields[] = {
    PRAVIK_FIELD(Collision, m_PairVector, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision, m_RelativeVelocity, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision, m_Rigidbody, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision, m_Collider, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision, m_Contacts, pravik::kFieldAssembly),
};
// GetEnumerator is the one row flagged virtual. The rows from get_rigidbody to get_gameObject and
// get_otherComponent all concern the same party of the collision, but the first two return the
// stored references while the others apply Reporter's choice.
pravik::MethodInfo kCollisionMethods[] = {
    PRAVIK_CTOR(Collision, kPublicMethod),
    PRAVIK_METHOD(Collision, get_relativeVelocity, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_rigidbody, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_collider, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_transform, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_gameObject, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_contacts, kAccessorMethod),
    PRAVIK_METHOD(Collision, GetEnumerator, kVirtualMethod),
    PRAVIK_METHOD(Collision, get_pairVector, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_legacyRelativeVelocity, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_legacyZeroVector, kAccessorMethod),
    PRAVIK_METHOD(Collision, get_otherComponent, kAccessorMethod),
};
pravik::FieldInfo kCollision2DFields[] = {
    PRAVIK_FIELD(Collision2D, m_Rigidbody, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision2D, m_Collider, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision2D, m_Contacts, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision2D, m_RelativeVelocity, pravik::kFieldAssembly),
    PRAVIK_FIELD(Collision2D, m_Enabled, pravik::kFieldAssembly),
};
pravik::MethodInfo kCollision2DMethods[] = {
    PRAVIK_CTOR(Collision2D, kPublicMethod),
    PRAVIK_METHOD(Collision2D, get_enabled, kAccessorMethod),
    PRAVIK_METHOD(Collision2D, get_rigidbody, kAccessorMethod),
    PRAVIK_METHOD(Collision2D, get_collider, kAccessorMethod),
    PRAVIK_METHOD(Collision2D, get_transform, kAccessorMethod),
    PRAVIK_METHOD(Collision2D, get_gameObject, kAccessorMethod),
    PRAVIK_METHOD(Collision2D, get_contacts, kAccessorMethod),
    PRAVIK_METHOD(Collision2D, get_relativeVelocity, kAccessorMethod),
};
pravik::FieldInfo kControllerHitFields[] = {
    PRAVIK_FIELD(ControllerColliderHit, m_Controller, pravik::kFieldAssembly),
    PRAVIK_FIELD(ControllerColliderHit, m_Collider, pravik::kFieldAssembly),
    PRAVIK_FIELD(ControllerColliderHit, m_Point, pravik::kFieldAssembly),
    PRAVIK_FIELD(ControllerColliderHit, m_Normal, pravik::kFieldAssembly),
    PRAVIK_FIELD(ControllerColliderHit, m_MoveDirection, pravik::kFieldAssembly),
    PRAVIK_FIELD(ControllerColliderHit, m_MoveLength, pravik::kFieldAssembly),
    PRAVIK_FIELD(ControllerColliderHit, m_Push, pravik::kFieldAssembly),
};
// Shared by the five registrations below. Sequential layout keeps fields in declared order, so
// moving a field changes the layout of its type.
constexpr uint32_t kCollisionSequential = pravik::kTypePublic | pravik::kTypeSequentialLayout;

// Yields the contacts in array order, boxed because an IEnumerator hands out objects. The length
// is read again on each pass and an empty array yields nothing. The coroutine holds the array
// pointer itself, not a copy of the elements, so a contact replaced before its turn shows up with
// its new value.
pravik::Routine EnumerateContacts(pravik::Array<ContactPoint>* contacts)
{
    for (uint32_t i = 0; i < contacts->Length(); ++i)
        co_yield pravik::Box(contacts->Data()[i]);
}
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(ContactPoint, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "ContactPoint",
                                        .flags = kCollisionSequential,
                                        .fields = kContactFields,
                                        .methods = kContactMethods});
PRAVIK_DEFINE_VALUE_TYPE(ContactPoint2D, {.image = kEngineImage,
                                          .nameSpace = "TavroEngine",
                                          .name = "ContactPoint2D",
                                          .flags = kCollisionSequential,
                                          .fields = kContact2DFields});
PRAVIK_DEFINE_CLASS(Collision, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Collision",
                                .flags = kCollisionSequential,
                                .fields = kCollisionFields,
                                .methods = kCollisionMethods});
PRAVIK_DEFINE_CLASS(Collision2D, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "Collision2D",
                                  .flags = kCollisionSequential,
                                  .fields = kCollision2DFields,
                                  .methods = kCollision2DMethods});
PRAVIK_DEFINE_CLASS(ControllerColliderHit, {.image = kEngineImage,
                                            .nameSpace = "TavroEngine",
                                            .name = "ControllerColliderHit",
                                            .flags = kCollisionSequential,
                                            .fields = kControllerHitFields});

// Picks the component that stands for the other party. With a rigidbody set, the answer is the
// body even when the collider sits on a different object, such as a child; for a collider without
// a body, say a wall, it is the collider. The collider is returned unchecked, so the result can be
// null and callers have to allow for that.
Component* Collision::Reporter()
{
    // Asks the engine's own inequality operator instead of comparing raw pointers, so its rule for
    // what counts as null decides whether the body is used.
    if (TavroEngine::Object::op_Inequality(m_Rigidbody, nullptr))
        return m_Rigidbody;
    return m_Collider;
}

Transform* Collision::get_transform()
{
    // Reporter may return null, so its result passes through NotNull before the call. With a body
    // present this is the body's transform, which can differ from that of get_collider.
    return pravik::NotNull(Reporter())->get_transform();
}

GameObject* Collision::get_gameObject()
{
    return pravik::NotNull(Reporter())->get_gameObject();
}

Component* Collision::get_otherComponent()
{
    // Hands Reporter's result on as it is, without the NotNull check of get_transform and
    // get_gameObject, so a caller may receive null here.
    return Reporter();
}

System::Collections::IEnumerator* Collision::GetEnumerator()
{
    // NotNull is evaluated before the coroutine is created, so a missing contact array is dealt
    // with at this call and not in the middle of a caller's loop.
    return EnumerateContacts(pravik::NotNull(m_Contacts));
}

// Same rule as Collision::Reporter: body first, then the unchecked collider. The two classes keep
// separate copies, so a change to the rule has to be made in both.
Component* Collision2D::Reporter()
{
    if (TavroEngine::Object::op_Inequality(m_Rigidbody, nullptr))
        return m_Rigidbody;
    return m_Collider;
}

Transform* Collision2D::get_transform()
{
    // Needs the check because both references may be null, in which case Reporter has nothing to
    // offer.
    return pravik::NotNull(Reporter())->get_transform();
}

GameObject* Collision2D::get_gameObject()
{
    return pravik::NotNull(Reporter())->get_gameObject();
}

Rigidbody* ControllerColliderHit::get_rigidbody()
{
    // The hit stores no rigidbody of its own, so it is looked up through the collider at the time
    // of the call. The check covers the collider only; the body is returned as the collider
    // reports it.
    return pravik::NotNull(m_Collider)->get_attachedRigidbody();
}

GameObject* ControllerColliderHit::get_gameObject()
{
    // Gives the collider's own object even when a rigidbody is attached higher up, unlike
    // Collision::get_gameObject, which would answer with the body's object.
    return pravik::NotNull(m_Collider)->get_gameObject();
}

Transform* ControllerColliderHit::get_transform()
{
    // Follows the collider as well, so it stays consistent with get_gameObject.
    return pravik::NotNull(m_Collider)->get_transform();
}

} // namespace TavroEngine
