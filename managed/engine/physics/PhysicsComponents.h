#pragma once
// The managed faces of the 3-D physics components: the rigid body, the
// collider base with its one-collider ray cast, its four shapes and the
// surface material. Every member is a binding; value-type properties travel
// through the by-reference binding forms on a local copy, so a getter returns
// a copy that changes nothing until it is assigned back. The 2-D classes are
// whole beside them.
#include "managed/engine/core/Component.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/physics/Physics2DComponents.h"

namespace TavroEngine
{

class Mesh;
struct RaycastHit;

class PhysicMaterial final : public Object
{
    PRAVIK_OBJECT(PhysicMaterial, Object)
};

class Rigidbody final : public Component
{
    PRAVIK_OBJECT(Rigidbody, Component)
public:
    void set_centerOfMass(Vector3 value) { INTERNAL_set_centerOfMass(value); }
    void INTERNAL_set_centerOfMass(Vector3& value);
};

class Collider : public Component
{
    PRAVIK_OBJECT(Collider, Component)
public:
    // Null when the collider has no rigid body.
    Rigidbody* get_attachedRigidbody();
    bool get_isTrigger();
    void set_isTrigger(bool value);
    void set_sharedMaterial(PhysicMaterial* value);
    // The world-space box of the collider's shape.
    Bounds get_bounds();
    // Whether the ray meets this collider alone within the distance; the
    // nearest point is written to hitInfo.
    bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);

    void INTERNAL_get_bounds(Bounds& value);
    static bool Internal_Raycast(Collider* col, Ray ray, RaycastHit& hitInfo, float maxDistance);
    static bool INTERNAL_CALL_Internal_Raycast(Collider* self, Ray& ray, RaycastHit& hitInfo,
                                               float maxDistance);
};

class BoxCollider final : public Collider
{
    PRAVIK_OBJECT(BoxCollider, Collider)
public:
    Vector3 get_center();
    void set_center(Vector3 value) { INTERNAL_set_center(value); }
    Vector3 get_size();
    void set_size(Vector3 value) { INTERNAL_set_size(value); }

    void INTERNAL_get_center(Vector3& value);
    void INTERNAL_set_center(Vector3& value);
    void INTERNAL_get_size(Vector3& value);
    void INTERNAL_set_size(Vector3& value);
};

class CapsuleCollider final : public Collider
{
    PRAVIK_OBJECT(CapsuleCollider, Collider)
public:
    Vector3 get_center();
    void set_center(Vector3 value) { INTERNAL_set_center(value); }
    float get_radius();
    void set_radius(float value);
    float get_height();
    void set_height(float value);
    // The axis the capsule runs along: 0 x, 1 y, 2 z.
    int32_t get_direction();
    void set_direction(int32_t value);

    void INTERNAL_get_center(Vector3& value);
    void INTERNAL_set_center(Vector3& value);
};

class SphereCollider final : public Collider
{
    PRAVIK_OBJECT(SphereCollider, Collider)
public:
    Vector3 get_center();
    void set_center(Vector3 value) { INTERNAL_set_center(value); }
    float get_radius();
    void set_radius(float value);

    void INTERNAL_get_center(Vector3& value);
    void INTERNAL_set_center(Vector3& value);
};

class MeshCollider final : public Collider
{
    PRAVIK_OBJECT(MeshCollider, Collider)
public:
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
    bool get_convex();
    void set_convex(bool value);
};

class CharacterController final : public Collider
{
    PRAVIK_OBJECT(CharacterController, Collider)
};

} // namespace TavroEngine
