/*
 * Processes the audio of the mixer's own effects and describes each as a native effect definition,
 * which GetAudioMixerBuiltInEffect turns into a wrapper on first use. The process callbacks take
 * one interleaved block, pass it on with a gain, a ducking curve or a side-chain mix, and keep
 * their state behind effectData. Sends add into a side-chain buffer that receives and ducks read.
 * The main thread changes gains, levels and parameters while blocks are being mixed, so both sides
 * go through Load and Store. InitializeAudioMixerFader has to run before a fader's flags are set,
 * since it clears the whole record.
 */
#include "runtime/audio/mixer/AudioMixerEffects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"

namespace
{
// The fader and send records are shared with the main thread without a
// lock; every access is one whole value, done atomically so that neither
// side ever reads half a write.
template <class T> T Load(T& value)
{
    // Relaxed order promises whole values but no order between them, so code that reads two fields
    // must accept one old and one new.
    return std::atomic_ref<T>(value).load(std::memory_order_relaxed);
}
template <class T> void Store(T& value, T newValue)
{
    std::atomic_ref<T>(value).store(newValue, std::memory_order_relaxed);
}

// 1 - (1 - a)^(1/b): the per-sample step of a smoother that covers the
// fraction a of a change in b samples.
float SmoothingCoefficient(float a, float b)
{
    // With no samples to spread over, the change happens in one step, and the division below never
    // sees zero.
    if (b <= 0.0f)
        return 1.0f;
    // For a = 0.99 and b = 14400 this gives about 0.0003 of the remaining distance per sample.
    return 1.0f - AudioMixerFastExp2(AudioMixerFastLog2(1.0f - a) / b);
}

// Copies the channels both sides have and silences the rest.
void CopyThrough(const float* in, float* out, unsigned frames, int inChannels, int outChannels)
{
    if (in == out && inChannels == outChannels)
        return;
    // From 2 to 6 channels, frame 1 starts at in[2] and out[6]; its channels 2 to 5 become zero.
    // When the counts differ the buffers must not overlap.
    const int shared = std::min(inChannels, outChannels);
    for (unsigned frame = 0; frame < frames; ++frame)
        for (int c = 0; c < outChannels; ++c)
            out[size_t(frame) * size_t(outChannels) + size_t(c)] =
                c < shared ? in[size_t(frame) * size_t(inChannels) + size_t(c)] : 0.0f;
}

// A held level takes any higher one, waits its hold time, then decays.
void Hold(float level, float& held, float& counter, const AudioMixerFaderRecord& fader)
{
    if (level > held)
    {
        // An equal level does not restart the hold. The counter drops by one per call, and the
        // fader calls once per frame and channel, so holdSamples is a time in frames.
        held = level;
        counter = float(fader.holdSamples);
    }
    else if (counter > 0.0f)
        counter -= 1.0f;
    else
        held *= fader.heldDecay;
}

// ---- the faders
int FaderProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inChannels,
                 int outChannels)
{
    // The record comes from whoever made the DSP; without one, or when the channel counts differ,
    // the block passes unchanged in level.
    auto* fader = static_cast<AudioMixerFaderRecord*>(state->effectData);
    if (fader == nullptr || inChannels != outChannels)
        CopyThrough(in, out, length, inChannels, outChannels);
    else
        ProcessAudioMixerFader(*fader, in, out, length, inChannels);
    return 0;
}

// ---- send and receive
int SendProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inChannels,
                int outChannels)
{
    // The main signal passes at full level whatever the send level is; only the side chain is
    // scaled.
    CopyThrough(in, out, length, inChannels, outChannels);
    auto* levels = static_cast<AudioMixerSendLevels*>(state->effectData);
    float* sideChain = state->sideChainBuffer;
    // An empty block would make the step below divide by zero.
    if (levels == nullptr || sideChain == nullptr || length == 0)
        return 0;
    const float target = Load(levels->level);
    float level = Load(levels->previousLevel);
    // The level glides across the block to avoid a click: from 0 to 1 over 1024 frames it rises by
    // 1/1024 per frame.
    const float step = (target - level) / float(length);
    for (unsigned frame = 0; frame < length; ++frame)
    {
        for (int c = 0; c < inChannels; ++c)
        {
            const size_t i = size_t(frame) * size_t(inChannels) + size_t(c);
            // Adding rather than assigning lets several sends feed one receiver.
            sideChain[i] += in[i] * level;
        }
        level += step;
    }
    // Storing the target instead of the summed level keeps rounding errors from building up over
    // the blocks.
    Store(levels->previousLevel, target);
    return 0;
}

int ReceiveProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inChannels,
                   int outChannels)
{
    // Copying first gives the early return below a finished output block.
    CopyThrough(in, out, length, inChannels, outChannels);
    const float* sideChain = state->sideChainBuffer;
    if (sideChain == nullptr || inChannels != outChannels)
        return 0;
    // Each sample is read before its place is written, so this also works when in and out are the
    // same buffer.
    for (size_t i = 0; i < size_t(length) * size_t(outChannels); ++i)
        out[i] = in[i] + sideChain[i];
    return 0;
}

// ---- duck volume
enum DuckParameter
{
    // These values index both g_DuckParameters and AudioMixerDuckState::values, so a new one needs
    // the same position in the table and room in the array.
    kDuckThreshold,
    kDuckRatio,
    kDuckAttack,
    kDuckRelease,
    kDuckMakeUp,
    kDuckKnee,
    kDuckSideChainMix,
    kDuckParameterCount,
};

NativeAudioEffectParameterDefinition DuckParameterDefinition(const char* name, const char* unit,
                                                             float minimum, float maximum, float defaultValue,
                                                             const char* description,
                                                             float displayScale = 1.0f)
{
    NativeAudioEffectParameterDefinition definition{};
    // The definition was zeroed and one byte is held back, so a name that is too long is cut but
    // still terminated.
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    std::strncpy(definition.unit, unit, sizeof(definition.unit) - 1);
    // Only the pointer is kept, so the text must live as long as the definition; the callers pass
    // literals.
    definition.description = description;
    definition.minimum = minimum;
    definition.maximum = maximum;
    definition.defaultValue = defaultValue;
    definition.displayScale = displayScale;
    definition.displayExponent = 1.0f;
    return definition;
}

// The order must follow DuckParameter. The last entry's display scale of 100 shows a stored mix of
// 1 as 100 %.
NativeAudioEffectParameterDefinition g_DuckParameters[kDuckParameterCount] = {
    DuckParameterDefinition("Threshold", "dB", -80.0f, 0.0f, -10.0f,
                            "Sidechain threshold above which ducking is applied"),
    DuckParameterDefinition("Ratio", "%", 0.2f, 10.0f, 2.0f, "Ducking ratio"),
    DuckParameterDefinition("Attack Time", "s", 0.0f, 10.0f, 0.1f,
                            "Attack time for sidechain level detector"),
    DuckParameterDefinition("Release Time", "s", 0.0f, 10.0f, 0.3f,
                            "Release time for sidechain level detector"),
    DuckParameterDefinition("Make-up Gain", "dB", -80.0f, 40.0f, 0.0f, "Make-up gain"),
    DuckParameterDefinition("Knee", "dB", 0.0f, 50.0f, 10.0f, "Sharpness of compression curve knee"),
    DuckParameterDefinition(
        "Sidechain Mix", "%", 0.0f, 1.0f, 1.0f,
        "Sidechain/source mix. If set to 100% the compressor detects level entirely from the "
        "sidechain signal",
        100.0f),
};

int DuckCreate(AudioEffectState* state)
{
    auto* duck = static_cast<AudioMixerDuckState*>(
        LabelledAlloc(kMemAudio, sizeof(AudioMixerDuckState), kDefaultMemAlignment, 0, "", __LINE__));
    std::memset(duck, 0, sizeof(*duck));
    // Unity makes the meter show 0 dB of gain before the first block has run.
    duck->lastGain = 1.0f;
    for (int i = 0; i < kDuckParameterCount; ++i)
        duck->values[i] = g_DuckParameters[i].defaultValue;
    state->effectData = duck;
    return 0;
}

int DuckRelease(AudioEffectState* state)
{
    LabelledFree(kMemAudio, state->effectData);
    // The other callbacks test for null and then do nothing or report failure.
    state->effectData = nullptr;
    return 0;
}

int DuckSetFloat(AudioEffectState* state, int index, float value)
{
    auto* duck = static_cast<AudioMixerDuckState*>(state->effectData);
    // An index outside the table is ignored and still answered with 0, unlike in DuckGetFloat,
    // which returns 1 for it.
    if (duck != nullptr && index >= 0 && index < kDuckParameterCount)
        Store(duck->values[index], value);
    return 0;
}

int DuckGetFloat(AudioEffectState* state, int index, float* value, char*)
{
    auto* duck = static_cast<AudioMixerDuckState*>(state->effectData);
    if (duck == nullptr || index < 0 || index >= kDuckParameterCount)
        return 1;
    if (value != nullptr)
        *value = Load(duck->values[index]);
    return 0;
}

