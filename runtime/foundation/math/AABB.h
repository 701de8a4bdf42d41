#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"

class Matrix4x4f;
struct Quaternionf;

// An axis-aligned box as centre and half-size (extent, non-negative per axis);
// 24 bytes, serialized as "AABB" {m_Center, m_Extent}.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    Vector3f GetSize() const { return m_Extent * 2.0f; }

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    static const char* GetTypeString() { return "AABB"; }
    static constexpr uint64_t kMinimumStreamSize = 24;
    static constexpr bool kHasNoReferences = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    // Centre and extent 0.
    static const AABB zero;
};
static_assert(sizeof(AABB) == 24, "AABB is centre then extent");

inline constexpr AABB AABB::zero = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// An axis-aligned box as its two extreme corners.
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    constexpr MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
};
static_assert(sizeof(MinMaxAABB) == 24, "MinMaxAABB is min then max");

// Squared distance from point to the box; 0 inside or on it.
float PointToAABBDistanceSq(const Vector3f& point, const AABB& box);

// Corner k takes + extent on x, y, z where bits 0, 1, 2 of k are set.
void AABBCorners(const AABB& box, Vector3f out[8]);
// The min.z face counter-clockwise from min, then the same four at max.z.
void MinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8]);

// The box around box moved by m, by the absolute-value rule.
void AABBThroughMatrix(const AABB& box, const Matrix4x4f& m, AABB& out);
// The box around box rotated by rotation and moved to position.
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The inverse of TransformAABB for a unit rotation.
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The same box as AABBThroughMatrix, found from the eight moved corners.
void AABBThroughMatrixByCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
void AABBThroughMatrixToMinMax(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);

// True when a lies within b on every axis, borders included.
bool AABBIsInside(const AABB& a, const AABB& b);
