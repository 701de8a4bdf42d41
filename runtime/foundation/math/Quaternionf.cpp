/*
 * Rotates vectors by quaternions and converts rotations between quaternions, axis and angle, Euler
 * angles and matrices, and it interpolates between two quaternions. Angles are in radians, and
 * inputs are taken to be unit quaternions, unit axes and pure rotation matrices. The two Euler
 * directions depend on each other: the factor table in EulerToQuaternion, the cases of Arguments
 * and the rows of kEulerFunctions are all indexed by the same rotation order and have to change
 * together. The matrix conversions all go through the 3x3 versions.
 */
#include "runtime/foundation/math/Quaternionf.h"

#include <cmath>

#include "runtime/foundation/math/MathConstants.h"
#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"

void QuaternionProduct3(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c, Quaternionf& out)
{
    out = (a * b) * c;
}

// Applies the rotation matrix of q without storing it, using the same terms as
// QuaternionToMatrix3x3. A quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives zz = wz = 1, so
// (1, 0, 0) becomes (0, 1, 0). A q that is not of unit length distorts the vector, since nothing
// is normalized here.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// The axis is used as given, so its length scales x, y and z but not w; only a unit axis yields a
// unit quaternion.
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float s, c;
    sincosf(angle * 0.5f, &s, &c);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, c);
}

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order)
{
    // The order indexes kOrders below, so a value outside the enum's range has to be turned away
    // first.
    if (order < 0 || order >= kRotationOrderCount)
        return Quaternionf::identity;
    // A turn about z alone, as every flat sprite's spin is: the other two
    // factors are the identity in any order.
    if (angles.x == 0.0f && angles.y == 0.0f)
    {
        float s, c;
        sincosf(angles.z * 0.5f, &s, &c);
        return Quaternionf(0.0f, 0.0f, s, c);
    }
    float sx, cx, sy, cy, sz, cz;
    sincosf(angles.x * 0.5f, &sx, &cx);
    sincosf(angles.y * 0.5f, &sy, &cy);
    sincosf(angles.z * 0.5f, &sz, &cz);
    Quaternionf qx(sx, 0.0f, 0.0f, cx);
    Quaternionf qy(0.0f, sy, 0.0f, cy);
    Quaternionf qz(0.0f, 0.0f, sz, cz);

    // Factors of each order, left to right; the last one acts first.
    struct Factors
    {
        const Quaternionf* first;
        const Quaternionf* second;
        const Quaternionf* third;
    };
    // Rows stand in the numeric order of RotationOrder. Row 0 forms qz * qy * qx, which turns
    // about x first, then y, then z.
    const Factors kOrders[kRotationOrderCount] = {
        {&qz, &qy, &qx}, // 0: X, Y, Z
        {&qy, &qz, &qx}, // 1: X, Z, Y
        {&qx, &qz, &qy}, // 2: Y, Z, X
        {&qz, &qx, &qy}, // 3: Y, X, Z
        {&qy, &qx, &qz}, // 4: Z, X, Y
        {&qx, &qy, &qz}, // 5: Z, Y, X
    };
    const Factors& f = kOrders[order];
    Quaternionf result;
    QuaternionProduct3(*f.first, *f.second, *f.third, result);
    return result;
}

float Atan2Angle(float a, float b)
{
    return std::atan2(a, b);
}

// Rounding can push b slightly past 1, such as 1.0000001, where asin would give NaN; the clamp
// turns that into a quarter turn. The callers pass 1 or -1 as k to set the sign.
float ScaledAsin(float k, float b)
{
    float clamped = b < -1.0f ? -1.0f : (b > 1.0f ? 1.0f : b);
    return float(double(k) * std::asin(double(clamped)));
}

// Takes two ignored arguments so that it fits the same function table as the other two.
float ZeroAngle(float, float)
{
    return 0.0f;
}

