/*
 * Turns a mixer constant into a live tree of kit channel groups and DSPs and drives it frame by
 * frame. CreateAudioMixerMemory builds groups, side-chain buffers, effects and meters in that
 * order and ends with a first update. UpdateAudioMixerMemory blends the snapshot values, lays
 * script values over them, passes on what changed and suspends a mixer that has gone quiet. Fader
 * records, send levels and effect state flags are shared with the mixer thread, so they are
 * accessed as whole values. AudioMixerPlayback owns one such memory and routes its master group;
 * the constant must outlive both.
 */
#include "runtime/audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/audio/AudioManager.h"
#include "runtime/foundation/logging/Logging.h"

namespace
{
const char* const kMixerSource = "Runtime/Audio/mixer/audiomixerruntime";
// Marks a value that was never applied or set. It compares unequal to every finite value, and an
// exposed parameter holding it leaves the snapshot's value in charge.
constexpr float kUnset = -std::numeric_limits<float>::infinity();

// Kit failures here are printed and the work goes on.
bool MixerCall(FMOD_RESULT result, int line)
{
    // The result lets callers chain calls with && and stop at the first failure.
    if (result == FMOD_OK)
        return true;
    ConsolePrintf("FMOD error in %s line %d: code=%s (%d)\n", kMixerSource, line, FMOD_ErrorString(result),
                  int(result));
    return false;
}
// A macro, so that the printed line is that of the kit call and not of MixerCall.
#define MIXER_CALL(call) MixerCall((call), __LINE__)

template <class T> void StoreShared(T& value, T newValue)
{
    // The counterpart of Store in the effects: the DSPs read these fields while this thread writes
    // them.
    std::atomic_ref<T>(value).store(newValue, std::memory_order_relaxed);
}
template <class T> T LoadShared(T& value)
{
    return std::atomic_ref<T>(value).load(std::memory_order_relaxed);
}

bool IsBuiltInWithoutBypass(int32_t type)
{
    // Creation builds no dry path around these three. For a send, the wet level is instead the
    // level at which it adds to its side chain.
    return type == kAudioMixerEffectDuckVolume || type == kAudioMixerEffectReceive ||
           type == kAudioMixerEffectSend;
}

// The wrapper of a plug-in effect by name among the native plug-ins.
AudioEffectWrapper* FindPluginWrapper(const char* name)
{
    AudioManager* audio = GetAudioManagerPtr();
    // A plug-in index past the end gives an empty name, which is caught here as "not found".
    if (audio == nullptr || name == nullptr || name[0] == '\0')
        return nullptr;
    int count = 0;
    AudioEffectWrapper** wrappers = audio->GetEffectWrappers(count);
    for (int i = 0; i < count; ++i)
        if (wrappers[i] != nullptr && std::strcmp(wrappers[i]->GetName(), name) == 0)
            return wrappers[i];
    return nullptr;
}

FMOD::DSP* Instantiate(AudioEffectWrapper& wrapper, FMOD::System* system, void* data, float* sideChain)
{
    return wrapper.Instantiate(system, data, sideChain, nullptr);
}

// Walks from the group up through its parents and reports whether the group itself or one above it
// has the flag. The walk ends at an index outside the table, such as the master's -1, so the
// parents must not form a loop.
bool GroupMutedByAncestry(const AudioMixerConstant& constant, uint32_t group, bool solo)
{
    for (int32_t g = int32_t(group); g >= 0 && uint32_t(g) < constant.groups.count;
         g = constant.groups[size_t(g)].parentIndex)
    {
        const AudioMixerGroupConstant& record = constant.groups[size_t(g)];
        if (solo ? record.solo != 0 : record.mute != 0)
            return true;
    }
    return false;
}
} // namespace

