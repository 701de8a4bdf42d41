#pragma once
// The records the physics queries fill: TavroEngine.RaycastHit (3-D, 48
// bytes) and TavroEngine.RaycastHit2D (2-D, 40 bytes). The physics side
// writes them in place; the members here only read. The fields no member
// reads are that side's business.
#include <cstddef>
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/physics/PhysicsComponents.h"

namespace TavroEngine
{

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    uint32_t m_FaceID; // the physics side's
    float m_Distance;
    Vector2 m_UV;         // the physics side's
    Collider* m_Collider; // written last, set only on a hit

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    Collider* get_collider() const { return m_Collider; }
};
PRAVIK_VALUE_TYPE(RaycastHit);

struct RaycastHit2D
{
    Vector2 m_Centroid; // the physics side's
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    Collider2D* m_Collider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    float get_fraction() const { return m_Fraction; }
    Collider2D* get_collider() const { return m_Collider; }
    // The collider's rigid body when the collider is set and alive, else null.
    Rigidbody2D* get_rigidbody() const;
    // The rigid body's transform when it is alive, else the live collider's, else null.
    Transform* get_transform() const;
};
PRAVIK_VALUE_TYPE(RaycastHit2D);

static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, m_Distance) == 28 &&
              offsetof(RaycastHit, m_Collider) == 40);
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, m_Point) == 8 &&
              offsetof(RaycastHit2D, m_Distance) == 24 && offsetof(RaycastHit2D, m_Collider) == 32);

} // namespace TavroEngine
