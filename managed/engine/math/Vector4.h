/*
 * Provides the four-component vector with inline arithmetic and the text pattern it shares with
 * Quaternion. The op_ functions compute new values and the free operators forward to them. As with
 * the smaller vectors, == allows a tiny distance while EqualsExactly does not, but here != is
 * deliberately unavailable.
 */
#pragma once
// TavroEngine.Vector4: four packed floats, the same 16 bytes natively.
#include <cstdint>

#include "managed/engine/math/VectorMath.h"

namespace TavroEngine
{

// The text of a Vector4 and of a Quaternion.
inline constexpr const char* kVector4Text = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";

struct Vector4
{
    float x, y, z, w;

    // Leaves a plain local uninitialised; `Vector4{}` gives four zeros.
    Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // IndexOutOfRangeException outside 0..3.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    int32_t GetHashCode() const
    {
        // Each component gets its own shift, so w is not interchangeable with z. For (1, 1, 1, 1)
        // the result is 0xD1A00000.
        return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
    }
    bool Equals(pravik::Object* other) const;
    // Exact per component, NaN equal to NaN (what Equals(object) compares).
    bool EqualsExactly(Vector4 other) const;
    System::String* ToString() const;
    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SqrMagnitude(Vector4 a) { return a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w; }
    float get_sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    static Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }

    static Vector4 op_Addition(Vector4 a, Vector4 b)
    {
        return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    }
    static Vector4 op_Subtraction(Vector4 a, Vector4 b)
    {
        return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    }
    static Vector4 op_Multiply(Vector4 a, float d) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
    static Vector4 op_Division(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
    // There is no inequality operator.
    static bool op_Equality(Vector4 a, Vector4 b)
    {
        // The four squared differences are summed before the test, so small errors add up:
        // 0.000006 in one component gives 3.6e-11 and passes, in all four 1.44e-10 and fails.
        return SqrMagnitude(op_Subtraction(a, b)) < kEqualityTolerance;
    }
};
PRAVIK_VALUE_TYPE(Vector4);

inline Vector4 operator+(Vector4 a, Vector4 b)
{
    return Vector4::op_Addition(a, b);
}
inline Vector4 operator-(Vector4 a, Vector4 b)
{
    return Vector4::op_Subtraction(a, b);
}
inline Vector4 operator*(Vector4 a, float d)
{
    return Vector4::op_Multiply(a, d);
}
inline Vector4 operator/(Vector4 a, float d)
{
    return Vector4::op_Division(a, d);
}
inline bool operator==(Vector4 a, Vector4 b)
{
    return Vector4::op_Equality(a, b);
}
// Without this deletion the language would rewrite a != b as !(a == b), which is true for NaN,
// unlike != on Vector2 and Vector3. Deleted, it fails to compile.
bool operator!=(Vector4 a, Vector4 b) = delete;

} // namespace TavroEngine
