#pragma once
// The physics components as far as the hit and contact records reach them:
// a collider's attached rigid body, and the 3-D shape members the 2-D
// toolkit's sprites drive (box centres and sizes, a mesh collider's mesh).
// The rest of these classes belongs with the physics bindings; the 2-D ones
// are whole beside them. Value getters return copies.
#include "managed/engine/animation-audio-physics/Physics2DComponents.h"
#include "managed/engine/core/Component.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

class Mesh;
struct RaycastHit;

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
    // The world-space box of the collider's shape.
    Bounds get_bounds();
    // Whether the ray meets this collider alone within the distance; the
    // nearest point is written to hitInfo.
    bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);

    void INTERNAL_get_bounds(Bounds& value);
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
