#pragma once
// TavroEngine.Bounds: an axis-aligned box as centre and half-size, with the
// field order of the engine's own box (centre, then extents).
#include <cstdint>

#include "managed/engine/math/Vector3.h"

namespace TavroEngine
{

struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;

    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    Vector3 get_max() const { return m_Center + m_Extents; }
    // No reordering: min above max on an axis gives a negative extent.
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }
    void Encapsulate(Vector3 point)
    {
        SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
    }
    int32_t GetHashCode() const { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }
    bool Equals(pravik::Object* other) const;
    System::String* ToString() const;
    // Both vectors under Vector3's == (squared distance below the tolerance).
    static bool op_Equality(Bounds lhs, Bounds rhs)
    {
        return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents;
    }
    static bool op_Inequality(Bounds lhs, Bounds rhs) { return !op_Equality(lhs, rhs); }
};
PRAVIK_VALUE_TYPE(Bounds);

inline bool operator==(Bounds lhs, Bounds rhs)
{
    return Bounds::op_Equality(lhs, rhs);
}
inline bool operator!=(Bounds lhs, Bounds rhs)
{
    return Bounds::op_Inequality(lhs, rhs);
}

} // namespace TavroEngine