// The duck's meter: the detected level in decibels of power, then the gain
// it applied last in decibels of amplitude.
int DuckGetMeter(AudioEffectState* state, const char*, float* buffer, int count)
{
    auto* duck = static_cast<AudioMixerDuckState*>(state->effectData);
    if (duck == nullptr || buffer == nullptr)
        return 1;
    // The envelope is a squared signal, hence the factor 10; the gain is an amplitude, hence 20.
    // Entries of the buffer past the second are left untouched.
    const float meter[2] = {10.0f * std::log10(Load(duck->envelope)),
                            20.0f * std::log10(Load(duck->lastGain))};
    for (int i = 0; i < count && i < 2; ++i)
        buffer[i] = meter[i];
    return 0;
}

// The smoothing step for a time constant of seconds over n interleaved
// channels at the rate.
float DuckCoefficient(int channels, float seconds, float rate)
{
    // The envelope moves once per interleaved sample, so the channel count stretches the time: 0.1
    // s of stereo at 48000 Hz is 9600 steps, after which 99 % of a change is covered. A time of
    // zero follows the signal at once.
    const float samples = float(channels) * seconds * rate;
    return samples > 0.0f ? 1.0f - std::pow(0.00999999f, 1.0f / samples) : 1.0f;
}

int DuckProcess(AudioEffectState* state, float* in, float* out, unsigned length, int inChannels,
                int outChannels)
{
    auto* duck = static_cast<AudioMixerDuckState*>(state->effectData);
    if (duck == nullptr || inChannels != outChannels)
    {
        CopyThrough(in, out, length, inChannels, outChannels);
        return 0;
    }
    // One copy for the whole block keeps a parameter set halfway through from giving two different
    // curves within it.
    float values[kDuckParameterCount];
    for (int i = 0; i < kDuckParameterCount; ++i)
        values[i] = Load(duck->values[i]);
    const float rate = float(state->sampleRate);
    const float attack = DuckCoefficient(inChannels, values[kDuckAttack], rate);
    const float release = DuckCoefficient(inChannels, values[kDuckRelease], rate);
    // Scales the envelope so that 1 means "at the threshold": -10 dB gives a factor of 10, which
    // lifts a power of 0.1 to 1.
    const float thresholdScale = std::pow(10.0f, -values[kDuckThreshold] / 10.0f);
    const float makeUp = std::pow(10.0f, values[kDuckMakeUp] / 20.0f);
    const float knee = values[kDuckKnee];
    const float kneeLow = std::pow(10.0f, -knee / 10.0f);
    const float kneeHigh = std::pow(10.0f, knee / 10.0f);
    // The half turns a power ratio into an amplitude gain. Ratio 2 gives -0.25, so a level 10 dB
    // over the threshold is lowered by 5 dB.
    const float exponent = (1.0f / values[kDuckRatio] - 1.0f) * 0.5f;
    const float mix = values[kDuckSideChainMix];
    const float* sideChain = state->sideChainBuffer;
    float envelope = Load(duck->envelope);
    float gain = Load(duck->lastGain);
    for (size_t i = 0; i < size_t(length) * size_t(inChannels); ++i)
    {
        const float x = in[i];
        // Mix 1 listens to the side chain alone and mix 0 to the effect's own input. A missing
        // side chain counts as silence.
        float u = x + ((sideChain != nullptr ? sideChain[i] : 0.0f) - x) * mix;
        // The small constant keeps the detected power above zero, so that silence settles near
        // -110 dB and the logarithms stay finite.
        u = u * u + 1e-11f;
        // A rising power uses the attack step and a falling one the release step.
        envelope += (u - envelope) * (envelope < u ? attack : release) + 1e-16f;
        const float level = envelope * thresholdScale;
        gain = makeUp;
        if (level >= kneeLow)
        {
            if (level < kneeHigh)
            {
                const float w = 10.0f * std::log10(level) + knee;
                // This parabola joins both ends of the knee. With knee 10 and exponent -0.25, a
                // level of -10 dB gives w = 0 and no change, while +10 dB gives w = 20 and
                // 10^-0.25, exactly what the straight branch yields there.
                gain *= std::pow(10.0f, w * w * exponent * 0.025f / (knee > 0.0f ? knee : 1.0f));
            }
            else
                gain *= std::pow(level, exponent);
        }
        out[i] = x * gain;
    }
    Store(duck->envelope, envelope);
    Store(duck->lastGain, gain);
    return 0;
}

