#pragma once

#include <cstdint>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/sound/AudioListNode.h"
#include "runtime/audio/sound/SoundHandle.h"
#include "runtime/audio/sound/SoundUserDataGeneric.h"
#include "runtime/foundation/utility/WeakPtr.h"

class SoundChannelOwner;

// One voice of a sound: the engine side of one playback. Until the kit
// gives it a channel, every value set on it waits in its parameter buffer;
// the kit's end callback deletes it.
class SoundChannelInstance
{
public:
    // The last value given for each parameter and whether it still has to
    // reach the kit (zero-filled at construction).
    struct ParameterBuffer
    {
        enum Pending : uint16_t
        {
            kPosition3D = 1 << 0,
            kVelocity3D = 1 << 1,
            kDopplerLevel = 1 << 2,
            kMinDistance = 1 << 3,
            kMaxDistance = 1 << 4,
            kPanLevel3D = 1 << 5,
            kSpread3D = 1 << 6,
            kChannelGroup = 1 << 7,
            kPan = 1 << 8,
            kPositionPCM = 1 << 9,
            kPriority = 1 << 10,
            kReverb = 1 << 11,
            kMute = 1 << 12,
            kLoop = 1 << 13,
        };
        static constexpr uint16_t DelayHiBit(int type) { return uint16_t(1u << (2 * type)); }
        static constexpr uint16_t DelayLoBit(int type) { return uint16_t(1u << (2 * type + 1)); }

        FMOD_VECTOR position;
        FMOD_VECTOR velocity;
        float dopplerLevel;
        float minDistance, maxDistance;
        float panLevel;
        float spread;
        FMOD::ChannelGroup* channelGroup;
        uint32_t delayHi[FMOD_DELAYTYPE_MAX];
        uint32_t delayLo[FMOD_DELAYTYPE_MAX];
        float pan;
        uint32_t positionPCM;
        int32_t priority;
        FMOD_REVERB_CHANNELPROPERTIES reverb;
        bool mute;
        bool loop;
        uint16_t pending;      // the Pending bits
        uint16_t pendingDelay; // DelayHiBit / DelayLoBit
        bool anyPending;

        // Writes every pending value to channel in the fixed order, clearing
        // each bit whatever the kit answers; nothing unless anyPending.
        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& handle, bool paused);
    virtual ~SoundChannelInstance();

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DDopplerLevel(float dopplerlevel);
    FMOD_RESULT set3DMinMaxDistance(float minDist, float maxDist);
    FMOD_RESULT set3DPanLevel(float panlevel);
    FMOD_RESULT set3DSpread(float spread);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned delayhi, unsigned delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties);
    FMOD_RESULT SetLoop(bool loop);
    FMOD_RESULT SetPositionPCM(unsigned position_pcm);

    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned* delayhi, unsigned* delaylo);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT isVirtual(bool* isVirtual);
    FMOD_RESULT GetPositionPCM(unsigned* position_pcm);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties);

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void SetFMODChannel(FMOD::Channel* fmodchannel);
    void ApplyBufferedParameters();
    void Stop();
    void Update();

    static FMOD_RESULT FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                           void* commanddata1, void* commanddata2);

    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    const SoundHandle& GetHandle() const { return m_Handle; }
    bool IsDeferred() const { return m_DeferredNode.IsInList(); }

    using SharedData = WeakPtr<SoundChannelInstance>::SharedData;
    SharedData* GetSharedData() const { return m_SharedData; }

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Handle;
    AudioListNode<SoundChannelInstance> m_InstanceNode{this};
    AudioListNode<SoundChannelInstance> m_DeferredNode{this};
    AudioListNode<SoundChannelInstance> m_ManagerNode{this};
    float m_Volume = 1.0f;
    float m_OneShotVolumeScale = 1.0f;
    uint8_t m_Flags = 0; // bit 0: a one-shot, whose scale applies
    float m_Pitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    bool m_Paused;
    bool m_StoppedWhileDeferred = false;
    SoundChannelOwner* m_Source = nullptr;

private:
    SharedData* m_SharedData;
};

// A weak reference to a voice: null once the voice is gone.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance);
    SoundChannel(const SoundChannel& other) = default;
    SoundChannel& operator=(const SoundChannel& other) = default;

    // A voice for handle (a copy of it is kept), not yet attached.
    static SoundChannel Create(const SoundHandle& handle, bool paused);

    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const { return m_Pointer.Get(); }
    bool IsNull() const { return m_Pointer.Get() == nullptr; }
    explicit operator bool() const { return !IsNull(); }

private:
    WeakPtr<SoundChannelInstance> m_Pointer;
};
