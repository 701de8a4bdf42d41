/*
 * Reads transforms and human poses out of a clip through its human curve index, maps playable time
 * to clip time, and checks a raw block before it is used as a clip. The transform and pose readers
 * share two templates that differ only in where a curve's value comes from: live sampling, start
 * or stop values, or a caller's array. They index without bounds tests, so they rely on the
 * conditions CheckClipMotionConstant establishes.
 */
#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/foundation/logging/Logging.h"

namespace kinrova
{
using namespace math;

namespace
{
// Reads seven consecutive index entries from first, three for translation and four for rotation.
// For first 14 and k 5, entry 19 supplies q[2]. The value callback is called only for entries that
// name a curve, so a group with none yields the identity without touching the value source.
template <class Value> Xform TransformOf(const ClipMotionConstant& constant, int32_t first, Value value)
{
    float4 t{0, 0, 0, 0}, q{0, 0, 0, 1};
    for (int32_t k = 0; k < 7; ++k)
    {
        const int32_t curve = constant.humanCurveIndex[first + k];
        if (curve < 0)
            continue;
        if (k < 3)
            t[k] = value(uint32_t(curve));
        else
            q[k - 3] = value(uint32_t(curve));
    }
    // The four rotation parts come from independent curves, so together they need not have unit
    // length.
    return Xform{t, Normalize(q), Splat(1.0f)};
}

// Follows the fixed layout of the human curve index: the root at 7, goals from 14, muscles from
// 42, left fingers from 94, right fingers from 114 and translation offsets from 134. The motion
// group at 0 is not part of the pose and is not read. The literal offsets must change together
// with that layout.
template <class Value> void ReadPose(const ClipMotionConstant& constant, Value value, HumanPose& pose)
{
    const auto at = [&](int32_t entry)
    {
        const int32_t curve = constant.humanCurveIndex[entry];
        return curve >= 0 ? value(uint32_t(curve)) : 0.0f;
    };
    pose.rootX = TransformOf(constant, kRootCurveGroup, value);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        pose.goals[g].goalX = TransformOf(constant, kGoalCurveGroup + 7 * g, value);
    for (int32_t m = 0; m < kHumanMuscleCount; ++m)
        pose.muscles[m] = at(42 + m);
    for (int32_t i = 0; i < kHandDoFCount; ++i)
    {
        pose.leftHandPose.doFArray[i] = at(94 + i);
        pose.rightHandPose.doFArray[i] = at(114 + i);
    }
    // Three entries for each offset: i = 1 reads 137, 138 and 139.
    for (int32_t i = 0; i < kTranslationDoFCount; ++i)
        pose.translationDoF[i] = float4{at(134 + 3 * i), at(135 + 3 * i), at(136 + 3 * i), 0};
}

bool Finite(float x)
{
    return std::isfinite(x);
}
} // namespace

// For a window from 1 to 3, a looping time of 2.25 with no phase gives n = 0.25, clip time 1.5 and
// 2 whole cycles; a negative speed turns n into 0.75 and the clip time into 2.5.
ClipSampleTime ComputeClipSampleTime(bool looping, bool timeIsNegative, float time, float windowStart,
                                     float windowEnd, float phaseOffset, float speed)
{
    float whole;
    // modf keeps the sign of its argument, which is why negative times need 1 added below: -0.25
    // without a phase becomes 0.75. The whole part is returned for clips that do not loop as well.
    const float fraction = std::modf(time + phaseOffset, &whole);
    float n;
    if (looping)
        n = timeIsNegative ? fraction + 1 : fraction;
    else
        n = Clamp(time, 0.0f, 1.0f);
    if (SignBit(speed))
        n = 1 - n;
    const float length = windowEnd - windowStart;
    return ClipSampleTime{windowStart + length * n, length, n, whole};
}

// One mapped curve out of seven is enough, since TransformOf fills in the rest with defaults.
bool HasMotionCurves(const ClipMotionConstant& constant)
{
    for (int32_t k = 0; k < 7; ++k)
        if (constant.humanCurveIndex[kMotionCurveGroup + k] != -1)
            return true;
    return false;
}

bool HasRootCurves(const ClipMotionConstant& constant)
{
    for (int32_t k = 0; k < 7; ++k)
        if (constant.humanCurveIndex[kRootCurveGroup + k] != -1)
            return true;
    return false;
}

uint32_t GetClipCurveCount(const ClipMotionConstant& constant)
{
    return constant.curves.IsNull() ? 0 : constant.curves->CurveCount();
}

// Samples up to seven curves at the same time value. This moves the shared sample memory to that
// time; after the first read, the repeated time needs no more of the stream.
Xform SampleMotionXform(const ClipMotionConstant& constant, ClipSampleMemory& memory, float time)
{
    return TransformOf(constant, kMotionCurveGroup,
                       [&](uint32_t curve)
                       { return SampleClipCurve(*constant.curves, time, memory, curve); });
}

Xform SampleRootXform(const ClipMotionConstant& constant, ClipSampleMemory& memory, float time)
{
    return TransformOf(constant, kRootCurveGroup,
                       [&](uint32_t curve)
                       { return SampleClipCurve(*constant.curves, time, memory, curve); });
}

Xform SampleGoalXform(const ClipMotionConstant& constant, ClipSampleMemory& memory, int32_t goal, float time)
{
    return TransformOf(constant, kGoalCurveGroup + 7 * goal,
                       [&](uint32_t curve)
                       { return SampleClipCurve(*constant.curves, time, memory, curve); });
}

// Start and stop transforms come from the stored pairs, so they leave the sample memory alone and
// cost no stream reads. The pairs must cover every clip curve, as an index is used without a test.
Xform MotionStartXform(const ClipMotionConstant& constant)
{
    return TransformOf(constant, kMotionCurveGroup,
                       [&](uint32_t curve) { return constant.startStopValues[curve].start; });
}

Xform MotionStopXform(const ClipMotionConstant& constant)
{
    return TransformOf(constant, kMotionCurveGroup,
                       [&](uint32_t curve) { return constant.startStopValues[curve].stop; });
}

Xform RootStartXform(const ClipMotionConstant& constant)
{
    return TransformOf(constant, kRootCurveGroup,
                       [&](uint32_t curve) { return constant.startStopValues[curve].start; });
}

Xform RootStopXform(const ClipMotionConstant& constant)
{
    return TransformOf(constant, kRootCurveGroup,
                       [&](uint32_t curve) { return constant.startStopValues[curve].stop; });
}

// values must have an element for each clip curve that the human index names, in clip curve order.
void ReadHumanPoseFromValues(const ClipMotionConstant& constant, const float* values, HumanPose& pose)
{
    ReadPose(
        constant, [values](uint32_t curve) { return values[curve]; }, pose);
}

void ReadHumanPoseFromStartValues(const ClipMotionConstant& constant, HumanPose& pose)
{
    ReadPose(
        constant, [&](uint32_t curve) { return constant.startStopValues[curve].start; }, pose);
}

namespace
{
// The byte range [begin, begin + size) of the block, or refused.
struct Block
{
    const uint8_t* begin;
    const uint8_t* end;

