#include "runtime/animation/kinrova/values/ValueArrayConversions.h"

#include <cstring>

#include "runtime/animation/kinrova/math/Approximations.h"
#include "runtime/animation/kinrova/math/Quaternion.h"

namespace kinrova
{
using namespace math;

namespace
{
// The sign vectors that turn the two half-angle products into each order.
struct EulerSigns
{
    float4 r0;
    float4 r1;
};
const EulerSigns kEulerSigns[6] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

float4 Vector3At(const float* samples, int16_t index, float w)
{
    return float4{samples[index], samples[index + 1], samples[index + 2], w};
}

template <class T, class Read>
void FromCurves(const OffsetPtr<T>& defaults, OffsetPtr<T>& destination, OffsetPtr<uint8_t>& mask,
                const int16_t* map, uint32_t count, uint8_t defaultMaskByte, Read read)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (map == nullptr || map[i] < 0)
        {
            destination[i] = defaults[i];
            mask[i] = defaultMaskByte;
            continue;
        }
        destination[i] = read(map[i], i);
        mask[i] = 1;
    }
}
} // namespace

float4 EulerToQuaternion(float4 degrees, int32_t order)
{
    const float4 half = degrees * Splat(3.14159265358979f / 180.0f * 0.5f);
    const float sx = SinApprox(half[0]), cx = CosApprox(half[0]);
    const float sy = SinApprox(half[1]), cy = CosApprox(half[1]);
    const float sz = SinApprox(half[2]), cz = CosApprox(half[2]);
    const EulerSigns& signs = kEulerSigns[order >= 0 && order < 6 ? order : 0];
    return signs.r0 * float4{sx * cy * cz, sx * cy * sz, cx * cy * sz, cx * cy * cz} +
           signs.r1 * float4{cx * sy * sz, cx * sy * cz, sx * sy * cz, sx * sy * sz};
}

void ValueArrayFromClipCurves(const ValueArray& defaults, const float* samples, const ValueArrayCurveMap& map,
                              ValueArray& d, ValueArrayMask& mask, uint8_t defaultMaskByte,
                              const ValueObjectTable& objects)
{
    FromCurves(defaults.m_PositionValues, d.m_PositionValues, mask.m_PositionValues, map.positions,
               d.m_PositionCount, defaultMaskByte,
               [&](int16_t index, uint32_t) { return Vector3At(samples, index, 0.0f); });
    FromCurves(defaults.m_ScaleValues, d.m_ScaleValues, mask.m_ScaleValues, map.scales, d.m_ScaleCount,
               defaultMaskByte, [&](int16_t index, uint32_t) { return Vector3At(samples, index, 1.0f); });
    FromCurves(defaults.m_FloatValues, d.m_FloatValues, mask.m_FloatValues, map.floats, d.m_FloatCount,
               defaultMaskByte, [&](int16_t index, uint32_t) { return samples[index]; });
    FromCurves(defaults.m_IntValues, d.m_IntValues, mask.m_IntValues, map.ints, d.m_IntCount, defaultMaskByte,
               [&](int16_t index, uint32_t)
               {
                   const uint32_t entry = uint32_t(samples[index]);
                   int32_t id = 0;
                   if (objects.entries != nullptr && entry < objects.count)
                       std::memcpy(&id, objects.entries + size_t(entry) * objects.stride, sizeof(id));
                   return id;
               });
    for (uint32_t i = 0; i < d.m_QuaternionCount; ++i)
    {
        const int16_t quaternion = map.quaternions != nullptr ? map.quaternions[i] : int16_t(-1);
        const int16_t euler = map.eulers != nullptr ? map.eulers[i] : int16_t(-1);
        if (quaternion >= 0)
            d.m_QuaternionValues[i] = float4{samples[quaternion], samples[quaternion + 1],
                                             samples[quaternion + 2], samples[quaternion + 3]};
        else if (euler >= 0)
            d.m_QuaternionValues[i] = EulerToQuaternion(Vector3At(samples, euler, 0.0f), map.eulerOrders[i]);
        else
        {
            d.m_QuaternionValues[i] = defaults.m_QuaternionValues[i];
            mask.m_QuaternionValues[i] = defaultMaskByte;
            continue;
        }
        mask.m_QuaternionValues[i] = 1;
    }
}

void SkeletonPoseToValues(const SkeletonPose& pose, const NodeValueSlots* slots, ValueArray& values)
{
    for (uint32_t i = 0; i < pose.Count(); ++i)
    {
        if (slots[i].position != -1)
            values.m_PositionValues[size_t(slots[i].position)] = pose[i].t;
        if (slots[i].rotation != -1)
            values.m_QuaternionValues[size_t(slots[i].rotation)] = pose[i].q;
        if (slots[i].scale != -1)
            values.m_ScaleValues[size_t(slots[i].scale)] = pose[i].s;
    }
}

namespace
{
// The chain's nodes below the stop node, node first; the count written.
uint32_t ChainBelow(const Skeleton& skeleton, int32_t node, int32_t stopNode, int32_t* chain,
                    uint32_t capacity)
{
    uint32_t count = 0;
    while (node != -1 && node != stopNode && count < capacity)
    {
        chain[count++] = node;
        node = skeleton.Parent(node);
    }
    return count;
}

constexpr uint32_t kMaxChain = 1024;
} // namespace

void ValuesToSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                               const ValueArray& values, const NodeValueSlots* bindings,
                               const int32_t* nodeToBinding, SkeletonPose& pose, int32_t node,
                               int32_t stopNode)
{
    int32_t chain[kMaxChain];
    const uint32_t count = ChainBelow(skeleton, node, stopNode, chain, kMaxChain);
    for (uint32_t k = count; k-- > 0;)
    {
        const int32_t n = chain[k];
        const int32_t binding = nodeToBinding[n];
        if (binding == -1)
            continue;
        const NodeValueSlots& slots = bindings[binding];
        const Xform& fallback = defaultPose[size_t(binding)];
        Xform& out = pose[size_t(n)];
        out.t = slots.position != -1 ? values.m_PositionValues[size_t(slots.position)] : fallback.t;
        out.q = slots.rotation != -1 ? values.m_QuaternionValues[size_t(slots.rotation)] : fallback.q;
        out.s = slots.scale != -1 ? values.m_ScaleValues[size_t(slots.scale)] : fallback.s;
    }
}

void SkeletonPoseChainToValues(const Skeleton& skeleton, const SkeletonPose& pose,
                               const NodeValueSlots* bindings, const int32_t* nodeToBinding,
                               ValueArray& values, int32_t node, int32_t stopNode)
{
    int32_t chain[kMaxChain];
    const uint32_t count = ChainBelow(skeleton, node, stopNode, chain, kMaxChain);
    for (uint32_t k = 0; k < count; ++k)
    {
        const int32_t n = chain[k];
        const int32_t binding = nodeToBinding[n];
        if (binding == -1)
            continue;
        const NodeValueSlots& slots = bindings[binding];
        if (slots.position != -1)
            values.m_PositionValues[size_t(slots.position)] = pose[size_t(n)].t;
        if (slots.rotation != -1)
            values.m_QuaternionValues[size_t(slots.rotation)] = pose[size_t(n)].q;
        if (slots.scale != -1)
            values.m_ScaleValues[size_t(slots.scale)] = pose[size_t(n)].s;
    }
}
} // namespace kinrova
