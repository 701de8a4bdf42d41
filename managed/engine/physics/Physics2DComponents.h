#pragma once
// The managed faces of the 2-D physics components: the rigid body, the
// collider base and its four shapes, and the surface material. Every member
// but the force-mode overload is a binding; value-type properties travel
// through the by-reference binding forms on a local copy.
#include "managed/engine/core/Component.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Registration.h"

namespace TavroEngine
{

// TavroEngine.ForceMode2D: 0 pushes with a force over the step; any other
// value is the engine's (an impulse). The numbers cross unchanged.
enum class ForceMode2D : int32_t
{
    Force = 0,
    Impulse = 1,
};
PRAVIK_ENUM(ForceMode2D);

class PhysicsMaterial2D final : public Object
{
    PRAVIK_OBJECT(PhysicsMaterial2D, Object)
};

class Rigidbody2D final : public Component
{
    PRAVIK_OBJECT(Rigidbody2D, Component)
public:
    Vector2 get_position();
    Vector2 get_velocity();
    void set_velocity(Vector2 value);
    float get_mass();
    void set_mass(float value);
    void Sleep();
    void AddForce(Vector2 force, ForceMode2D mode);
    void AddForce(Vector2 force) { AddForce(force, ForceMode2D::Force); }
    void AddTorque(float torque, ForceMode2D mode);
};

class Collider2D : public Behaviour
{
    PRAVIK_OBJECT(Collider2D, Behaviour)
public:
    bool get_usedByEffector();
    void set_usedByEffector(bool value);
    void set_offset(Vector2 value);
    // Null when neither the collider's game object nor an ancestor has one.
    Rigidbody2D* get_attachedRigidbody();
    void set_sharedMaterial(PhysicsMaterial2D* value);
};

class BoxCollider2D final : public Collider2D
{
    PRAVIK_OBJECT(BoxCollider2D, Collider2D)
public:
    void set_size(Vector2 value);
};

class CircleCollider2D final : public Collider2D
{
    PRAVIK_OBJECT(CircleCollider2D, Collider2D)
public:
    float get_radius();
};

class EdgeCollider2D final : public Collider2D
{
    PRAVIK_OBJECT(EdgeCollider2D, Collider2D)
public:
    // Fewer than two points are refused by the engine, which logs why.
    void set_points(pravik::Array<Vector2>* value);
};

class PolygonCollider2D final : public Collider2D
{
    PRAVIK_OBJECT(PolygonCollider2D, Collider2D)
public:
    // Replaces the whole outline with one path of the points.
    void set_points(pravik::Array<Vector2>* value);
};

} // namespace TavroEngine
