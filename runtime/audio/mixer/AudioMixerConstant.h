#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/BlobArray.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"

// The read-only description of one mixer as a relocatable block: groups in a
// tree under group 0 (the master), effects in their groups, snapshots holding
// a value for every mixer parameter, and the parameters scripts may set.

// Effect types below zero are the mixer's own; 1 to 999 a kit unit; from
// 1000 on the (type - 1000)-th plug-in effect name.
enum AudioMixerEffectType : int32_t
{
    kAudioMixerEffectDuckVolume = -5,
    kAudioMixerEffectReceive = -4,
    kAudioMixerEffectSend = -3,
    kAudioMixerEffectEmbeddedFader = -2,
    kAudioMixerEffectKitMixer = -1,
    kAudioMixerEffectFirstPlugin = 1000,
};
constexpr uint32_t kAudioMixerNone = 0xFFFFFFFFu;

struct AudioMixerGroupGUID
{
    uint32_t data[4];
};

struct AudioMixerGroupConstant
{
    int32_t parentIndex; // -1 for the master
    uint32_t volumeIndex;
    uint32_t pitchIndex;
    uint8_t mute;
    uint8_t solo;
    uint8_t bypassEffects;
    uint8_t spare;
};
static_assert(sizeof(AudioMixerGroupConstant) == 16);

struct AudioMixerEffectConstant
{
    int32_t type;
    uint32_t groupIndex;
    uint32_t sendTargetEffectIndex; // kAudioMixerNone: none
    uint32_t wetMixLevelIndex;      // kAudioMixerNone: none
    uint32_t dryScalerEffectIndex;  // kAudioMixerNone: none
    uint8_t bypass;
    uint32_t parameterCount;
    kinrova::OffsetPtr<uint32_t> parameterIndices;
};
static_assert(sizeof(AudioMixerEffectConstant) == 40);

struct AudioMixerSnapshotConstant
{
    uint32_t identifier;
    uint32_t valueCount;
    kinrova::OffsetPtr<float> values; // decibels for volumes
    uint32_t transitionType;
    uint32_t overrideCount;
    kinrova::OffsetPtr<uint32_t> overrideTransitionTypes;
    kinrova::OffsetPtr<uint32_t> overrideParameterIndices;
};
static_assert(sizeof(AudioMixerSnapshotConstant) == 40);

struct AudioMixerConstant
{
    kinrova::BlobArray<AudioMixerGroupConstant> groups;
    kinrova::OffsetPtr<AudioMixerGroupGUID> groupGUIDs; // one per group
    kinrova::OffsetPtr<char> groupNames;                // one NUL-terminated name per group
    kinrova::BlobArray<AudioMixerEffectConstant> effects;
    uint32_t sideChainBufferCount;
    kinrova::BlobArray<AudioMixerSnapshotConstant> snapshots;
    uint32_t pluginEffectNameCount;
    kinrova::OffsetPtr<char> pluginEffectNames; // NUL-terminated, back to back
    kinrova::BlobArray<uint32_t> exposedParameterIndices;

    // The n-th text of a run of NUL-terminated texts; "" past the end.
    const char* GetGroupName(uint32_t group) const;
    const char* GetPluginEffectName(uint32_t plugin) const;
};

// What a mixer constant is made from.
struct AudioMixerDescription
{
    struct Group
    {
        std::string name;
        AudioMixerGroupGUID guid{};
        int32_t parent = -1;
        uint32_t volumeIndex = kAudioMixerNone;
        uint32_t pitchIndex = kAudioMixerNone;
        bool mute = false;
        bool solo = false;
        bool bypassEffects = false;
    };
    struct Effect
    {
        int32_t type = kAudioMixerEffectKitMixer;
        uint32_t group = 0;
        uint32_t sendTarget = kAudioMixerNone;
        uint32_t wetMixLevel = kAudioMixerNone;
        uint32_t dryScaler = kAudioMixerNone;
        bool bypass = false;
        std::vector<uint32_t> parameters;
    };
    struct Snapshot
    {
        uint32_t identifier = 0;
        std::vector<float> values;
        uint32_t transitionType = 0;
        std::vector<uint32_t> overrideTypes;
        std::vector<uint32_t> overrideIndices;
    };
    std::vector<Group> groups;
    std::vector<Effect> effects;
    uint32_t sideChainBuffers = 0;
    std::vector<Snapshot> snapshots;
    std::vector<std::string> pluginEffectNames;
    std::vector<uint32_t> exposedParameters;
};

// One block from the allocator holding the whole constant (null for a
// description without groups); Destroy accepts null.
AudioMixerConstant* CreateAudioMixerConstant(const AudioMixerDescription& description,
                                             kinrova::memory::Allocator& allocator,
                                             size_t* blockSize = nullptr);
void DestroyAudioMixerConstant(AudioMixerConstant* constant, kinrova::memory::Allocator& allocator);
