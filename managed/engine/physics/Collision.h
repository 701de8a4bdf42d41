#pragma once
// The contact records the engine hands to the collision messages of scripts
// (TavroEngine.Collision, TavroEngine.Collision2D) and their contact points.
// The physics side creates them, finds the classes by name and fills the
// fields in declaration order; the members only read.
#include <cstddef>
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "platform/pravik/Interfaces.h"

namespace TavroEngine
{

// The same 32 bytes natively: four fields of 12, 12, 4 and 4 bytes.
struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
};
PRAVIK_VALUE_TYPE(ContactPoint);

// No native form (the collider reference).
struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Collider2D* m_Collider;
    Collider2D* m_OtherCollider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    Collider2D* get_collider() const { return m_Collider; }
    Collider2D* get_otherCollider() const { return m_OtherCollider; }
};
PRAVIK_VALUE_TYPE(ContactPoint2D);

class Collision final : public pravik::Object
{
    PRAVIK_OBJECT(Collision, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    Vector3 get_relativeVelocity() { return m_RelativeVelocity; }
    Rigidbody* get_rigidbody() { return m_Rigidbody; }
    Collider* get_collider() { return m_Collider; }
    // The rigid body's when it is != null (engine-object rule), else the
    // collider's; a null collider then raises NullReferenceException.
    Transform* get_transform();
    GameObject* get_gameObject();
    pravik::Array<ContactPoint>* get_contacts() { return m_Contacts; }
    System::Collections::IEnumerator* GetEnumerator();
    Vector3 get_pairVector() { return m_PairVector; }
    Vector3 get_legacyRelativeVelocity() { return m_RelativeVelocity; }  // obsolete: the relative velocity
    Vector3 get_legacyZeroVector() { return Vector3(0.0f, 0.0f, 0.0f); } // obsolete: always zero
    Component* get_otherComponent();                                     // obsolete

    Vector3 m_PairVector; // the same for both bodies of a pair
    Vector3 m_RelativeVelocity;
    Rigidbody* m_Rigidbody; // may be null
    Collider* m_Collider;
    pravik::Array<ContactPoint>* m_Contacts; // shared with whoever reads it

private:
    Component* Reporter();
};

class Collision2D final : public pravik::Object
{
    PRAVIK_OBJECT(Collision2D, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    bool get_enabled() { return m_Enabled != 0; }
    Rigidbody2D* get_rigidbody() { return m_Rigidbody; }
    Collider2D* get_collider() { return m_Collider; }
    Transform* get_transform();
    GameObject* get_gameObject();
    pravik::Array<ContactPoint2D>* get_contacts() { return m_Contacts; }
    Vector2 get_relativeVelocity() { return m_RelativeVelocity; }

    Rigidbody2D* m_Rigidbody; // may be null
    Collider2D* m_Collider;
    pravik::Array<ContactPoint2D>* m_Contacts;
    Vector2 m_RelativeVelocity;
    uint8_t m_Enabled;

private:
    Component* Reporter();
};

// No native form (the controller reference).
class ControllerColliderHit final : public pravik::Object
{
    PRAVIK_OBJECT(ControllerColliderHit, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }

    CharacterController* get_controller() { return m_Controller; }
    Collider* get_collider() { return m_Collider; }
    // Through the collider; a null collider raises NullReferenceException.
    Rigidbody* get_rigidbody();
    GameObject* get_gameObject();
    Transform* get_transform();
    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    Vector3 get_moveDirection() { return m_MoveDirection; }
    float get_moveLength() { return m_MoveLength; }
    bool get_push() { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }

    CharacterController* m_Controller;
    Collider* m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;
};

static_assert(sizeof(ContactPoint) == 32);

} // namespace TavroEngine
