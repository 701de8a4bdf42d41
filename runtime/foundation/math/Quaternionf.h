#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/math/Vector3f.h"

class Matrix3x3f;
class Matrix4x4f;

// A rotation as a unit quaternion (x, y, z vector part, w scalar part); 16
// bytes, serialized as "Quaternionf" {x, y, z, w}. Rotation by angle a about
// unit axis n is (n sin(a/2), cos(a/2)); in a product a*b*c the factor c acts
// first on a vector.
struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr uint64_t kMinimumStreamSize = 16;
    static constexpr bool kHasNoReferences = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    static const Quaternionf identity;
};
static_assert(sizeof(Quaternionf) == 16, "Quaternionf is four packed floats");

inline constexpr Quaternionf Quaternionf::identity = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);

// Rotation orders of Euler angles; the name lists the axes from first applied
// to last. Order 4 (Z, X, Y) is the order of transforms.
enum RotationOrder : int32_t
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY,
};

// Hamilton product.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, b.x * a.z + (b.w * a.y + a.w * b.y) - a.x * b.z,
        a.w * b.z + b.w * a.z + a.x * b.y - b.x * a.y, a.w * b.w - b.x * a.x - a.y * b.y - b.z * a.z);
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& q)
{
    return q * s;
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(SqrMagnitude(q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
// The inverse of a unit quaternion.
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}

// Whether q is stored as the exact identity: +0 vector parts and w 1, read
// as two words of bits.
inline bool IsExactIdentity(const Quaternionf& q)
{
    static_assert(std::endian::native == std::endian::little);
    uint64_t xy, zw;
    std::memcpy(&xy, &q.x, sizeof xy);
    std::memcpy(&zw, &q.z, sizeof zw);
    return xy == 0 && zw == uint64_t(std::bit_cast<uint32_t>(1.0f)) << 32;
}

// Whether every part of q is finite and none is -0.
inline bool HasOnlyPlainParts(const Quaternionf& q)
{
    uint32_t parts[4];
    std::memcpy(parts, &q, sizeof parts);
    for (uint32_t bits : parts)
        if ((bits & 0x7f800000u) == 0x7f800000u || bits == 0x80000000u)
            return false;
    return true;
}

// Conjugate(turn) * q.
[[gnu::noinline]] inline Quaternionf ConjugateProduct(const Quaternionf& turn, const Quaternionf& q)
{
    return Conjugate(turn) * q;
}

// Conjugate(turn) * q, bit for bit: a child's local turn under a father
// turned by turn. Under a father stored as the exact identity (a pool's
// unturned group, under every spawn it places) each of the product's terms
// adds a signed zero to a part of q, which leaves a finite part as it
// stands unless that part is -0 (-0 + +0 is +0): such a q is the product.
// The identity itself, the usual spawn's turn, is tried first.
inline Quaternionf InverseTurnThen(const Quaternionf& turn, const Quaternionf& q)
{
    if (IsExactIdentity(turn) && (IsExactIdentity(q) || HasOnlyPlainParts(q)))
        return q;
    return ConjugateProduct(turn, q);
}

// out = (a*b)*c.
void QuaternionProduct3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c, Quaternionf& out);

// Rotates v by the unit quaternion q (q v q^-1).
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v);
inline Vector3f operator*(const Quaternionf& q, const Vector3f& v)
{
    return RotateVectorByQuat(q, v);
}
// RotateVectorByQuat(Conjugate(q), v), bit for bit. A rotation stored as the
// exact identity (a pool's unturned group, under every spawn it places) takes
// the product's 1 and +0 factors as they stand instead of deriving them.
inline Vector3f InverseRotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    // Only +0 parts with w exactly 1: a -0 part can turn a factor's zero
    // negative, which shows in a sum of zeros.
    if (IsExactIdentity(q))
        return Vector3f((v.x + 0.0f * v.y) + 0.0f * v.z, (0.0f * v.x + v.y) + 0.0f * v.z,
                        (0.0f * v.x + 0.0f * v.y) + v.z);
    return RotateVectorByQuat(Conjugate(q), v);
}

// Rotation of angle radians about the unit axis.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

// Euler angles in radians; orders outside 0..5 give the identity (callers pass
// only 0..5).
Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order = kOrderDefault);
// Angles in radians, each in about [-0.0001, 2 pi - 0.0001]; orders outside
// 0..5 give (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order = kOrderDefault);

// q is taken as unit length; nothing is normalised.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);

// False (q untouched) when view or up is degenerate.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q);

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);

// The angle functions of the Euler extraction.
float Atan2Angle(float a, float b);
float ScaledAsin(float k, float b);
float ZeroAngle(float, float);

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = 0.00001f)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
