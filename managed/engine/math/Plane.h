#pragma once
// TavroEngine.Plane: a normal and a signed distance term; a point p lies on
// the plane when Dot(normal, p) + distance is 0. Its ray test runs here,
// with no engine call; the native form is the same 16 bytes.
#include <cstddef>

#include "managed/engine/math/Ray.h"
#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

struct Plane
{
    Vector3 m_Normal;
    float m_Distance = 0.0f;

    Plane() = default;
    // The normal is normalised (length 1e-05 or less gives zero); the
    // distance term is taken against the normal as passed, so a longer
    // normal scales it.
    Plane(Vector3 inNormal, Vector3 inPoint);

    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }

    // The distance along the ray to the plane in enter: true when the ray
    // meets the plane ahead of its origin. A ray parallel to the plane
    // leaves enter 0; one pointing away stores its negative distance.
    bool Raycast(Ray ray, float& enter) const;
};
PRAVIK_VALUE_TYPE(Plane);

static_assert(sizeof(Plane) == 16 && offsetof(Plane, m_Distance) == 12);

} // namespace TavroEngine
