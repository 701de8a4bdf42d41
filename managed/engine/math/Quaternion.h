#pragma once
// TavroEngine.Quaternion: a rotation as (x, y, z) vector part and w scalar
// part, the same 16 bytes natively. Products, rotation of vectors, the dot
// product and equality are managed code; inversion and the Euler conversions
// are bindings. Euler angles are about x, y and z, applied z first, then x,
// then y; the managed members take degrees, the bindings radians.
#include <cstdint>

#include "managed/engine/math/Vector3.h"
#include "managed/engine/math/Vector4.h"

namespace TavroEngine
{

struct Quaternion
{
    float x, y, z, w;

    Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // The conjugate, not divided by the squared length (exact for unit rotations).
    static Quaternion Inverse(Quaternion rotation);
    System::String* ToString() const;
    System::String* ToString(System::String* format) const;
    Vector3 get_eulerDegrees() const;
    static Quaternion FromEulerDegrees(float x, float y, float z);
    static Quaternion FromEulerDegrees(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    int32_t GetHashCode() const
    {
        return FloatHash(x) ^ (FloatHash(y) << 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
    }
    bool Equals(pravik::Object* other) const;

    // Hamilton product, each sum left to right.
    static Quaternion op_Multiply(Quaternion a, Quaternion b)
    {
        return Quaternion(
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    // The vector rotated by the quaternion, which is not normalised first.
    static Vector3 op_Multiply(Quaternion q, Vector3 v)
    {
        float tx = q.x * 2.0f, ty = q.y * 2.0f, tz = q.z * 2.0f;
        float xx = q.x * tx, yy = q.y * ty, zz = q.z * tz;
        float xy = q.x * ty, xz = q.x * tz, yz = q.y * tz;
        float wx = q.w * tx, wy = q.w * ty, wz = q.w * tz;
        return Vector3((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                       (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                       (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
    }
    // By the dot product alone: q and -q are unequal; NaN makes both false.
    static bool op_Equality(Quaternion a, Quaternion b) { return Dot(a, b) > 0.999998987f; }
    static bool op_Inequality(Quaternion a, Quaternion b) { return Dot(a, b) <= 0.999998987f; }

    // Bindings.
    static void INTERNAL_CALL_Inverse(Quaternion& rotation, Quaternion& result);
    static void INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation, Vector3& result);
    static void INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler, Quaternion& result);
};
PRAVIK_VALUE_TYPE(Quaternion);

inline Quaternion operator*(Quaternion a, Quaternion b)
{
    return Quaternion::op_Multiply(a, b);
}
inline Vector3 operator*(Quaternion q, Vector3 v)
{
    return Quaternion::op_Multiply(q, v);
}
inline bool operator==(Quaternion a, Quaternion b)
{
    return Quaternion::op_Equality(a, b);
}
inline bool operator!=(Quaternion a, Quaternion b)
{
    return Quaternion::op_Inequality(a, b);
}

} // namespace TavroEngine
