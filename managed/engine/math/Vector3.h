/*
 * Provides the three-component vector that native and managed code share, with its arithmetic
 * inline. The static functions take vectors by value and return new results; Set, set_Item and the
 * member Scale modify the object. Two notions of equality exist side by side: == accepts a small
 * distance, while Equals and EqualsExactly compare component by component without tolerance. The
 * free operators forward to the op_ functions, so both sides get the same results.
 */
#pragma once
// TavroEngine.Vector3: three packed floats, the same 12 bytes natively.
#include <cmath>
#include <cstdint>

#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/VectorMath.h"

namespace TavroEngine
{

struct Vector3
{
    float x, y, z;

    Vector3() = default; // zero in managed memory and as `Vector3{}`
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // The two-argument form puts the vector in the z = 0 plane, as the conversion from Vector2
    // does.
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    // t is clamped to 0..1.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        // Clamping first keeps the result between the ends: from a.x = 2 to b.x = 10, t = 0.25
        // gives 4, and t = 1.5 gives 10 rather than 14.
        t = Mathf::Clamp01(t);
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    // IndexOutOfRangeException outside 0..2.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    void Set(float newX, float newY, float newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    // Shares its name with the static Scale but overwrites this vector and returns nothing.
    void Scale(Vector3 s)
    {
        x *= s.x;
        y *= s.y;
        z *= s.z;
    }
    // The shifts differ so that each component's position affects the hash; >> on a signed value
    // keeps the sign bit. For (1, 1, 1): 0x3F800000 ^ 0xFE000000 ^ 0x0FE00000 = 0xCE600000.
    int32_t GetHashCode() const { return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2); }
    // Exact per component, NaN equal to NaN; false unless other is a boxed Vector3.
    bool Equals(pravik::Object* other) const;
    // What Equals(object) compares, without the box.
    bool EqualsExactly(Vector3 other) const
    {
        return FloatEquals(x, other.x) && FloatEquals(y, other.y) && FloatEquals(z, other.z);
    }
    static Vector3 Normalize(Vector3 v)
    {
        float m = Magnitude(v);
        // The strict test keeps tiny lengths, and NaN, out of the division. (3, 0, 4) has m = 5
        // and gives (0.6, 0, 0.8); a zero vector stays zero.
        return m > kNormalizeThreshold ? Vector3(v.x / m, v.y / m, v.z / m) : Vector3(0.0f, 0.0f, 0.0f);
    }
    Vector3 get_normalized() const { return Normalize(*this); }
    System::String* ToString() const;
    System::String* ToString(System::String* format) const;
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float Distance(Vector3 a, Vector3 b)
    {
        // From (1, 2, 3) to (1, 5, 7) the differences are 0, -3 and -4, so the distance is 5.
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // The squares are formed in float, so a component beyond about 1.8e19 makes the sum infinite.
    // SqrMagnitude skips the root and suits comparisons of lengths.
    static float Magnitude(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
    static float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    float get_sqrMagnitude() const { return x * x + y * y + z * z; }
    static Vector3 Min(Vector3 a, Vector3 b)
    {
        // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 4) give
        // (1, 2, 0).
        return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
    }
    static Vector3 Max(Vector3 a, Vector3 b)
    {
        return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
    }
    static Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
    // The named directions fix the axes: forward is +z, up is +y and right is +x, with back, down
    // and left their negatives.
    static Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }
    static Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }

    static Vector3 op_Addition(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
    static Vector3 op_UnaryNegation(Vector3 a) { return Vector3(-a.x, -a.y, -a.z); }
    static Vector3 op_Multiply(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
    static Vector3 op_Multiply(float d, Vector3 a) { return Vector3(a.x * d, a.y * d, a.z * d); }
    static Vector3 op_Division(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
    // Squared distance below the tolerance; NaN makes both operators false.
    static bool op_Equality(Vector3 a, Vector3 b)
    {
        // Tolerance makes this non-transitive: 0 matches 0.000008 and that matches 0.000016 along
        // one axis, yet 0 and 0.000016 give 2.56e-10 and differ.
        return SqrMagnitude(op_Subtraction(a, b)) < kEqualityTolerance;
    }
    static bool op_Inequality(Vector3 a, Vector3 b)
    {
        // Compared directly instead of negating ==, which would turn the NaN case into true.
        return SqrMagnitude(op_Subtraction(a, b)) >= kEqualityTolerance;
    }
};
PRAVIK_VALUE_TYPE(Vector3);

inline Vector3 operator+(Vector3 a, Vector3 b)
{
    return Vector3::op_Addition(a, b);
}
inline Vector3 operator-(Vector3 a, Vector3 b)
{
    return Vector3::op_Subtraction(a, b);
}
inline Vector3 operator-(Vector3 a)
{
    return Vector3::op_UnaryNegation(a);
}
inline Vector3 operator*(Vector3 a, float d)
{
    return Vector3::op_Multiply(a, d);
}
inline Vector3 operator*(float d, Vector3 a)
{
    return Vector3::op_Multiply(d, a);
}
inline Vector3 operator/(Vector3 a, float d)
{
    return Vector3::op_Division(a, d);
}
// Nearly equal vectors pass this test; call EqualsExactly where a tiny change must be noticed.
inline bool operator==(Vector3 a, Vector3 b)
{
    return Vector3::op_Equality(a, b);
}
inline bool operator!=(Vector3 a, Vector3 b)
{
    return Vector3::op_Inequality(a, b);
}

} // namespace TavroEngine
