#pragma once

#include <cstdint>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/sound/AudioListNode.h"
#include "runtime/audio/sound/SoundUserDataGeneric.h"
#include "runtime/foundation/utility/WeakPtr.h"
#include "runtime/persistence/files/StreamedResource.h"

class ISampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;
class SoundHandle;

namespace SoundHandleDetail
{
class Instance;
}

// The query and data face of an opened sound.
class SoundHandleAPI
{
public:
    int GetLoadState() const;
    unsigned GetLengthPCM() const;
    int GetNumChannels() const;
    float GetFrequency() const;
    // count sample frames from offset, as floats, channels interleaved.
    bool GetData(float* data, unsigned count, unsigned offset) const;
    bool SetData(const float* data, unsigned count, unsigned offset);

protected:
    SoundHandleAPI() = default;
    ~SoundHandleAPI() = default;
};

namespace SoundHandleDetail
{
// One sound opened in the kit, with its load state, its voices and the
// voices waiting for it.
class Instance : public SoundHandleAPI
{
public:
    Instance(FMOD_MODE mode, ISampleClip* clip, int loadState);
    ~Instance();

    SoundChannel CreateChannel(::SoundHandle& handle, bool paused);
    void Dispose();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();

    using SharedData = WeakPtr<Instance>::SharedData;

    AudioListNode<Instance> m_ManagerNode{this};
    SoundUserDataGeneric m_UserData;
    int32_t m_SubSoundIndex = -1;
    AudioList<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    int m_LoadState;
    FMOD_MODE m_Mode;
    ISampleClip* m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    AudioList<SoundChannelInstance> m_DeferredChannels;
    Instance* m_SiblingPrev = this;
    Instance* m_SiblingNext = this;
    bool m_Disposed = false;
    SharedData* m_SharedData;

    void LinkSibling(Instance* other);
    void LeaveSiblingRing();
    int32_t ClipInstanceID() const;
};
} // namespace SoundHandleDetail

// A counted reference to a sound instance that reads null once the instance
// is disposed.
class SoundHandle
{
public:
    using Instance = SoundHandleDetail::Instance;
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateContainerOpening = 1,
        kLoadStateSoundOpening = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    // Bit 1 of the instance flags: a second playback opens a new instance.
    static constexpr uint32_t kFlagOneVoicePerInstance = 2;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release();
    SoundChannel CreateChannel(bool paused);
    // The instance as its query face, or null (main thread only).
    SoundHandleAPI* operator->() const;
    // The instance or null, without the main-thread check.
    Instance* GetInstance() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    bool IsNull() const { return GetInstance() == nullptr; }
    // The load state, kLoadStateNone without an instance.
    int GetLoadState() const;
    Instance::SharedData* GetSharedData() const { return m_Data; }

private:
    void LetGo();
    Instance::SharedData* m_Data = nullptr;
};
