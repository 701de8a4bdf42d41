#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audiokit/AudioKit.h"

struct AudioDSPClockState;
struct AudioEffectState;

// An effect as native code describes it (136 bytes, read as laid out).
struct NativeAudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    float displayScale;
    float displayExponent;
    uint32_t reserved;
};
static_assert(sizeof(NativeAudioEffectParameterDefinition) == 64);

using AudioEffectCallback = int (*)(AudioEffectState* state);
using AudioEffectProcessCallback = int (*)(AudioEffectState* state, float* inBuffer, float* outBuffer,
                                           unsigned length, int inChannels, int outChannels);
using AudioEffectSetPositionCallback = int (*)(AudioEffectState* state, unsigned position);
using AudioEffectSetFloatCallback = int (*)(AudioEffectState* state, int index, float value);
using AudioEffectGetFloatCallback = int (*)(AudioEffectState* state, int index, float* value,
                                            char* valueText);
// Up to count values of the named buffer (a meter) into buffer.
using AudioEffectGetFloatBufferCallback = int (*)(AudioEffectState* state, const char* name, float* buffer,
                                                  int count);

struct NativeAudioEffectDefinition
{
    uint32_t structSize;
    uint32_t parameterStructSize;
    uint32_t apiVersion;
    uint32_t effectVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags; // bit 0: the state's flag bit 3 (side-chain target); bit 1: a spatializer
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    NativeAudioEffectParameterDefinition* parameters;
    AudioEffectSetFloatCallback setFloatParameter;
    AudioEffectGetFloatCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer; // for an inspector: the wrapper never calls it
};
static_assert(sizeof(NativeAudioEffectDefinition) == 136);

// What a spatializer effect gets from the source it serves.
struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    int (*distanceAttenuation)(AudioEffectState* state, float distanceIn, float attenuationIn,
                               float* attenuationOut);
};

class AudioEffectWrapper;

// The state every effect callback receives; the first 80 bytes are the
// effect's to see.
struct AudioEffectState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags; // bit 0 playing, bit 1 paused, bit 3 side-chain target
    uint32_t reserved0;
    AudioDSPClockState* clock;
    AudioSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostAPIVersion;
    uint64_t reserved1;
    // Behind what the effect sees.
    AudioEffectWrapper* wrapper;
    FMOD::DSP* dsp;
};
static_assert(offsetof(AudioEffectState, wrapper) == 80);

constexpr uint32_t kAudioEffectHostAPIVersion = 0x10300;

// A kit DSP description built from an effect definition, counted.
class AudioEffectWrapper
{
public:
    static AudioEffectWrapper* Create(const NativeAudioEffectDefinition& definition);
    void AddRef() { m_RefCount.fetch_add(1); }
    void Release();

    // A kit DSP running the effect with its own state; null on failure.
    FMOD::DSP* Instantiate(FMOD::System* system, void* effectData, float* sideChainBuffer,
                           AudioSpatializerData** spatializerData);

    const NativeAudioEffectDefinition& GetDefinition() const { return m_Definition; }
    const char* GetName() const { return m_Definition.name; }
    bool IsSpatializer() const { return (m_Definition.flags & 2) != 0; }
    FMOD_DSP_DESCRIPTION& GetDescription() { return m_Description; }

    // Through Create and Release only.
    explicit AudioEffectWrapper(const NativeAudioEffectDefinition& definition);
    ~AudioEffectWrapper() = default;

private:
    std::atomic<int> m_RefCount{1};
    NativeAudioEffectDefinition m_Definition;
    std::vector<NativeAudioEffectParameterDefinition> m_Parameters;
    std::vector<FMOD_DSP_PARAMETERDESC> m_KitParameters;
    std::vector<std::vector<char>> m_Descriptions;
    FMOD_DSP_DESCRIPTION m_Description{};
};

// What the audio manager asks of the player's native plug-in list above it:
// the number of plug-ins, and one plug-in's effect definitions (an array of
// pointers) with their count. The player installs its implementation at
// start-up; the interface's own answer is no plug-ins.
class IAudioPluginDefinitions
{
public:
    virtual ~IAudioPluginDefinitions() = default;

    virtual int GetPluginCount() { return 0; }
    virtual int GetDefinitions(int, NativeAudioEffectDefinition***) { return 0; }
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetAudioPluginDefinitions(IAudioPluginDefinitions* definitions);
IAudioPluginDefinitions& GetAudioPluginDefinitions();