    // p is compared with end before the subtraction, so the distance cannot be negative when it is
    // cast. Comparing the remaining bytes with size avoids an addition that could overflow: at
    // byte 96 of a 100-byte block, 8 bytes are refused because 4 remain.
    bool Holds(const void* pointer, uint64_t size, size_t alignment) const
    {
        const uint8_t* p = static_cast<const uint8_t*>(pointer);
        return p != nullptr && p >= begin && p <= end && uint64_t(end - p) >= size &&
               reinterpret_cast<uintptr_t>(p) % alignment == 0;
    }
    // An offset field's target may lie anywhere: check its distance first,
    // so that no pointer outside the block is formed.
    template <class T>
    bool Target(const OffsetPtr<T>& field, uint64_t size, size_t alignment, const T*& out) const
    {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(&field);
        const int64_t offset = field.GetOffset();
        // An offset of 0 means null and is refused, so callers with an optional or empty array
        // must test for that first.
        if (offset == 0)
            return false;
        const int64_t from = int64_t(at - begin);
        // The offset counts from the field itself: a field at byte 40 of a 100-byte block may
        // reach from -40 to 60. Negating from rather than offset keeps the smallest 64-bit value
        // from overflowing.
        if (offset < -from || offset > int64_t(end - at))
            return false;
        out = reinterpret_cast<const T*>(at + offset);
        return Holds(out, size, alignment);
    }
};

bool Fail(const char* why)
{
    ErrorString(std::string("Animation clip refused: ").append(why).c_str());
    return false;
}

// Walks the stream frame by frame, each 8 bytes of header plus 20 per key, so a frame with one key
// takes 28. An empty stream passes without its offset being looked at. The position grows by at
// least a header each round, so the loop ends even when frames have no keys.
bool CheckStream(const Block& block, const StreamedCurves& streamed)
{
    if (streamed.streamDataCount == 0)
        return true;
    const uint32_t* words = nullptr;
    if (!block.Target(streamed.streamData, uint64_t(streamed.streamDataCount) * 4, 4, words))
        return false;
    const uint8_t* stream = reinterpret_cast<const uint8_t*>(words);
    const uint64_t end = uint64_t(streamed.streamDataCount) * 4;
    uint64_t position = 0;
    float previous = -INFINITY;
    while (position < end)
    {
        if (position + sizeof(StreamedFrameHeader) > end)
            return false;
        StreamedFrameHeader header;
        std::memcpy(&header, stream + position, sizeof(header));
        // NaN needs its own test because it compares false with everything. Equal times are
        // accepted, and the initial -infinity lets the first frame have any other time.
        if (std::isnan(header.frameTime) || header.frameTime < previous)
            return false;
        previous = header.frameTime;
        // Computed in 64 bits, so even the largest key count cannot wrap and appear to fit.
        const uint64_t keysEnd = position + sizeof(header) + uint64_t(header.keyCount) * sizeof(StreamedKey);
        if (keysEnd > end)
            return false;
        for (uint32_t k = 0; k < header.keyCount; ++k)
        {
            uint32_t curve;
            std::memcpy(&curve, stream + position + sizeof(header) + uint64_t(k) * sizeof(StreamedKey), 4);
            // Keys may name streamed curves only, so the limit is the streamed count and not the
            // clip's total.
            if (curve >= streamed.curveCount)
                return false;
        }
        position = keysEnd;
    }
    return true;
}
} // namespace

// The checks build on each other: the fixed part must fit before any field is read, and the curves
// must be located before their counts can be used. The first failure logs its reason and ends the
// check.
bool CheckClipMotionConstant(const void* data, size_t size)
{
    const Block block{static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size};
    if (data == nullptr || !block.Holds(data, sizeof(ClipMotionConstant), 16))
        return Fail("the block is too short or misaligned");
    const auto& constant = *static_cast<const ClipMotionConstant*>(data);
    const ClipCurves* curves = nullptr;
    if (!block.Target(constant.curves, sizeof(ClipCurves), 8, curves))
        return Fail("its curves lie outside the block");
    if (!CheckStream(block, curves->streamed))
        return Fail("its key stream is damaged");
    const DenseCurves& dense = curves->dense;
    if (dense.curveCount > 0)
    {
        const float* samples = nullptr;
        // The product is taken in 64 bits and must match exactly: 30 frames of 4 curves need 120
        // samples, or 480 bytes. At least one frame is required once there are dense curves.
        if (dense.frameCount == 0 || uint64_t(dense.frameCount) * dense.curveCount != dense.sampleCount ||
            !block.Target(dense.samples, uint64_t(dense.sampleCount) * 4, 4, samples) ||
            !Finite(dense.framesPerSecond) || !Finite(dense.firstFrameTime))
            return Fail("its dense curves are damaged");
    }
    const ConstantCurves& constants = curves->constant;
    const float* values = nullptr;
    if (constants.valueCount > 0 &&
        !block.Target(constants.values, uint64_t(constants.valueCount) * 4, 4, values))
        return Fail("its constants lie outside the block");
    // Summed in 64 bits so that a huge total cannot wrap to a small one. The 32-bit startStopCount
    // below can then never equal a total that CurveCount could not represent.
    const uint64_t count = uint64_t(curves->streamed.curveCount) + dense.curveCount + constants.valueCount;
    for (int32_t i = 0; i < kHumanCurveCount; ++i)
        if (constant.humanCurveIndex[i] < -1 || constant.humanCurveIndex[i] >= int64_t(count))
            return Fail("a human curve names no curve of the clip");
    const StartStopValue* pairs = nullptr;
    // An exact match makes every human curve index accepted above valid for the pairs too. A clip
    // without curves may leave the pointer null.
    if (constant.startStopCount != count ||
        (count > 0 && !block.Target(constant.startStopValues, count * sizeof(StartStopValue), 4, pairs)))
        return Fail("its start and stop values do not cover its curves");
    const float* references = nullptr;
    // Null is allowed here, and additive evaluation then falls back to the start values.
    if (!constant.referenceValues.IsNull() &&
        (constant.referenceCount != count ||
         !block.Target(constant.referenceValues, count * 4, 4, references)))
        return Fail("its reference values do not cover its curves");
    if (!Finite(constant.windowStart) || !Finite(constant.windowEnd) ||
        !Finite(constant.headingOffsetDegrees) || !Finite(constant.heightOffset) ||
        !Finite(constant.phaseOffset))
        return Fail("its time window or offsets are not finite");
    // The settings are read as booleans, so each byte must be 0 or 1.
    uint8_t settings[offsetof(ClipMotionConstant, heightFromLowestFoot) -
                     offsetof(ClipMotionConstant, mirrored) + 1];
    // Copied as raw bytes because reading a bool that holds anything but 0 or 1 is undefined. The
    // range covers the ten settings from mirrored to heightFromLowestFoot, so a setting added
    // outside it would go unchecked.
    std::memcpy(settings, static_cast<const uint8_t*>(data) + offsetof(ClipMotionConstant, mirrored),
                sizeof(settings));
    for (uint8_t setting : settings)
        if (setting > 1)
            return Fail("its settings are damaged");
    return true;
}
} // namespace kinrova