namespace
{
using AngleFunction = float (*)(float, float);

// The ten products of a quaternion's components.
struct Products
{
    float xx, xy, xz, xw, yy, yz, yw, zz, zw, ww;
};

// For one order: the pivot term s, the two arguments of each angle's function
// in the regular case, and of the remaining angle in the gimbal case.
struct EulerArguments
{
    // For a unit quaternion, 2 * s is the sine of the middle angle up to sign, so s stays within
    // -0.5 to 0.5.
    float s;
    // Row i holds the arguments for angle i, counted x, y, z.
    float regular[3][2];
    float gimbal[2];
};

// Each regular atan2 pair is a sine and a cosine with a common factor, which cancels in atan2. In
// case 0 a 60 degree turn about x, q = (0.5, 0, 0, 0.866), gives 0.866 and 0.75 - 0.25 = 0.5,
// hence 60 degrees. The row that holds 1 or -1 beside 2 * s belongs to ScaledAsin, so its position
// must match that function's place in kEulerFunctions.
EulerArguments Arguments(const Products& p, int order)
{
    EulerArguments r{};
    switch (order)
    {
    case 0:
        r.s = p.xz - p.yw;
        r.regular[0][0] = 2.0f * (p.yz + p.xw);
        r.regular[0][1] = p.ww + (p.zz - p.yy - p.xx);
        r.regular[1][0] = -1.0f;
        r.regular[1][1] = 2.0f * r.s;
        r.regular[2][0] = 2.0f * (p.xy + p.zw);
        r.regular[2][1] = p.ww + (p.xx - p.zz - p.yy);
        r.gimbal[0] = (p.xz - p.yw) * (p.xw - p.yz) + (p.yz + p.xw) * (p.xz + p.yw);
        r.gimbal[1] = (p.yz + p.xw) * (p.xw - p.yz) - (p.xz - p.yw) * (p.xz + p.yw);
        break;
    case 1:
        r.s = p.xy + p.zw;
        r.regular[0][0] = 2.0f * (p.xw - p.yz);
        r.regular[0][1] = p.ww + (p.yy - p.zz - p.xx);
        r.regular[1][0] = 2.0f * (p.yw - p.xz);
        r.regular[1][1] = p.ww + (p.xx - p.zz - p.yy);
        r.regular[2][0] = 1.0f;
        r.regular[2][1] = 2.0f * r.s;
        r.gimbal[0] = (p.xy + p.zw) * (p.yz + p.xw) + (p.xw - p.yz) * (p.xy - p.zw);
        r.gimbal[1] = (p.xw - p.yz) * (p.yz + p.xw) - (p.xy + p.zw) * (p.xy - p.zw);
        break;
    case 2:
        r.s = p.xy - p.zw;
        r.regular[0][0] = 2.0f * (p.yz + p.xw);
        r.regular[0][1] = p.ww + (p.yy - p.xx - p.zz);
        r.regular[1][0] = 2.0f * (p.xz + p.yw);
        r.regular[1][1] = p.ww + (p.xx - p.zz - p.yy);
        r.regular[2][0] = -1.0f;
        r.regular[2][1] = 2.0f * r.s;
        r.gimbal[0] = (p.xy - p.zw) * (p.yw - p.xz) + (p.xz + p.yw) * (p.xy + p.zw);
        r.gimbal[1] = (p.xz + p.yw) * (p.yw - p.xz) - (p.xy - p.zw) * (p.xy + p.zw);
        break;
    case 3:
        r.s = p.yz + p.xw;
        r.regular[0][0] = 1.0f;
        r.regular[0][1] = 2.0f * r.s;
        r.regular[1][0] = 2.0f * (p.yw - p.xz);
        r.regular[1][1] = p.ww + (p.zz - p.yy - p.xx);
        r.regular[2][0] = 2.0f * (p.zw - p.xy);
        r.regular[2][1] = p.ww + (p.yy - p.zz - p.xx);
        r.gimbal[0] = (p.yz + p.xw) * (p.xz + p.yw) + (p.yw - p.xz) * (p.yz - p.xw);
        r.gimbal[1] = (p.yw - p.xz) * (p.xz + p.yw) - (p.yz + p.xw) * (p.yz - p.xw);
        break;
    case 4:
        r.s = p.yz - p.xw;
        r.regular[0][0] = -1.0f;
        r.regular[0][1] = 2.0f * r.s;
        r.regular[1][0] = 2.0f * (p.xz + p.yw);
        r.regular[1][1] = p.ww + (p.zz - p.xx - p.yy);
        r.regular[2][0] = 2.0f * (p.xy + p.zw);
        r.regular[2][1] = p.ww + (p.yy - p.zz - p.xx);
        // With x at 90 degrees, y at 60 and z at 0, this pair comes to 0.2165 and 0.125, a quarter
        // of the sine and cosine of 60 degrees, so atan2 returns y.
        r.gimbal[0] = (p.xy + p.zw) * (p.yz + p.xw) + (p.xw - p.yz) * (p.xy - p.zw);
        r.gimbal[1] = (p.xw - p.yz) * (p.yz + p.xw) - (p.xy + p.zw) * (p.xy - p.zw);
        break;
    // QuaternionToEuler has already checked the range, so only order 5 arrives here.
    default: // 5
        r.s = p.xz + p.yw;
        r.regular[0][0] = 2.0f * (p.xw - p.yz);
        r.regular[0][1] = p.ww + (p.zz - p.yy - p.xx);
        r.regular[1][0] = 1.0f;
        r.regular[1][1] = 2.0f * r.s;
        r.regular[2][0] = 2.0f * (p.zw - p.xy);
        r.regular[2][1] = p.ww + (p.xx - p.zz - p.yy);
        r.gimbal[0] = (p.xz + p.yw) * (p.xy + p.zw) + (p.zw - p.xy) * (p.xz - p.yw);
        r.gimbal[1] = (p.zw - p.xy) * (p.xy + p.zw) - (p.xz + p.yw) * (p.xz - p.yw);
        break;
    }
    return r;
}

// Per order: the angle functions of x, y and z in the regular case, and which
// angle is zeroed and which is the remaining one in the gimbal case (the
// arcsine angle keeps its function).
struct EulerFunctions
{
    AngleFunction regular[3];
    // This index and the next count x, y, z as 0, 1, 2; the index named by neither is the arcsine
    // angle.
    int zeroAngle;
    int remainingAngle;
};
const EulerFunctions kEulerFunctions[kRotationOrderCount] = {
    {{Atan2Angle, ScaledAsin, Atan2Angle}, 0, 2}, {{Atan2Angle, Atan2Angle, ScaledAsin}, 0, 1},
    {{Atan2Angle, Atan2Angle, ScaledAsin}, 1, 0}, {{ScaledAsin, Atan2Angle, Atan2Angle}, 1, 2},
    {{ScaledAsin, Atan2Angle, Atan2Angle}, 2, 1}, {{Atan2Angle, ScaledAsin, Atan2Angle}, 2, 0},
};

// Brings angles from -pi..pi into about 0..2 pi: -1.5708 becomes 4.7124. The small tolerance
// leaves a rounding residue such as -0.00005 alone instead of turning it into almost a full turn.
// One step is enough for the values the angle functions return.
float WrapAngle(float a)
{
    if (a < -0.0001f)
        return a + 6.2831855f;
    if (a > 6.2830853f)
        return a - 6.2831855f;
    return a;
}
} // namespace