float AudioMixerTransitionValue(uint32_t type, float start, float target, float t)
{
    // Equal ends need no curve; this also keeps two equal infinities from producing NaN in the
    // subtraction.
    if (start == target)
        return target;
    const float delta = target - start;
    // From 0 to -80 at t = 0.25, linear gives -20, smooth -12.5, squared -5 and square root -40.
    switch (type)
    {
    case kAudioMixerTransitionLinear:
        return start + t * delta;
    case kAudioMixerTransitionSmooth:
    {
        const float c = std::clamp(t, 0.0f, 1.0f);
        return start + (3.0f * c * c - 2.0f * c * c * c) * delta;
    }
    case kAudioMixerTransitionSquared:
        return start + t * t * delta;
    case kAudioMixerTransitionSquareRoot:
        return start + std::sqrt(t) * delta;
    case kAudioMixerTransitionJumpAtStart:
        // Jumps as soon as any time has passed.
        return t > 1e-9f ? target : start;
    case kAudioMixerTransitionJumpAtEnd:
        // Holds the start until t reaches exactly 1, which the update's clamp guarantees at the
        // end of a transition.
        return t < 1.0f ? start : target;
    default:
        // An unknown type gives 0 rather than either end.
        return 0.0f;
    }
}

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system,
                                         kinrova::memory::Allocator& allocator, int startSnapshot,
                                         bool suspensionEnabled)
{
    if (system == nullptr || constant.groups.count == 0)
        return nullptr;
    auto* memory = allocator.AllocateArray<AudioMixerMemory>(1, 16);
    if (memory == nullptr)
        return nullptr;
    const uint32_t groupCount = constant.groups.count;
    const uint32_t effectCount = constant.effects.count;
    // Kept as a pointer and read again when groups are muted, so the constant must outlive this
    // memory.
    memory->constant = &constant;
    memory->groupCount = groupCount;
    memory->effectCount = effectCount;
    memory->groups = allocator.AllocateArray<FMOD::ChannelGroup*>(groupCount, 16);
    memory->vuFaders = allocator.AllocateArray<FMOD::DSP*>(groupCount, 16);
    memory->embeddedFaders = allocator.AllocateArray<AudioMixerFaderRecord>(groupCount, 16);
    memory->meters = allocator.AllocateArray<AudioMixerFaderRecord>(groupCount, 16);
    // The steps below test DSPs, buffers and connections for null before anything has written
    // them, so these arrays have to start out zeroed.
    memory->effects = allocator.AllocateArray<AudioMixerEffectMemory>(effectCount, 16);
    memory->muted = allocator.AllocateArray<uint8_t>(groupCount, 16);

    // A permanently silent parent. The master hangs under it until its output is routed, and muted
    // groups later hand it out in place of their own channel group.
    MIXER_CALL(system->createChannelGroup("MuteGroup", &memory->muteGroup));
    if (memory->muteGroup != nullptr)
        MIXER_CALL(memory->muteGroup->setMute(true));

    int rate = 0, outputChannels = 0;
    // Without a usable format, 48000 Hz and 8 channels stand in, so that the coefficients and
    // buffer sizes below stay meaningful.
    if (system->getSoftwareFormat(&rate, nullptr, &outputChannels, nullptr, nullptr, nullptr) != FMOD_OK ||
        rate <= 0 || outputChannels <= 0)
    {
        rate = 48000;
        outputChannels = 8;
    }
    unsigned bufferLength = 0;
    int bufferCount = 0;
    MIXER_CALL(system->getDSPBufferSize(&bufferLength, &bufferCount));
    memory->sampleRate = rate;
    memory->outputChannels = outputChannels;
    memory->dspBufferLength = bufferLength;

    // Groups: every meter record starts at unity gain and applies the
    // group's gain; the master's also meters.
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        // Has to come before the flags are set, because it zeroes the record.
        InitializeAudioMixerFader(memory->meters[g], rate);
        if (g == 0)
            memory->meters[g].flags |= AudioMixerFaderRecord::kMeter;
        memory->meters[g].flags |= AudioMixerFaderRecord::kApplyGain;
        MIXER_CALL(system->createChannelGroup(constant.GetGroupName(g), &memory->groups[g]));
        const int32_t parent = constant.groups[g].parentIndex;
        // Groups are created in index order, so a parent has to come before its children in the
        // constant; a later parent would still be null here and the group would not be attached.
        FMOD::ChannelGroup* above = g == 0 || parent < 0 || uint32_t(parent) >= groupCount
                                        ? memory->muteGroup
                                        : memory->groups[size_t(parent)];
        if (above != nullptr && memory->groups[g] != nullptr)
            MIXER_CALL(above->addGroup(memory->groups[g]));
    }

    // Side-chain buffers, one slice per receiving effect in effect order.
    const size_t slice = size_t(outputChannels) * size_t(bufferLength);
    // A slice holds one whole output block: 8 channels of 1024 frames take 8192 floats.
    memory->sideChainPool = allocator.AllocateArray<float>(size_t(constant.sideChainBufferCount) * slice, 16);
    uint32_t slicesGiven = 0;
    // All slices are given out before any effect DSP is made, because a send needs its target's
    // buffer even when the target comes later in the list.
    for (uint32_t e = 0; e < effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        bool receives = effect.type == kAudioMixerEffectDuckVolume || effect.type == kAudioMixerEffectReceive;
        if (effect.type >= kAudioMixerEffectFirstPlugin)
        {
            AudioEffectWrapper* wrapper = FindPluginWrapper(
                constant.GetPluginEffectName(uint32_t(effect.type - kAudioMixerEffectFirstPlugin)));
            // Bit 1 is how a plug-in declares that it reads a side chain; the two built-in
            // receivers are known by type.
            receives = wrapper != nullptr && (wrapper->GetDefinition().flags & 1) != 0;
        }
        // Receivers beyond the constant's buffer count get no slice, and sends aimed at them are
        // then left out.
        if (receives && slicesGiven < constant.sideChainBufferCount && memory->sideChainPool != nullptr)
            memory->effects[e].sideChainBuffer = memory->sideChainPool + size_t(slicesGiven++) * slice;
    }

    // Effect DSPs.
    for (uint32_t e = 0; e < effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        AudioMixerEffectMemory& runtime = memory->effects[e];
        // An effect with an invalid group index goes to the master.
        const uint32_t group = effect.groupIndex < groupCount ? effect.groupIndex : 0;
        // Set for a send without a buffer to feed: it is deliberately left without a DSP, and the
        // failure message below is skipped.
        bool silent = false;
        switch (effect.type)
        {
        case kAudioMixerEffectDuckVolume:
            runtime.dsp = Instantiate(GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect::kDuckVolume),
                                      system, nullptr, runtime.sideChainBuffer);
            break;
        case kAudioMixerEffectReceive:
            runtime.dsp = Instantiate(GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect::kReceive), system,
                                      nullptr, runtime.sideChainBuffer);
            break;
        case kAudioMixerEffectSend:
        {
            const uint32_t target = effect.sendTargetEffectIndex;
            float* buffer = target < effectCount ? memory->effects[target].sideChainBuffer : nullptr;
            silent = buffer == nullptr;
            if (buffer != nullptr)
            {
                runtime.sideChainBuffer = buffer;
                // The send reads its level through this pointer on the mixer thread, so the
                // effects array must stay in place while the DSP lives.
                runtime.dsp = Instantiate(GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect::kSend), system,
                                          &runtime.levels, buffer);
            }
            break;
        }
        case kAudioMixerEffectEmbeddedFader:
        {
            AudioMixerFaderRecord& fader = memory->embeddedFaders[group];
            InitializeAudioMixerFader(fader, rate);
            fader.flags |= AudioMixerFaderRecord::kApplyGain;
            // The embedded fader takes over the group's gain. If the meter kept applying it as
            // well, a gain of 0.5 would come out as 0.25.
            memory->meters[group].flags &= ~AudioMixerFaderRecord::kApplyGain;
            runtime.dsp = Instantiate(GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect::kEmbeddedFader),
                                      system, &fader, nullptr);
            break;
        }
        case kAudioMixerEffectKitMixer:
            MIXER_CALL(system->createDSPByType(FMOD_DSP_TYPE_MIXER, &runtime.dsp));
            break;
        default:
            if (effect.type >= 1 && effect.type < kAudioMixerEffectFirstPlugin)
            {
                // Types from 1 to 999 are the kit's own unit numbers and are passed on as they
                // are.
                if (system->createDSPByType(FMOD_DSP_TYPE(effect.type), &runtime.dsp) != FMOD_OK)
                {
                    runtime.dsp = nullptr;
                    ErrorString("Could not initialise internal audio effect");
                }
            }
            else if (effect.type >= kAudioMixerEffectFirstPlugin)
            {
                const char* name =
                    constant.GetPluginEffectName(uint32_t(effect.type - kAudioMixerEffectFirstPlugin));
                AudioEffectWrapper* wrapper = FindPluginWrapper(name);
                if (wrapper != nullptr)
                    runtime.dsp = Instantiate(*wrapper, system, nullptr, runtime.sideChainBuffer);
                if (runtime.dsp == nullptr)
                    ReportMessageFormat(
                        kLogModeError, 0, __LINE__,
                        "Audio effect %s could not be found. Check that the project contains the "
                        "correct native audio plugin libraries and that the importer settings are "
                        "set up correctly.",
                        name);
            }
            break;
        }
        if (runtime.dsp != nullptr)
        {
            // Units join the chain bypassed, so that none of them processes sound before the whole
            // mixer stands; the bypass is lifted near the end.
            MIXER_CALL(runtime.dsp->setBypass(true));
            if (memory->groups[group] != nullptr)
                MIXER_CALL(memory->groups[group]->addDSP(runtime.dsp, nullptr));
        }
        else if (!silent)
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform "
                "does not seem to support it.\n",
                effect.type);
    }

    // The meters, behind every effect of their group.
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        const int32_t flags = memory->meters[g].flags;
        // A group whose gain went to an embedded fader has neither flag left and gets no meter
        // unit. The master keeps its meter flag and always asks for one.
        if ((flags & (AudioMixerFaderRecord::kApplyGain | AudioMixerFaderRecord::kMeter)) == 0 ||
            memory->groups[g] == nullptr)
            continue;
        memory->vuFaders[g] = Instantiate(GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect::kVUFader),
                                          system, &memory->meters[g], nullptr);
        if (memory->vuFaders[g] != nullptr)
        {
            MIXER_CALL(memory->vuFaders[g]->setBypass(true));
            MIXER_CALL(memory->groups[g]->addDSP(memory->vuFaders[g], nullptr));
        }
    }

    // Levels, and a dry path around each effect with a wet level.
    for (uint32_t e = 0; e < effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        AudioMixerEffectMemory& runtime = memory->effects[e];
        runtime.levels.level = runtime.dsp != nullptr ? 1.0f : 0.0f;
        // Equal levels keep a send from gliding in its first block.
        runtime.levels.previousLevel = runtime.levels.level;
        if (runtime.dsp == nullptr || effect.wetMixLevelIndex == kAudioMixerNone ||
            IsBuiltInWithoutBypass(effect.type))
            continue;
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        // The neighbours can be asked for only once the unit sits in its chain, and the meters
        // were added first so that these neighbours are final. The new connection runs from the
        // input straight to the output, parallel to the effect.
        if (MIXER_CALL(runtime.dsp->getInput(0, &input, nullptr)) &&
            MIXER_CALL(runtime.dsp->getOutput(0, &output, &runtime.wetConnection)) && input != nullptr &&
            output != nullptr)
            MIXER_CALL(output->addInput(input, &runtime.dryConnection));
    }

    // Values: snapshot 0 gives the count and the start.
    const uint32_t snapshotCount = constant.snapshots.count;
    // A start past the end becomes the last snapshot: 5 out of 3 gives 2. Without snapshots the
    // result is -1, which the next test turns into 0.
    memory->snapshot = startSnapshot < 0 ? 0 : std::min(startSnapshot, int(snapshotCount) - 1);
    if (memory->snapshot < 0)
        memory->snapshot = 0;
    const uint32_t valueCount = snapshotCount > 0 ? constant.snapshots[0].valueCount : 0;
    memory->valueCount = valueCount;
    memory->startValues = allocator.AllocateArray<float>(valueCount, 16);
    memory->currentValues = allocator.AllocateArray<float>(valueCount, 16);
    memory->previousValues = allocator.AllocateArray<float>(valueCount, 16);
    memory->changed = allocator.AllocateArray<uint8_t>(valueCount, 16);
    memory->targetValues = allocator.AllocateArray<float>(valueCount, 16);
    for (uint32_t i = 0; i < valueCount; ++i)
    {
        // The start values come from snapshot 0 even when another one is chosen; with a transition
        // time of 0 the first update goes straight to the chosen snapshot.
        memory->startValues[i] = constant.snapshots[0].values[i];
        memory->currentValues[i] = memory->startValues[i];
        // Makes the first update treat each finite value as changed and so send it to the kit.
        memory->previousValues[i] = kUnset;
    }
    memory->exposedCount = constant.exposedParameterIndices.count;
    memory->exposedValues = allocator.AllocateArray<float>(memory->exposedCount, 16);
    for (uint32_t i = 0; i < memory->exposedCount; ++i)
        memory->exposedValues[i] = kUnset;
    memory->transitionProgress = 1.0f;
    memory->transitionTime = 0.0f;
    memory->customTarget = false;

    // The mixer thread reads the master's flags while it mixes: set before
    // the faders run, and as one whole value.
    if (suspensionEnabled)
        StoreShared(memory->meters[0].flags,
                    LoadShared(memory->meters[0].flags) | int32_t(AudioMixerFaderRecord::kDetectSuspension));
    // Only now do the units start to process, effects first and then the meters.
    for (uint32_t e = 0; e < effectCount; ++e)
        if (memory->effects[e].dsp != nullptr)
            MIXER_CALL(memory->effects[e].dsp->setBypass(false));
    for (uint32_t g = 0; g < groupCount; ++g)
        if (memory->vuFaders[g] != nullptr)
            MIXER_CALL(memory->vuFaders[g]->setBypass(false));

    // No time passes, so this only applies the start values. The huge threshold lets a mixer with
    // suspension enabled go to sleep at once, since nothing plays in its new groups yet.
    UpdateAudioMixerMemory(constant, *memory, system, 0.0f, 10000.0f);
    return memory;
}

