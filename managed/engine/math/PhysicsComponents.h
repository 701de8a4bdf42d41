#pragma once
// The physics components: a collider's attached rigid body, and the shape
// members the 2-D toolkit's sprites drive (box centres and sizes, outline
// points, a mesh collider's mesh). Value getters return copies.
#include "managed/engine/core/Component.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

class Mesh;

class Rigidbody final : public Component
{
    PRAVIK_OBJECT(Rigidbody, Component)
public:
    void set_centerOfMass(Vector3 value) { INTERNAL_set_centerOfMass(value); }
    void INTERNAL_set_centerOfMass(Vector3& value);
};

class Rigidbody2D final : public Component
{
    PRAVIK_OBJECT(Rigidbody2D, Component)
};

class Collider : public Component
{
    PRAVIK_OBJECT(Collider, Component)
public:
    // Null when the collider has no rigid body.
    Rigidbody* get_attachedRigidbody();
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

class Collider2D : public Behaviour
{
    PRAVIK_OBJECT(Collider2D, Behaviour)
public:
    Rigidbody2D* get_attachedRigidbody();
    void set_offset(Vector2 value) { INTERNAL_set_offset(value); }
    void INTERNAL_set_offset(Vector2& value);
};

class BoxCollider2D final : public Collider2D
{
    PRAVIK_OBJECT(BoxCollider2D, Collider2D)
public:
    void set_size(Vector2 value) { INTERNAL_set_size(value); }
    void INTERNAL_set_size(Vector2& value);
};

class PolygonCollider2D final : public Collider2D
{
    PRAVIK_OBJECT(PolygonCollider2D, Collider2D)
public:
    // The points are copied; the outline is closed.
    void set_points(pravik::Array<Vector2>* value);
};

class EdgeCollider2D final : public Collider2D
{
    PRAVIK_OBJECT(EdgeCollider2D, Collider2D)
public:
    // Fewer than two points are refused with a logged error.
    void set_points(pravik::Array<Vector2>* value);
};

class CharacterController final : public Collider
{
    PRAVIK_OBJECT(CharacterController, Collider)
};

} // namespace TavroEngine