// Computes each angle by a function and an argument pair chosen by order, then replaces two of the
// three choices when the middle angle is near a quarter turn. An order out of range gives zero
// angles.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    if (order < 0 || order >= kRotationOrderCount)
        return Vector3f::zero;

    Products p;
    p.xx = q.x * q.x;
    p.xy = q.x * q.y;
    p.xz = q.x * q.z;
    p.xw = q.x * q.w;
    p.yy = q.y * q.y;
    p.yz = q.y * q.z;
    p.yw = q.y * q.w;
    p.zz = q.z * q.z;
    p.zw = q.z * q.w;
    p.ww = q.w * q.w;

    EulerArguments arguments = Arguments(p, order);
    const EulerFunctions& functions = kEulerFunctions[order];
    // A local copy, because the gimbal case swaps entries and the shared table is constant.
    AngleFunction table[3] = {functions.regular[0], functions.regular[1], functions.regular[2]};
    float(*argumentsOf)[2] = arguments.regular;
    // True once the middle angle is within roughly 0.11 degrees of 90 or -90. The negated
    // comparison also sends a NaN this way.
    bool gimbal = !(std::fabs(arguments.s) < 0.499999f);
    if (gimbal)
    {
        // Here the first and last turns share one axis and only their combination is determined,
        // so one angle is set to 0 and the other carries the whole turn. The regular atan2
        // arguments both approach 0 at this point and would yield noise.
        table[functions.zeroAngle] = ZeroAngle;
        argumentsOf[functions.remainingAngle][0] = arguments.gimbal[0];
        argumentsOf[functions.remainingAngle][1] = arguments.gimbal[1];
    }

    Vector3f angles;
    for (int i = 0; i < 3; ++i)
        angles[i] = WrapAngle(table[i](argumentsOf[i][0], argumentsOf[i][1]));
    return angles;
}