void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, FMOD::System*,
                            float elapsedSeconds, float suspensionThreshold)
{
    // 1-3: the values of this frame.
    memory.transitionProgress =
        memory.transitionTime > 0.0f
            ? std::min(memory.transitionProgress + elapsedSeconds / memory.transitionTime, 1.0f)
            : 1.0f;
    // With a transition of 0.5 s and 0.02 s per update, t grows by 0.04 and reaches 1 after about
    // 25 updates. A transition time of 0 gives 1 immediately.
    const float t = memory.transitionProgress;
    const uint64_t valueCount = memory.valueCount;
    if (memory.customTarget)
    {
        // A custom target blends linearly and ignores the snapshots with their curves and
        // overrides.
        for (uint64_t i = 0; i < valueCount; ++i)
            memory.currentValues[i] =
                memory.startValues[i] + t * (memory.targetValues[i] - memory.startValues[i]);
    }
    else if (memory.snapshot >= 0 && uint32_t(memory.snapshot) < constant.snapshots.count)
    {
        const AudioMixerSnapshotConstant& snapshot = constant.snapshots[size_t(memory.snapshot)];
        const float* target = snapshot.values.Get();
        // A snapshot with fewer values than snapshot 0 leaves the remaining parameters at their
        // current values.
        const uint64_t count = std::min<uint64_t>(valueCount, snapshot.valueCount);
        for (uint64_t i = 0; i < count; ++i)
            memory.currentValues[i] =
                AudioMixerTransitionValue(snapshot.transitionType, memory.startValues[i], target[i], t);
        // Overrides replace the result of the general pass, so they must run after it. They start
        // from startValues again, not from the value just computed.
        for (uint32_t o = 0; o < snapshot.overrideCount; ++o)
        {
            const uint32_t i = snapshot.overrideParameterIndices[o];
            if (i < count)
                memory.currentValues[i] = AudioMixerTransitionValue(snapshot.overrideTransitionTypes[o],
                                                                    memory.startValues[i], target[i], t);
        }
    }
    // Values set by scripts come last, so they win over both kinds of target for as long as they
    // are set.
    for (uint32_t e = 0; e < memory.exposedCount; ++e)
    {
        const uint32_t i = constant.exposedParameterIndices[e];
        if (memory.exposedValues[e] != kUnset && i < valueCount)
            memory.currentValues[i] = memory.exposedValues[e];
    }
    // An exact comparison is wanted: a parameter at rest yields the same bits each frame and costs
    // no kit call.
    for (uint64_t i = 0; i < valueCount; ++i)
        memory.changed[i] = memory.currentValues[i] != memory.previousValues[i];
    // The range test also covers kAudioMixerNone, which is larger than any count, so an absent
    // parameter never counts as changed.
    auto changed = [&](uint32_t index) { return index < valueCount && memory.changed[index] != 0; };

    // 5: group gains and pitches. A group's gain is applied by its fader;
    // the kit's group gain stands in only where the fader is missing.
    for (uint32_t g = 0; g < memory.groupCount; ++g)
    {
        const AudioMixerGroupConstant& group = constant.groups[g];
        FMOD::ChannelGroup* channelGroup = memory.groups[g];
        if (changed(group.volumeIndex))
        {
            const float gain = AudioMixerDecibelsToGain(memory.currentValues[group.volumeIndex]);
            for (AudioMixerFaderRecord* fader : {&memory.meters[g], &memory.embeddedFaders[g]})
            {
                // Creation leaves the gain flag on just one of the two records, so the gain is
                // applied once.
                if ((LoadShared(fader->flags) & AudioMixerFaderRecord::kApplyGain) == 0)
                    continue;
                StoreShared(fader->targetGain, gain);
                const bool hasFaderDSP = fader == &memory.meters[g] ? memory.vuFaders[g] != nullptr : true;
                if (!hasFaderDSP && channelGroup != nullptr)
                    MIXER_CALL(channelGroup->setMixGain(gain));
            }
        }
        if (changed(group.pitchIndex) && channelGroup != nullptr)
            MIXER_CALL(channelGroup->setPitch(memory.currentValues[group.pitchIndex]));
    }

    // 6: wet and dry levels.
    for (uint32_t e = 0; e < memory.effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        AudioMixerEffectMemory& runtime = memory.effects[e];
        if (runtime.dsp == nullptr || !changed(effect.wetMixLevelIndex))
            continue;
        const float level = AudioMixerDecibelsToGain(memory.currentValues[effect.wetMixLevelIndex]);
        // Sends pick this up at their next block and glide to it.
        StoreShared(runtime.levels.level, level);
        if (runtime.wetConnection != nullptr)
            MIXER_CALL(runtime.wetConnection->setMix(level));
        // The dry path starts from the share that the wet path leaves: a wet level of 0.25 gives
        // 0.75 before the scale is applied.
        if (runtime.dryConnection != nullptr)
        {
            float scale = 1.0f;
            const uint32_t scaler = effect.dryScalerEffectIndex;
            if (scaler < memory.effectCount && memory.effects[scaler].dryConnection != nullptr)
                scale = AudioMixerDecibelsToGain(LoadShared(memory.effects[scaler].levels.level));
            MIXER_CALL(runtime.dryConnection->setMix((1.0f - level) * scale));
        }
    }

    // 7, 8: bypasses and effect parameters.
    ApplyAudioMixerEffectBypass(constant, memory);
    for (uint32_t e = 0; e < memory.effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = constant.effects[e];
        FMOD::DSP* dsp = memory.effects[e].dsp;
        if (dsp == nullptr)
            continue;
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
        {
            const uint32_t index = effect.parameterIndices[p];
            if (!changed(index))
                continue;
            // The position in the effect's list is the unit's own parameter number, so the list
            // has to follow the unit's order.
            const FMOD_RESULT result = dsp->setParameter(int(p), memory.currentValues[index]);
            // A value the unit rejects as out of range is dropped quietly; printing it could flood
            // the log while a transition runs.
            if (result != FMOD_ERR_INVALID_FLOAT)
                MIXER_CALL(result);
        }
    }

    // 9, 10: remember what was applied; suspend a mixer gone quiet.
    for (uint64_t i = 0; i < valueCount; ++i)
        memory.previousValues[i] = memory.currentValues[i];
    if (memory.groupCount == 0)
        return;
    // While something plays, each update keeps the chain active and restarts the countdown to
    // suspension.
    if (IsChannelGroupAudible(memory.groups[0]))
        SetAudioMixerSuspended(memory, false);
    else
    {
        AudioMixerFaderRecord& master = memory.meters[0];
        // Suspension needs three things: detection switched on, a power strictly below the
        // threshold, and a countdown that has run out. A threshold of 0 therefore never suspends,
        // as the power is not negative.
        if ((LoadShared(master.flags) & AudioMixerFaderRecord::kDetectSuspension) != 0 &&
            suspensionThreshold > LoadShared(master.masterPower) &&
            LoadShared(master.suspensionCountdown) == 0)
        {
            // -1 fails the test for 0 above, so a sleeping mixer is not suspended again in each
            // update.
            StoreShared(master.suspensionCountdown, int32_t(-1));
            SetAudioMixerSuspended(memory, true);
        }
    }
}

