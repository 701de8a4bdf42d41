#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/animation/kinrova/values/ValueArray.h"

// Filling value arrays from sampled clip curves and from skeleton poses, and
// poses from values.
namespace kinrova
{
// Per value slot of each kind, the index of the value's first curve in a
// clip's sample buffer (-1: the clip does not animate it). A rotation slot
// bound only to Euler curves reads eulers and the rotation order (0 ... 5).
struct ValueArrayCurveMap
{
    const int16_t* positions;
    const int16_t* quaternions;
    const int16_t* eulers;
    const int16_t* eulerOrders;
    const int16_t* scales;
    const int16_t* floats;
    const int16_t* ints;
};

// A table of object references read by int values: entry k is the i32 at
// byte k × stride; an entry past count reads 0 (no object).
struct ValueObjectTable
{
    const uint8_t* entries = nullptr;
    uint32_t count = 0;
    uint32_t stride = 0;
};

// Every value with a curve is read from samples (its mask byte set to 1);
// every other takes its default and the default mask byte.
void ValueArrayFromClipCurves(const ValueArray& defaults, const float* samples, const ValueArrayCurveMap& map,
                              ValueArray& destination, ValueArrayMask& destinationMask,
                              uint8_t defaultMaskByte, const ValueObjectTable& objects);

// A rotation from Euler angles in degrees in one of the six rotation orders.
float4 EulerToQuaternion(float4 degrees, int32_t order);

// The value slots of one skeleton node's transform (-1: not bound).
struct NodeValueSlots
{
    int32_t position;
    int32_t rotation;
    int32_t scale;
};

// Every node's transform into the values its slots name.
void SkeletonPoseToValues(const SkeletonPose& pose, const NodeValueSlots* slots, ValueArray& values);
// The nodes from the topmost ancestor below the stop node down to node take
// their bound values, or, where a slot is -1, the default pose entry of
// their binding (nodeToBinding gives it; -1: the node is skipped).
void ValuesToSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                               const ValueArray& values, const NodeValueSlots* bindings,
                               const int32_t* nodeToBinding, SkeletonPose& pose, int32_t node,
                               int32_t stopNode);
// The reverse: the chain's node transforms into their bound values.
void SkeletonPoseChainToValues(const Skeleton& skeleton, const SkeletonPose& pose,
                               const NodeValueSlots* bindings, const int32_t* nodeToBinding,
                               ValueArray& values, int32_t node, int32_t stopNode);
} // namespace kinrova
