#pragma once

#include <cstdint>

#include "runtime/audio/AudioEffectWrapper.h"

// The mixer's own effects as native effect definitions ("EmbeddedFader",
// "VUFader", "Send", "Receive", "Duck Volume") and the fast arithmetic they
// and the mixer's update share.

// 2^x from the exponent and a quadratic over the fraction (x clamped below at -127).
float AudioMixerFastExp2(float x);
// log2 from the exponent and a cubic over the mantissa fraction.
float AudioMixerFastLog2(float x);
// Decibels to a linear gain: 0 at or below -80 dB.
float AudioMixerDecibelsToGain(float decibels);
// Decibels to a power ratio, 10^(dB / 10), for thresholds.
float AudioMixerDecibelsToPower(float decibels);

// The gain and meter state of a group (256 bytes). The mixer thread's fader
// process and the main thread share it without a lock, each value read and
// written whole.
struct AudioMixerFaderRecord
{
    enum Flags : int32_t
    {
        kApplyGain = 1,
        kMeter = 2,
        kDetectSuspension = 4,
    };
    struct Channel
    {
        float peak;
        float heldPeak;
        float peakHoldCounter;
        float power;
        float heldPower;
        float powerHoldCounter;
    };

    float targetGain;
    float currentGain;
    float powerCoefficient;
    float peakDecay;
    float heldDecay;
    float masterPower;
    int32_t holdSamples;
    int32_t flags;
    int32_t suspensionCountdown;
    Channel channels[8];
    float loudestPeak;
    float loudestHeldPeak;
    float loudestPower;
    float loudestHeldPower;
    float spare[3];
};
static_assert(sizeof(AudioMixerFaderRecord) == 256);

// Unity gain, the meter coefficients for the sample rate, no flags.
void InitializeAudioMixerFader(AudioMixerFaderRecord& fader, int sampleRate);
// One interleaved block through the fader (what its DSPs run).
void ProcessAudioMixerFader(AudioMixerFaderRecord& fader, const float* in, float* out, unsigned frames,
                            int channels);

// What a "Send" reads of the effect it belongs to (its level, linear).
struct AudioMixerSendLevels
{
    float level;
    float previousLevel;
};

enum class AudioMixerBuiltInEffect
{
    kEmbeddedFader,
    kVUFader,
    kSend,
    kReceive,
    kDuckVolume,
};
// The wrapper of a built-in effect, made on first use and kept.
AudioEffectWrapper& GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect effect);

// The state of a "Duck Volume" instance (64 bytes, audio label).
struct AudioMixerDuckState
{
    float envelope;
    float lastGain;
    float values[7]; // threshold, ratio, attack, release, make-up, knee, side-chain mix
    float spare[7];
};
static_assert(sizeof(AudioMixerDuckState) == 64);