void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant&, FMOD::System* system,
                             kinrova::memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The DSPs go before the groups they were added to.
    for (uint32_t e = 0; e < memory->effectCount; ++e)
        if (memory->effects[e].dsp != nullptr)
            MIXER_CALL(memory->effects[e].dsp->release());
    for (uint32_t g = 0; g < memory->groupCount; ++g)
    {
        if (memory->vuFaders[g] != nullptr)
            MIXER_CALL(memory->vuFaders[g]->release());
        if (memory->groups[g] != nullptr)
            MIXER_CALL(memory->groups[g]->release());
    }
    if (memory->muteGroup != nullptr)
        MIXER_CALL(memory->muteGroup->release());
    // The units read their fader records, levels and side-chain slices from the arrays below.
    // Those may be freed only after the releases and this kit update, or the mixer thread could
    // read freed memory.
    if (system != nullptr)
        MIXER_CALL(system->update());
    allocator.DeallocateArray(memory->groups);
    allocator.DeallocateArray(memory->vuFaders);
    allocator.DeallocateArray(memory->embeddedFaders);
    allocator.DeallocateArray(memory->meters);
    allocator.DeallocateArray(memory->effects);
    allocator.DeallocateArray(memory->muted);
    allocator.DeallocateArray(memory->sideChainPool);
    allocator.DeallocateArray(memory->startValues);
    allocator.DeallocateArray(memory->currentValues);
    allocator.DeallocateArray(memory->previousValues);
    allocator.DeallocateArray(memory->changed);
    allocator.DeallocateArray(memory->targetValues);
    allocator.DeallocateArray(memory->exposedValues);
    // Last, because the array pointers above are read from it.
    allocator.Deallocate(memory);
}

