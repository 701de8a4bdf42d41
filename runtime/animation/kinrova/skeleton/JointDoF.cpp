/*
 * Converts a node's local rotation to three limit-scaled degrees of freedom and back. Reading
 * strips preQ and postQ, splits the remainder into angles by the axes' type and divides them by
 * the limits; writing takes the same steps in reverse. The two directions must therefore change
 * together. Nodes without axes skip all this and use the quaternion's x, y and z over w.
 */
#include "runtime/animation/kinrova/skeleton/JointDoF.h"

#include <cmath>

#include "runtime/animation/kinrova/math/Approximations.h"

namespace kinrova
{
using namespace math;

namespace
{
// Just under a quarter turn, so that the tangent of a half angle stays finite.
constexpr float kHalfAngleLimit = 1.5707954f;
// Compared with the squared sine, so it is reached at a sine of about 0.999998.
constexpr float kGimbalLimit = 0.99999595f;

// Keeps the division by w finite at a half turn, where w is 0.
float OrTiny(float w)
{
    return w == 0.0f ? 1e-6f : w;
}

// An angle as a fraction of the limit on its side.
float AngleToDoF(float angle, float low, float high)
{
    // With limits -0.5 and 1, an angle of -0.25 gives -0.5: the negated division keeps the sign. A
    // limit of 0 locks that side, and a limit on the wrong side of 0 passes the angle unscaled.
    if (angle < 0)
        return low < 0 ? -angle / low : (low > 0 ? angle : 0.0f);
    return high > 0 ? angle / high : (high < 0 ? angle : 0.0f);
}

// Inverse of AngleToDoF, without clamping: a value of 2 goes to twice the limit.
float DoFToAngle(float dof, float low, float high)
{
    if (dof < 0)
        return low < 0 ? dof * -low : (low > 0 ? dof : 0.0f);
    return high > 0 ? dof * high : (high < 0 ? dof : 0.0f);
}

float4 ComponentsOf(const JointAxes& axes, float4 q)
{
    // Undoes the framing SetJointDoF applies; a joint at ZeroDoFRotation comes out as identity.
    return Normalize(QuatMul(QuatMul(QuatConj(axes.preQ), q), axes.postQ));
}

float4 EulerAngles(float4 r)
{
    const float x = r[0], y = r[1], z = r[2], w = r[3];
    const float s = 2 * (x * z - y * w);
    if (s * s < kGimbalLimit)
        return float4{Atan2Approx(2 * (y * z + x * w), w * w - x * x - y * y + z * z), -AsinApprox(s),
                      Atan2Approx(2 * (x * y + z * w), w * w + x * x - y * y - z * z), 0};
    // At the gimbal the roll cannot be told from the yaw: all of it goes to X.
    const float xz = 2 * x * z, zw = 2 * z * w, yw = 2 * y * w, xy = 2 * x * y;
    // Rounding can push s past 1, hence the clamp before the arcsine.
    return float4{Atan2Approx(2 * (xz * zw + yw * xy), yw * yw + zw * zw - xz * xz - xy * xy),
                  -AsinApprox(Clamp(s, -1.0f, 1.0f)), 0, 0};
}
} // namespace

const JointAxes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    // The sign is tested first, since a negative node would turn into a huge unsigned one.
    if (node < 0 || uint32_t(node) >= skeleton.NodeCount())
        return nullptr;
    const int32_t index = skeleton.nodes[size_t(node)].axesIndex;
    return index >= 0 && uint32_t(index) < skeleton.axes.count ? &skeleton.axes[size_t(index)] : nullptr;
}

float4 ZeroDoFRotation(const JointAxes& axes)
{
    return Normalize(QuatMul(axes.preQ, QuatConj(axes.postQ)));
}