NativeAudioEffectDefinition MakeDefinition(const char* name, AudioEffectProcessCallback process,
                                           uint64_t flags)
{
    // Callbacks that are not set afterwards stay null from this zeroing.
    NativeAudioEffectDefinition definition{};
    definition.structSize = sizeof(NativeAudioEffectDefinition);
    definition.parameterStructSize = sizeof(NativeAudioEffectParameterDefinition);
    definition.apiVersion = kAudioEffectHostAPIVersion;
    definition.effectVersion = 1;
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.process = process;
    return definition;
}

NativeAudioEffectDefinition BuiltInDefinition(AudioMixerBuiltInEffect effect)
{
    switch (effect)
    {
    case AudioMixerBuiltInEffect::kEmbeddedFader:
        // Both faders run the same process; what they do depends on the flags in the record they
        // are given.
        return MakeDefinition("EmbeddedFader", &FaderProcess, 0);
    case AudioMixerBuiltInEffect::kVUFader:
        return MakeDefinition("VUFader", &FaderProcess, 0);
    case AudioMixerBuiltInEffect::kSend:
        return MakeDefinition("Send", &SendProcess, 0);
    case AudioMixerBuiltInEffect::kReceive:
        // Flag 1 marks an effect that reads a side chain; the mixer tests the same bit on plug-in
        // effects when it hands out buffers.
        return MakeDefinition("Receive", &ReceiveProcess, 1);
    case AudioMixerBuiltInEffect::kDuckVolume:
    default:
    {
        NativeAudioEffectDefinition definition = MakeDefinition("Duck Volume", &DuckProcess, 1);
        definition.create = &DuckCreate;
        definition.release = &DuckRelease;
        definition.parameterCount = kDuckParameterCount;
        definition.parameters = g_DuckParameters;
        definition.setFloatParameter = &DuckSetFloat;
        definition.getFloatParameter = &DuckGetFloat;
        definition.getFloatBuffer = &DuckGetMeter;
        return definition;
    }
    }
}
} // namespace

float AudioMixerFastExp2(float x)
{
    // At -127 the exponent bits reach zero and the result is exactly 0; going lower would run into
    // the sign bit. There is no upper clamp, so x must stay below 128.
    x = std::max(x, -127.0f);
    const float whole = std::floor(x);
    const float fraction = x - whole;
    float result = 1.0f + 0.6822701f * fraction + 0.31772992f * fraction * fraction;
    int32_t bits = 0;
    std::memcpy(&bits, &result, sizeof(bits));
    // Adding to the exponent field multiplies by 2^whole. For 3.5 the polynomial gives about 1.42
    // and the shift by 3 makes it 11.36, against an exact 11.31.
    bits += int32_t(whole) * (1 << 23);
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

float AudioMixerFastLog2(float x)
{
    int32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(bits));
    // The mask drops the sign bit, so only the magnitude counts, and zero gives -127. For 6 the
    // exponent is 2 and m is 0.5, which gives about 2.585.
    const float exponent = float((bits >> 23) & 0xFF) - 127.0f;
    const float m = float(bits & 0x7FFFFF) / float(1 << 23);
    return exponent + 1.4379071f * m + m * m * (0.19438113f * m - 0.6322882f);
}

float AudioMixerDecibelsToGain(float decibels)
{
    // Written as a negated comparison so that a NaN also ends up silent.
    if (!(decibels > -80.0f))
        return 0.0f;
    return AudioMixerFastExp2(decibels * 0.05f * 3.322996f);
}

float AudioMixerDecibelsToPower(float decibels)
{
    // There is no cut at -80 dB here: -80 still gives about 1e-8, which a threshold needs.
    return AudioMixerFastExp2(decibels * 0.1f * 3.322996f);
}

void InitializeAudioMixerFader(AudioMixerFaderRecord& fader, int sampleRate)
{
    std::memset(&fader, 0, sizeof(fader));
    const float rate = float(sampleRate);
    fader.targetGain = 1.0f;
    fader.currentGain = 1.0f;
    // The power covers 99 % of a change in 0.3 s, and the peak below falls to a tenth in 1.7 s.
    fader.powerCoefficient = SmoothingCoefficient(0.99f, 0.3f * rate);
    fader.peakDecay = 1.0f - SmoothingCoefficient(0.9f, 1.7f * rate);
    // Half a decade per second, so a held level drops to about a third in each second after its
    // hold ends.
    fader.heldDecay = rate > 0.0f ? AudioMixerFastExp2(-0.5f / rate * 3.322996f) : 0.0f;
    // Two seconds of frames.
    fader.holdSamples = 2 * sampleRate;
}