void TransitionAudioMixerToSnapshot(AudioMixerMemory& memory, int snapshot, float seconds)
{
    // Starting from the current values avoids a jump when one transition interrupts another:
    // halfway from 0 to -20 the new one begins at -10.
    for (uint64_t i = 0; i < memory.valueCount; ++i)
        memory.startValues[i] = memory.currentValues[i];
    // The index is not checked here. The update skips a snapshot outside the list, and the values
    // then stay where they are.
    memory.snapshot = snapshot;
    memory.customTarget = false;
    memory.transitionProgress = 0.0f;
    // Zero or a negative time makes the next update land on the target.
    memory.transitionTime = seconds;
}

bool SetAudioMixerExposedValue(AudioMixerMemory& memory, uint32_t exposedIndex, float value)
{
    if (exposedIndex >= memory.exposedCount)
        return false;
    // Takes effect at the next update and holds through later transitions, until another value or
    // kUnset is written.
    memory.exposedValues[exposedIndex] = value;
    return true;
}

int FindAudioMixerGroupIndex(const AudioMixerConstant& constant, const AudioMixerGroupGUID& guid)
{
    // The table is optional; without it no group is found and the result is -1.
    const AudioMixerGroupGUID* guids = constant.groupGUIDs.Get();
    for (uint32_t g = 0; guids != nullptr && g < constant.groups.count; ++g)
        if (std::memcmp(guids[g].data, guid.data, sizeof(guid.data)) == 0)
            return int(g);
    return -1;
}