float4 GetJointDoF(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    // node must be a valid index into the pose, which is read before the axes are looked up.
    const float4 q = local[size_t(node)].q;
    const JointAxes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        const float w = OrTiny(q[3]);
        return float4{q[0] / w, q[1] / w, q[2] / w, 0};
    }
    const float4 r = ComponentsOf(*axes, q);
    float4 angles;
    if (axes->type == kEulerXYZ)
        angles = EulerAngles(r);
    else
    {
        const float w = OrTiny(r[3]);
        float4 v{r[0] / w, r[1] / w, r[2] / w, 0};
        // Solves for the separate tangents that SetJointDoF mixes. For swing after twist, tangents
        // (1, 0.5, 0.25) are stored as (1, 0.75, -0.25); here d is 2, and (0.75 + 0.25) / 2 gives
        // 0.5 back, (-0.25 + 0.75) / 2 gives 0.25.
        const float d = 1 + v[0] * v[0];
        if (axes->type == kSwingAfterTwist)
            v = float4{v[0], (v[1] - v[0] * v[2]) / d, (v[2] + v[0] * v[1]) / d, 0};
        else if (axes->type == kTwistAfterSwing)
            v = float4{v[0], (v[1] + v[0] * v[2]) / d, (v[2] - v[0] * v[1]) / d, 0};
        for (int i = 0; i < 4; ++i)
        {
            // A negative sign reverses the axis; the fourth lane has no sign to apply and stays 0.
            const float component = i < 3 && SignBit(axes->sign[i]) ? -v[i] : v[i];
            angles[i] = 2 * std::atan(component);
        }
    }
    float4 dof{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        dof[i] = AngleToDoF(angles[i], axes->limitMin[i], axes->limitMax[i]);
    return dof;
}

void SetJointDoF(const Skeleton& skeleton, SkeletonPose& local, float4 dof, int32_t node)
{
    float4& q = local[size_t(node)].q;
    const JointAxes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        // The values are components over w, so w is 1 and normalising restores the unit length.
        q = Normalize(float4{dof[0], dof[1], dof[2], 1});
        return;
    }
    float4 angle;
    for (int i = 0; i < 3; ++i)
        angle[i] = DoFToAngle(dof[i], axes->limitMin[i], axes->limitMax[i]);
    angle[3] = 0;
    float4 r;
    if (axes->type == kEulerXYZ)
    {
        // The limits scale these angles as GetJointDoF divides by them, so
        // that a round trip gives the rotation back.
        float c[3], s[3];
        for (int i = 0; i < 3; ++i)
        {
            c[i] = CosApprox(0.5f * angle[i]);
            s[i] = SinApprox(0.5f * angle[i]);
        }
        r = float4{s[0] * c[1] * c[2] - c[0] * s[1] * s[2], c[0] * s[1] * c[2] + s[0] * c[1] * s[2],
                   c[0] * c[1] * s[2] - s[0] * s[1] * c[2], c[0] * c[1] * c[2] + s[0] * s[1] * s[2]};
    }
    else
    {
        float t[3];
        for (int i = 0; i < 3; ++i)
        {
            // Beyond this limit the tangent would run to infinity and change sign.
            const float h = Clamp(0.5f * WrapAngle(angle[i]), -kHalfAngleLimit, kHalfAngleLimit);
            t[i] = SinApprox(h) / CosApprox(h);
            if (SignBit(axes->sign[i]))
                t[i] = -t[i];
        }
        // The cross terms come from multiplying a twist quaternion (t0, 0, 0, 1) by a swing (0,
        // t1, t2, 1); the order of the two decides their signs. Other types keep the tangents
        // unmixed.
        float4 v{t[0], t[1], t[2], 1};
        if (axes->type == kSwingAfterTwist)
            v = float4{t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1};
        else if (axes->type == kTwistAfterSwing)
            v = float4{t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1], 1};
        r = Normalize(v);
    }
    // Inverse of ComponentsOf, so the framing order must match it.
    q = Normalize(QuatMul(QuatMul(axes->preQ, r), QuatConj(axes->postQ)));
}

void AlignTwistAxis(const Skeleton& skeleton, float4 v, float4& q, int32_t node)
{
    const JointAxes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const float4 xAxis{1, 0, 0, 0};
    // postQ carries the joint's X axis into the node's frame, so both directions are compared in
    // the parent's space.
    const float4 from = QuatRotate(QuatMul(q, axes->postQ), xAxis);
    const float4 to = QuatRotate(QuatMul(v, axes->postQ), xAxis);
    // The correction goes on the left because it was measured in that outer space; the shortest
    // arc adds no turn about the axis itself.
    q = Normalize(QuatMul(QuatShortestArc(from, to), q));
}
} // namespace kinrova