// Assumes a unit q, as the 1 on the diagonal comes from x*x + y*y + z*z + w*w = 1. A half turn
// about z, q = (0, 0, 1, 0), gives the diagonal (-1, -1, 1).
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float y2 = y + y;
    float z2 = z + z;
    float x2 = x + x;
    out.Get(0, 0) = 1.0f - (y * y2 + z * z2);
    out.Get(1, 0) = x * y2 + w * z2;
    out.Get(2, 0) = x * z2 - y2 * w;
    out.Get(0, 1) = x * y2 - w * z2;
    out.Get(1, 1) = 1.0f - (x * x2 + z * z2);
    out.Get(2, 1) = y * z2 + x2 * w;
    out.Get(0, 2) = x * z2 + y2 * w;
    out.Get(1, 2) = y * z2 - x2 * w;
    out.Get(2, 2) = 1.0f - (x * x2 + y * y2);
}

// Overwrites the whole of out, so a translation it held before is lost.
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(q, rotation);
    out = Matrix4x4f(rotation);
}

// Recovers the largest usable component from the diagonal and the others from sums or differences
// of mirrored entries, so that the divisor never gets near zero for a rotation matrix.
void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // The trace of a rotation is 4*w*w - 1, so s is 2*w. The identity has trace 3, giving s =
        // 2 and w = 1.
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        // With the trace at or below 0, w may be 0, so the component with the largest diagonal
        // entry is used instead; its square is at least 0.25, which keeps s at 1 or more. A half
        // turn about z has the diagonal (-1, -1, 1): i = 2, s = 2, z = 1 and w = 0.
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        // j and k follow i cyclically; that order fixes the sign of the difference used for w.
        int j = kNext[i];
        int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = 0.5f * s;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Takes out the length error left by rounding or by a matrix that is slightly off orthonormal.
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    Matrix3x3ToQuaternion(Matrix3x3f(m), q);
}

// On false q keeps its old value, since it is written only after the matrix was built.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    Matrix3x3ToQuaternion(m, q);
    return true;
}

// Moves along the shorter arc at constant angular speed, with t = 0 at q1 and t = 1 at q2In or its
// negative. t is not clamped.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    // q and -q are the same rotation, so flipping one end when the dot product is negative avoids
    // the long way round.
    if (d < 0.0f)
    {
        d = -d;
        q2 = -q2;
    }
    // Below 0.95 the ends are more than about 18 degrees apart as 4D vectors, so the sine is far
    // from 0. For d = 0 and t = 0.5, r is 1 and both weights are 0.7071.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        float r = 1.0f / std::sin(angle);
        float s1 = std::sin((1.0f - t) * angle);
        float s2 = std::sin(t * angle);
        return Quaternionf(r * (q1.x * s1 + q2.x * s2), r * (q1.y * s1 + q2.y * s2),
                           r * (q1.z * s1 + q2.z * s2), r * (q1.w * s1 + q2.w * s2));
    }
    // For close ends 1 / sin(angle) would grow without bound, and divide by zero when they are
    // equal. A straight blend is nearly the same there, but cuts inside the unit sphere and so
    // needs normalizing.
    Quaternionf lerp = q1 + (q2 - q1) * t;
    return Normalize(lerp);
}