FMOD::ChannelGroup* GetAudioMixerGroupChannelGroup(const AudioMixerConstant& constant,
                                                   const AudioMixerMemory& memory,
                                                   const AudioMixerGroupGUID& guid)
{
    const int group = FindAudioMixerGroupIndex(constant, guid);
    if (group < 0 || uint32_t(group) >= memory.groupCount)
        return nullptr;
    // A sound started in a muted group is sent to the silent group instead. The answer reflects
    // the mute state at this moment, so it should not be kept across mute changes.
    return memory.muted[group] != 0 ? memory.muteGroup : memory.groups[group];
}

void RouteAudioMixerOutput(AudioMixerMemory& memory, FMOD::ChannelGroup* target)
{
    // A channel group has one parent, so adding the master to the target takes it out of the mute
    // group and makes the mixer heard.
    if (target != nullptr && memory.groupCount > 0 && memory.groups[0] != nullptr)
        MIXER_CALL(target->addGroup(memory.groups[0]));
}

void SetAudioMixerGroupMuted(AudioMixerMemory& memory, uint32_t group, bool muted)
{
    if (group >= memory.groupCount)
        return;
    // The kit's group is not muted itself, so child groups still sound through it. The flag steers
    // the lookup above, and the plug-in effects are told below.
    memory.muted[group] = muted;
    const AudioMixerConstant& constant = *memory.constant;
    for (uint32_t e = 0; e < memory.effectCount; ++e)
    {
        // Negative types are the mixer's own effects and are not told.
        if (constant.effects[e].groupIndex != group || constant.effects[e].type < 0)
            continue;
        FMOD::DSP* dsp = memory.effects[e].dsp;
        void* user = nullptr;
        if (dsp == nullptr || dsp->getUserData(&user) != FMOD_OK || user == nullptr)
            continue;
        // Only the plug-in wrapper's states carry the flag; a kit unit's user
        // data is not one.
        auto* state = static_cast<AudioEffectState*>(user);
        if (state->dsp != dsp)
            continue;
        const uint32_t flags = LoadShared(state->flags);
        // Changes only the bit with value 4 and keeps the others: flags of 1 become 5 when muted
        // and 1 again afterwards.
        StoreShared(state->flags, muted ? flags | 4u : flags & ~4u);
    }
}

