#pragma once
// TavroEngine.Matrix4x4: sixteen floats in column-major order, the same 64
// bytes natively. Element (row r, column c), field m<r><c>, is at index
// c * 4 + r; points and vectors are columns, the translation is m03, m13, m23.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "managed/engine/math/Quaternion.h"
#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }
    // IndexOutOfRangeException outside 0..15.
    float get_Item(int32_t index) const
    {
        return ComponentAt<16>(const_cast<float*>(Data()), index, "A Matrix4x4 has elements 0 to 15.");
    }
    void set_Item(int32_t index, float value)
    {
        ComponentAt<16>(Data(), index, "A Matrix4x4 has elements 0 to 15.") = value;
    }
    int32_t GetHashCode() const;
    // Column by column, exact (NaN equal to NaN).
    bool Equals(pravik::Object* other) const;
    Vector4 GetColumn(int32_t i) const
    {
        return Vector4(get_Item(i * 4), get_Item(i * 4 + 1), get_Item(i * 4 + 2), get_Item(i * 4 + 3));
    }
    void SetColumn(int32_t i, Vector4 v)
    {
        set_Item(i * 4, v.x);
        set_Item(i * 4 + 1, v.y);
        set_Item(i * 4 + 2, v.z);
        set_Item(i * 4 + 3, v.w);
    }
    // Projective: the transformed point times the reciprocal of its w.
    Vector3 TransformPoint(Vector3 p) const
    {
        float px = m00 * p.x + m01 * p.y + m02 * p.z + m03;
        float py = m10 * p.x + m11 * p.y + m12 * p.z + m13;
        float pz = m20 * p.x + m21 * p.y + m22 * p.z + m23;
        float k = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
        return Vector3(px * k, py * k, pz * k);
    }
    Vector3 TransformPointAffine(Vector3 p) const
    {
        return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                       m20 * p.x + m21 * p.y + m22 * p.z + m23);
    }
    Vector3 TransformVector(Vector3 v) const
    {
        return Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                       m20 * v.x + m21 * v.y + m22 * v.z);
    }
    static Matrix4x4 get_identity();
    void SetFromTranslationRotationScale(Vector3 position, Quaternion rotation, Vector3 scale)
    {
        *this = FromTranslationRotationScale(position, rotation, scale);
    }
    static Matrix4x4 FromTranslationRotationScale(Vector3 position, Quaternion rotation, Vector3 scale);
    static void INTERNAL_CALL_TRS(Vector3& position, Quaternion& rotation, Vector3& scale, Matrix4x4& result);
    System::String* ToString() const;
    // Each element (r, c) summed left to right over k of lhs(r, k) * rhs(k, c).
    static Matrix4x4 op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs)
    {
        // Column c of the product is lhs's columns weighted by rhs's column c:
        // four lanes at a time, with each element's sum in the stated order.
        typedef float Lanes __attribute__((vector_size(16)));
        Lanes columns[4];
        std::memcpy(columns, lhs.Data(), sizeof(columns));
        const float* b = rhs.Data();
        Matrix4x4 result;
        for (int c = 0; c < 4; ++c)
        {
            Lanes sum = columns[0] * b[c * 4] + columns[1] * b[c * 4 + 1] + columns[2] * b[c * 4 + 2] +
                        columns[3] * b[c * 4 + 3];
            std::memcpy(result.Data() + c * 4, &sum, sizeof(sum));
        }
        return result;
    }
    // Column by column under Vector4's ==, stopping at the first unequal one.
    static bool op_Equality(Matrix4x4 lhs, Matrix4x4 rhs)
    {
        for (int c = 0; c < 4; ++c)
        {
            if (!Vector4::op_Equality(lhs.GetColumnUnchecked(c), rhs.GetColumnUnchecked(c)))
                return false;
        }
        return true;
    }
    // Not ==: true when a NaN makes a column pair unequal.
    static bool op_Inequality(Matrix4x4 lhs, Matrix4x4 rhs) { return !op_Equality(lhs, rhs); }

    float* Data() { return &m00; }
    const float* Data() const { return &m00; }

private:
    Vector4 GetColumnUnchecked(int c) const
    {
        const float* d = Data() + c * 4;
        return Vector4(d[0], d[1], d[2], d[3]);
    }
};
PRAVIK_VALUE_TYPE(Matrix4x4);
static_assert(sizeof(Matrix4x4) == 64 && offsetof(Matrix4x4, m33) == 60, "sixteen packed floats");

inline Matrix4x4 operator*(Matrix4x4 lhs, Matrix4x4 rhs)
{
    return Matrix4x4::op_Multiply(lhs, rhs);
}
inline bool operator==(Matrix4x4 lhs, Matrix4x4 rhs)
{
    return Matrix4x4::op_Equality(lhs, rhs);
}
inline bool operator!=(Matrix4x4 lhs, Matrix4x4 rhs)
{
    return Matrix4x4::op_Inequality(lhs, rhs);
}

} // namespace TavroEngine
