#pragma once

#include "runtime/animation/kinrova/values/ValueArray.h"

// Blending of value arrays of one constant, as the mixers and layers of the
// playables use it. Bools are never blended.
namespace kinrova
{
// For every value whose input-mask byte is set: the first input (ready byte
// clear) starts the sum at 0 (ints at weight -1); floats, positions and scales
// add w × input, quaternions add it on the sum's hemisphere; an int takes the
// input whose weight is greater than every earlier one.
void ValueArrayWeightedAccumulate(ValueArray& result, ValueArrayWeight& weights, ValueArrayMask& readyMask,
                                  const ValueArray& input, const ValueArrayMask& inputMask, float w);
// Fills the weight below 1 of every ready value from defaults (when given),
// then normalises every ready quaternion.
void ValueArrayCompleteWithDefaults(ValueArray& result, const ValueArrayMask& readyMask,
                                    const ValueArrayWeight& weights, const ValueArray* defaults);
// One layer over the output: additive or override with weight w, for every
// value in the layer mask; a value whose untouched byte is set starts from
// its default. Every handled value clears its untouched byte.
void ValueArrayLayerBlend(const ValueArray& defaults, const ValueArray& layer,
                          const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                          ValueArrayMask& untouchedMask, float w);
// values -= reference (quaternions: conj(reference) ⊗ value).
void ValueArraySubtractReference(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
// output += w × (a - b) (quaternions: output ⊗ the weighted conj(b) ⊗ a).
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& output,
                                     const ValueArrayMask& mask, float w);
} // namespace kinrova