void ApplyAudioMixerGroupMutes(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    // One solo anywhere changes the rule for the whole mixer, so it must be known before any group
    // is judged.
    bool anySolo = false;
    for (uint32_t g = 0; g < constant.groups.count; ++g)
        anySolo = anySolo || constant.groups[g].solo != 0;
    for (uint32_t g = 0; g < memory.groupCount; ++g)
    {
        // With a solo set, a group stays open only if it or a group above it is solo, and mute
        // flags do not count. If group 2 under the master is solo, the master and group 1 are
        // marked muted and 2 is not. Without a solo, a mute passes down to all groups below.
        const bool muted =
            anySolo ? !GroupMutedByAncestry(constant, g, true) : GroupMutedByAncestry(constant, g, false);
        SetAudioMixerGroupMuted(memory, g, muted);
    }
}

void ApplyAudioMixerEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (uint32_t e = 0; e < memory.effectCount; ++e)
    {
        FMOD::DSP* dsp = memory.effects[e].dsp;
        if (dsp == nullptr)
            continue;
        const AudioMixerEffectConstant& effect = constant.effects[e];
        const float level = LoadShared(memory.effects[e].levels.level);
        const bool groupBypass = effect.groupIndex < constant.groups.count &&
                                 constant.groups[effect.groupIndex].bypassEffects != 0;
        // Kit units and plug-ins are bypassed at level 0, by their group or by their own flag. A
        // send is bypassed only at level 0, since it ignores the other two while it has a level.
        // The remaining built-in types are never bypassed here.
        const bool bypass = (effect.type >= 0 || (effect.type == kAudioMixerEffectSend && level == 0.0f)) &&
                            (level == 0.0f || groupBypass || effect.bypass != 0);
        bool current = false;
        // Asking first saves a kit call when nothing changed, as this runs in every update.
        if (dsp->getBypass(&current) == FMOD_OK && current != bypass)
            MIXER_CALL(dsp->setBypass(bypass));
    }
}

void SetAudioMixerSuspended(AudioMixerMemory& memory, bool suspended)
{
    if (memory.groupCount == 0 || memory.groups[0] == nullptr)
        return;
    // The head is the last unit of the master's chain. Deactivating it stops the processing of
    // everything that feeds it, so one call puts the whole mixer to sleep.
    FMOD::DSP* head = nullptr;
    if (!MIXER_CALL(memory.groups[0]->getDSPHead(&head)) || head == nullptr)
        return;
    bool active = false;
    // A call to keep an already active chain running restarts the countdown at one second of
    // samples. At 48000 Hz with blocks of 1024 frames, it runs out after 47 blocks.
    if (head->getActive(&active) == FMOD_OK && active && !suspended)
        StoreShared(memory.meters[0].suspensionCountdown, int32_t(memory.sampleRate));
    MIXER_CALL(head->setActive(!suspended));
}

