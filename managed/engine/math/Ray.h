#pragma once
// TavroEngine.Ray: an origin and a unit direction, the same 24 bytes natively.
#include <cstddef>

#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction; // unit length, or zero for a direction too short to have one

    Ray() = default;
    // The direction is normalised (length 1e-05 or less gives zero).
    Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(direction.get_normalized()) {}

    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const
    {
        return Vector3::op_Addition(m_Origin, Vector3::op_Multiply(m_Direction, distance));
    }
    System::String* ToString() const;
};
PRAVIK_VALUE_TYPE(Ray);

static_assert(sizeof(Ray) == 24 && offsetof(Ray, m_Direction) == 12);

} // namespace TavroEngine
