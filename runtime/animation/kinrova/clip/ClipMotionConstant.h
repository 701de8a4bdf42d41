#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/animation/kinrova/clip/ClipCurves.h"
#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/names/HumanCurveNames.h"

// One clip as evaluation reads it: its curves, which of them carry the human
// curves, start and stop values, the loop's closing pose, the start of body
// and feet, the time window and the clip's settings. The offsets are the
// stored format's.
namespace kinrova
{
struct StartStopValue
{
    float start;
    float stop;
};

struct alignas(16) ClipMotionConstant
{
    HumanPose stopToStartPose;
    Xform bodyStart;
    Xform leftFootStart; // relative to bodyStart
    Xform rightFootStart;
    uint8_t unread0[16];
    OffsetPtr<ClipCurves> curves;
    float windowStart;
    float windowEnd;
    float headingOffsetDegrees;
    float heightOffset;
    float phaseOffset;
    uint32_t unread1;
    int32_t humanCurveIndex[kHumanCurveCount]; // clip curve of each human curve, or -1
    uint32_t startStopCount;
    OffsetPtr<StartStopValue> startStopValues; // one per clip curve
    uint32_t referenceCount;
    uint32_t padding;
    OffsetPtr<float> referenceValues; // one per clip curve, or null
    bool mirrored;
    bool looping;
    bool blendLoop;
    bool bakeRotation;
    bool bakeHeight;
    bool bakeHorizontal;
    bool orientationFromStart;
    bool heightFromStart;
    bool horizontalFromStart;
    bool heightFromLowestFoot;
};
static_assert(offsetof(ClipMotionConstant, bodyStart) == 1072 &&
              offsetof(ClipMotionConstant, curves) == 1232 &&
              offsetof(ClipMotionConstant, windowStart) == 1240 &&
              offsetof(ClipMotionConstant, phaseOffset) == 1256 &&
              offsetof(ClipMotionConstant, humanCurveIndex) == 1264 &&
              offsetof(ClipMotionConstant, startStopCount) == 1884 &&
              offsetof(ClipMotionConstant, startStopValues) == 1888 &&
              offsetof(ClipMotionConstant, referenceCount) == 1896 &&
              offsetof(ClipMotionConstant, referenceValues) == 1904 &&
              offsetof(ClipMotionConstant, mirrored) == 1912 &&
              offsetof(ClipMotionConstant, heightFromLowestFoot) == 1921);

// The first entries of the transform groups of the human curve index.
constexpr int32_t kMotionCurveGroup = 0;
constexpr int32_t kRootCurveGroup = 7;
constexpr int32_t kGoalCurveGroup = 14; // + 7 per goal

struct ClipSampleTime
{
    float clipTime;
    float length; // windowEnd - windowStart
    float normalizedTime;
    float wholeCycles;
};
// Normalised playable time to clip time: looping clips wrap (a negative
// time counts from the end), others clamp and ignore the phase; a negative
// speed runs the clip backward.
ClipSampleTime ComputeClipSampleTime(bool looping, bool timeIsNegative, float time, float windowStart,
                                     float windowEnd, float phaseOffset, float speed);

bool HasMotionCurves(const ClipMotionConstant& constant);
bool HasRootCurves(const ClipMotionConstant& constant);
uint32_t GetClipCurveCount(const ClipMotionConstant& constant);

// A group's seven curves as a transform: missing translation and rotation
// parts 0, a missing w 1, the rotation normalised, scale 1.
Xform SampleMotionXform(const ClipMotionConstant& constant, ClipSampleMemory& memory, float time);
Xform SampleRootXform(const ClipMotionConstant& constant, ClipSampleMemory& memory, float time);
Xform SampleGoalXform(const ClipMotionConstant& constant, ClipSampleMemory& memory, int32_t goal, float time);
Xform MotionStartXform(const ClipMotionConstant& constant);
Xform MotionStopXform(const ClipMotionConstant& constant);
Xform RootStartXform(const ClipMotionConstant& constant);
Xform RootStopXform(const ClipMotionConstant& constant);

// The pose's root, goal transforms, muscles, finger values and translation
// offsets from values indexed by clip curve (the goals' weights stay).
void ReadHumanPoseFromValues(const ClipMotionConstant& constant, const float* values, HumanPose& pose);
void ReadHumanPoseFromStartValues(const ClipMotionConstant& constant, HumanPose& pose);

// Whether size bytes at data (16-byte aligned) hold a clip that evaluation
// may read: every offset and count inside the block, the stream's frames
// whole and in time order with keys of streamed curves, curve indices below
// the clip's curve count, finite windows and offsets. A bad clip is logged
// once and refused.
bool CheckClipMotionConstant(const void* data, size_t size);
} // namespace kinrova
