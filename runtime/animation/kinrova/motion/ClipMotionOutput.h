#pragma once

#include "runtime/animation/kinrova/human/Human.h"
#include "runtime/animation/kinrova/math/Xform.h"

// The root motion and humanoid body results of one clip evaluation, as the
// mixers blend them and the avatar turns them back into a delta transform.
namespace kinrova
{
struct alignas(16) ClipMotionOutput
{
    float elapsedTime; // seconds of playback covered; may be negative
    float4 velocity;
    float4 angularVelocity; // rotation vector per second
    Xform previousMotionXform;
    Xform motionXform;
    Xform motionStartXform;
    Xform motionStopXform;
    Xform previousBodyXform;
    Xform leftFootXform;
    Xform rightFootXform;
    Xform targetXform;
    float gravityFactor;
    float horizontalWeight;
    float footSpeeds[4]; // left linear, left angular, right linear, right angular
};

// Which parts an operation touches: the root-motion part when rootMotion;
// the human part when human, its body and target transforms by mask bit 0 and
// its feet by bits 53 and 54.
struct MotionParts
{
    bool rootMotion;
    bool human;
    HumanPoseMask mask;
};

void ResetMotionOutput(ClipMotionOutput& output);
void ClearMotionOutputForBlend(ClipMotionOutput& output);
void CopyMotionOutput(ClipMotionOutput& destination, const ClipMotionOutput& source,
                      const MotionParts& parts);
void AccumulateMotionOutput(ClipMotionOutput& accumulator, const ClipMotionOutput& source,
                            const MotionParts& parts, float w);
// Fills the weight missing below 1 with the identity rotation; translations
// and velocities stay as summed.
void NormalizeMotionOutput(ClipMotionOutput& accumulator, const MotionParts& parts, float weightSum);
// a moves towards b; w ≥ 1 (or NaN) copies b.
void LerpMotionOutput(ClipMotionOutput& a, const ClipMotionOutput& b, const MotionParts& parts, float w);

float4 MotionDeltaTranslation(const ClipMotionOutput& output);
float4 MotionDeltaRotation(const ClipMotionOutput& output);
Xform MotionDeltaXform(const ClipMotionOutput& output);
void SetVelocityFromDelta(ClipMotionOutput& output, float4 translation);
void SetAngularVelocityFromDelta(ClipMotionOutput& output, float4 rotation);
void SetVelocitiesFromDelta(ClipMotionOutput& output, const Xform& delta);
} // namespace kinrova