bool IsChannelGroupAudible(FMOD::ChannelGroup* group)
{
    if (group == nullptr)
        return false;
    int channels = 0;
    // If the call fails the count stays 0, so the group is treated as having no channels.
    group->getNumChannels(&channels);
    for (int i = 0; i < channels; ++i)
    {
        FMOD::Channel* channel = nullptr;
        bool playing = false;
        // Being in play is enough; the volume is not looked at, so a playing channel at volume 0
        // still keeps the mixer awake.
        if (group->getChannel(i, &channel) == FMOD_OK && channel != nullptr &&
            channel->isPlaying(&playing) == FMOD_OK && playing)
            return true;
    }
    int groups = 0;
    group->getNumGroups(&groups);
    // Searches the child groups depth first and stops at the first channel that plays.
    for (int i = 0; i < groups; ++i)
    {
        FMOD::ChannelGroup* child = nullptr;
        if (group->getGroup(i, &child) == FMOD_OK && IsChannelGroupAudible(child))
            return true;
    }
    return false;
}

// ---- the mixer as its owner runs it ------------------------------------------------

AudioMixerPlayback::AudioMixerPlayback(const AudioMixerConstant& constant, const Settings& settings)
    : m_Constant(constant), m_Settings(settings), m_Allocator(kMemAudio)
{
    AudioManager* audio = GetAudioManagerPtr();
    m_System = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    // The object then exists without a memory, and the public calls do nothing once Ready has said
    // no.
    if (m_System == nullptr)
        return;
    m_Memory = CreateAudioMixerMemory(constant, m_System, m_Allocator, settings.startSnapshot,
                                      settings.suspensionEnabled);
    if (m_Memory == nullptr)
        return;
    // Routing comes last: until then the master hangs under the mute group, so the mutes and
    // bypasses are in place before anything can be heard.
    ApplyAudioMixerGroupMutes(constant, *m_Memory);
    ApplyAudioMixerEffectBypass(constant, *m_Memory);
    RouteOutput();
}

AudioMixerPlayback::~AudioMixerPlayback()
{
    // A null memory from a failed creation is accepted.
    DestroyAudioMixerMemory(m_Memory, m_Constant, m_System, m_Allocator);
}

bool AudioMixerPlayback::Ready()
{
    AudioManager* audio = GetAudioManagerPtr();
    // A missing kit is passed over in silence, while a mixer without its memory is reported as an
    // error on each call.
    if (audio == nullptr || audio->GetFMODSystem() == nullptr)
        return false;
    if (m_Memory == nullptr)
    {
        ErrorString("Mixer is not initialized");
        return false;
    }
    return true;
}

void AudioMixerPlayback::Update(float elapsedSeconds)
{
    if (!Ready())
        return;
    // The master's level is measured as a power, so the threshold is converted to one: -80 dB
    // becomes about 1e-8. With suspension off, 0 keeps the test from ever succeeding.
    const float threshold = m_Settings.suspensionEnabled
                                ? AudioMixerDecibelsToPower(m_Settings.suspensionThresholdDecibels)
                                : 0.0f;
    UpdateAudioMixerMemory(m_Constant, *m_Memory, m_System, elapsedSeconds, threshold);
}

FMOD::ChannelGroup* AudioMixerPlayback::GetGroupChannelGroup(const AudioMixerGroupGUID& guid)
{
    if (!Ready())
        return nullptr;
    return GetAudioMixerGroupChannelGroup(m_Constant, *m_Memory, guid);
}

void AudioMixerPlayback::ResumeChain()
{
    // A sleeping mixer further down the output would silence this one too, so all of them are
    // woken. One that is not ready is skipped and the walk goes on; the chain must not lead back
    // to itself.
    for (AudioMixerPlayback* mixer = this; mixer != nullptr; mixer = mixer->m_Settings.outputMixer)
        if (mixer->Ready())
            SetAudioMixerSuspended(*mixer->m_Memory, false);
}

void AudioMixerPlayback::RouteOutput()
{
    if (!Ready())
        return;
    // The device output is the default and also the fallback when the chosen group cannot be
    // found.
    FMOD::ChannelGroup* target = GetAudioManager().GetMasterGroup();
    if (m_Settings.outputMixer != nullptr)
    {
        // If the output group is muted at this moment, the lookup returns the other mixer's silent
        // group, and this mixer is routed there.
        FMOD::ChannelGroup* group = m_Settings.outputMixer->GetGroupChannelGroup(m_Settings.outputGroup);
        if (group != nullptr)
            target = group;
        else
            ReportMessageFormat(
                kLogModeError, 0, __LINE__,
                "Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                m_Settings.name);
    }
    RouteAudioMixerOutput(*m_Memory, target);
}
