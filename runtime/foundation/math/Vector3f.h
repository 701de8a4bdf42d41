/*
 * Provides three-float vector arithmetic, component-wise helpers and several ways to normalize.
 * The length functions build on Dot, and Normalize and NormalizeSafe build on Magnitude, so they
 * share its float range. NormalizeRobust is the variant for lengths whose square leaves that
 * range.
 */
#pragma once

#include <cmath>
#include <cstdint>

// A 3-D vector of floats; 12 bytes, serialized as "Vector3f" {x, y, z}.
struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    // i counts floats from x, so 0, 1 and 2 give x, y and z. The index is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    // Exact comparison: a NaN component makes a vector unequal even to itself, while 0 and -0 are
    // equal. CompareApproximately is the one with a tolerance.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr uint64_t kMinimumStreamSize = 12;
    static constexpr bool kHasNoReferences = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The order of these three calls is the order of the fields in the stream, and the names
        // identify them to the transfer function.
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    // Declared const here and defined constexpr below the struct, because a constexpr member of
    // the struct's own type needs that type to be complete.
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};
// Indexing, GetPtr and kMinimumStreamSize all depend on there being no padding.
static_assert(sizeof(Vector3f) == 12, "Vector3f is three packed floats");

inline constexpr Vector3f Vector3f::zero = Vector3f(0.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::one = Vector3f(1.0f, 1.0f, 1.0f);
inline constexpr Vector3f Vector3f::xAxis = Vector3f(1.0f, 0.0f, 0.0f);
inline constexpr Vector3f Vector3f::yAxis = Vector3f(0.0f, 1.0f, 0.0f);
inline constexpr Vector3f Vector3f::zAxis = Vector3f(0.0f, 0.0f, 1.0f);

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator*(const Vector3f& v, float s)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator*(float s, const Vector3f& v)
{
    return Vector3f(v.x * s, v.y * s, v.z * s);
}
inline Vector3f operator/(const Vector3f& v, float s)
{
    return Vector3f(v.x / s, v.y / s, v.z / s);
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands matters: Cross(xAxis, yAxis) is zAxis, and swapping them gives the
// negative.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Spares the square root when lengths are only compared.
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
// A comparison with NaN is false, so a NaN in either operand yields b's component. Max behaves the
// same way.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// t is not clamped, so values outside 0 to 1 extrapolate. From 2 to 10 with t = 0.25 gives 2.5 +
// 1.5 = 4.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return to * t + from * (1.0f - t);
}
// v must have a non-zero length: a zero vector divides 0 by 0 and yields NaN components.
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}

// Normalizes v, or returns defaultValue when v is too short to have a direction.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& defaultValue = Vector3f::zero)
{
    float length = Magnitude(v);
    // A NaN length fails this comparison too and returns defaultValue.
    return length > 0.00001f ? v / length : defaultValue;
}

// Normalizes without losing precision on very small or very large vectors:
// the dominant axis is divided out first. Components within 1e-5 of zero count
// as zero; a vector with nothing left gives (0, 1, 0) and invLength 0.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength);

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = 0.00001f)
{
    // Tests the straight-line distance, not each component, and squares epsilon to match. A
    // difference of (3e-6, 4e-6, 0) is 5e-6 long and passes the default.
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