void ProcessAudioMixerFader(AudioMixerFaderRecord& fader, const float* in, float* out, unsigned frames,
                            int channels)
{
    const int32_t flags = Load(fader.flags);
    const size_t samples = size_t(frames) * size_t(channels);
    const float target = Load(fader.targetGain);
    // A target within 0.001 of unity counts as unity and takes the plain copy. The frame test
    // protects the division below.
    if ((flags & AudioMixerFaderRecord::kApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && frames > 0)
    {
        float gain = Load(fader.currentGain);
        const float step = (target - gain) / float(frames);
        for (unsigned frame = 0; frame < frames; ++frame)
        {
            for (int c = 0; c < channels; ++c)
            {
                const size_t i = size_t(frame) * size_t(channels) + size_t(c);
                out[i] = in[i] * gain;
            }
            // Stepping once per frame gives all channels of a frame the same gain.
            gain += step;
        }
        // The glide ends on the target itself, so that a fader sent to 0
        // is silent from its next block on, not nearly so.
        Store(fader.currentGain, target);
    }
    else if (out != in)
        std::memcpy(out, in, sizeof(float) * samples);

    if ((flags & AudioMixerFaderRecord::kMeter) != 0)
    {
        // The record has room for 8 channels; further ones get the gain but are not metered. The
        // meters read out, so they show the level after the gain.
        const int metered = std::min(channels, 8);
        for (unsigned frame = 0; frame < frames; ++frame)
            for (int c = 0; c < metered; ++c)
            {
                AudioMixerFaderRecord::Channel& channel = fader.channels[c];
                const float x = out[size_t(frame) * size_t(channels) + size_t(c)];
                // The tiny constant keeps the value from decaying into denormal numbers, which are
                // slow to compute with.
                channel.power += (x * x - channel.power) * fader.powerCoefficient + 1e-16f;
                const float magnitude = std::fabs(x);
                // The peak jumps up at once and falls off gradually.
                channel.peak =
                    magnitude >= channel.peak ? magnitude : channel.peak * fader.peakDecay + 1e-16f;
                Hold(channel.peak, channel.heldPeak, channel.peakHoldCounter, fader);
                Hold(channel.power, channel.heldPower, channel.powerHoldCounter, fader);
            }
        // The per-channel values are this function's working state; only their maxima are stored
        // atomically for other threads.
        float peak = 0.0f, heldPeak = 0.0f, power = 0.0f, heldPower = 0.0f;
        for (int c = 0; c < metered; ++c)
        {
            peak = std::max(peak, fader.channels[c].peak);
            heldPeak = std::max(heldPeak, fader.channels[c].heldPeak);
            power = std::max(power, fader.channels[c].power);
            heldPower = std::max(heldPower, fader.channels[c].heldPower);
        }
        Store(fader.loudestPeak, peak);
        Store(fader.loudestHeldPeak, heldPeak);
        Store(fader.loudestPower, power);
        Store(fader.loudestHeldPower, heldPower);
    }

    if ((flags & AudioMixerFaderRecord::kDetectSuspension) != 0)
    {
        // Follows the loudest channel of each frame, so one channel that still sounds is enough to
        // keep the mixer awake.
        float power = Load(fader.masterPower);
        for (unsigned frame = 0; frame < frames; ++frame)
        {
            float loudest = 0.0f;
            for (int c = 0; c < channels; ++c)
                loudest = std::max(loudest, std::fabs(out[size_t(frame) * size_t(channels) + size_t(c)]));
            power += (loudest * loudest - power) * fader.powerCoefficient + 1e-16f;
        }
        Store(fader.masterPower, power);
        const int32_t countdown = Load(fader.suspensionCountdown);
        // Only a positive count runs down, and it stops at 0. The -1 that marks a suspended mixer
        // is left alone.
        if (countdown > 0)
            Store(fader.suspensionCountdown, std::max(0, countdown - int32_t(frames)));
    }
}

AudioEffectWrapper& GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect effect)
{
    // One slot per AudioMixerBuiltInEffect value. The slots are filled without a lock, so first
    // uses must not come from two threads at once.
    static AudioEffectWrapper* s_Wrappers[5] = {};
    AudioEffectWrapper*& wrapper = s_Wrappers[int(effect)];
    if (wrapper == nullptr)
        wrapper = AudioEffectWrapper::Create(BuiltInDefinition(effect));
    return *wrapper;
}
