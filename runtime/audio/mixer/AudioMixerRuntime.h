#pragma once

#include <cstdint>

#include "platform/audiokit/AudioKit.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/audio/mixer/AudioMixerConstant.h"
#include "runtime/audio/mixer/AudioMixerEffects.h"

// The run-time side of a mixer: its channel groups and effect DSPs built
// from a constant, the snapshot transition and parameter application of
// every frame, and the suspension of a mixer that has gone silent. Creation,
// update and destruction run on the main thread; the effects' process
// callbacks share the fader, effect and side-chain records with it on the
// kit's mixer thread, each value read and written whole.

// Snapshot transition types.
enum AudioMixerTransition : uint32_t
{
    kAudioMixerTransitionLinear = 0,
    kAudioMixerTransitionSmooth = 1,
    kAudioMixerTransitionSquared = 2,
    kAudioMixerTransitionSquareRoot = 3,
    kAudioMixerTransitionJumpAtStart = 4,
    kAudioMixerTransitionJumpAtEnd = 5,
};
// A value moved from start towards target by progress t with the type.
float AudioMixerTransitionValue(uint32_t type, float start, float target, float t);

struct AudioMixerEffectMemory
{
    FMOD::DSP* dsp;
    FMOD::DSPConnection* wetConnection;
    FMOD::DSPConnection* dryConnection;
    AudioMixerSendLevels levels; // level (linear) and the level a "Send" last stepped to
    float* sideChainBuffer;
};

struct AudioMixerMemory
{
    const AudioMixerConstant* constant;
    uint32_t groupCount;
    uint32_t effectCount;
    FMOD::ChannelGroup** groups;
    FMOD::DSP** vuFaders;
    AudioMixerFaderRecord* embeddedFaders;
    AudioMixerFaderRecord* meters;
    AudioMixerEffectMemory* effects;
    uint64_t valueCount;
    float* startValues;
    float* currentValues;
    float* previousValues;
    uint8_t* changed;
    float* targetValues; // custom targets
    uint32_t exposedCount;
    float* exposedValues; // -inf: not set
    float transitionProgress;
    float transitionTime;
    bool customTarget;
    int32_t snapshot;
    uint8_t* muted;
    FMOD::ChannelGroup* muteGroup;
    float* sideChainPool;
    int sampleRate;
    int outputChannels;
    unsigned dspBufferLength;
};

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System* system,
                                         kinrova::memory::Allocator& allocator, int startSnapshot,
                                         bool suspensionEnabled);
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory,
                            FMOD::System* system, float elapsedSeconds, float suspensionThreshold);
// Accepts null.
void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant,
                             FMOD::System* system, kinrova::memory::Allocator& allocator);

// Moves towards a snapshot over the time (seconds), starting from where
// the values are now.
void TransitionAudioMixerToSnapshot(AudioMixerMemory& memory, int snapshot, float seconds);
// Sets an exposed parameter (-inf hands it back to the snapshots); false
// for an index past the exposed ones.
bool SetAudioMixerExposedValue(AudioMixerMemory& memory, uint32_t exposedIndex, float value);

int FindAudioMixerGroupIndex(const AudioMixerConstant& constant, const AudioMixerGroupGUID& guid);
FMOD::ChannelGroup* GetAudioMixerGroupChannelGroup(const AudioMixerConstant& constant,
                                                   const AudioMixerMemory& memory,
                                                   const AudioMixerGroupGUID& guid);
void RouteAudioMixerOutput(AudioMixerMemory& memory, FMOD::ChannelGroup* target);
void SetAudioMixerGroupMuted(AudioMixerMemory& memory, uint32_t group, bool muted);
// The mutes and solos of the constant's groups applied to every group.
void ApplyAudioMixerGroupMutes(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void ApplyAudioMixerEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void SetAudioMixerSuspended(AudioMixerMemory& memory, bool suspended);
bool IsChannelGroupAudible(FMOD::ChannelGroup* group);

// A mixer as its owner runs it: the memory made at construction (with the
// mutes and bypasses applied and the output routed), the frame's update,
// the group lookup for sources, waking the chain of mixers it feeds.
class AudioMixerPlayback
{
public:
    struct Settings
    {
        const char* name = "";
        int startSnapshot = 0;
        bool suspensionEnabled = true;
        float suspensionThresholdDecibels = -80.0f;
        // The group of another mixer this one plays into; none: the audio
        // manager's master group.
        AudioMixerPlayback* outputMixer = nullptr;
        AudioMixerGroupGUID outputGroup{};
    };
    AudioMixerPlayback(const AudioMixerConstant& constant, const Settings& settings);
    ~AudioMixerPlayback();
    AudioMixerPlayback(const AudioMixerPlayback&) = delete;
    AudioMixerPlayback& operator=(const AudioMixerPlayback&) = delete;

    void Update(float elapsedSeconds);
    FMOD::ChannelGroup* GetGroupChannelGroup(const AudioMixerGroupGUID& guid);
    void ResumeChain();
    void RouteOutput();
    AudioMixerMemory* GetMemory() const { return m_Memory; }

private:
    // False, with the message, when there is no memory to work on.
    bool Ready();

    const AudioMixerConstant& m_Constant;
    Settings m_Settings;
    kinrova::memory::KinrovaAllocator m_Allocator;
    FMOD::System* m_System = nullptr;
    AudioMixerMemory* m_Memory = nullptr;
};
