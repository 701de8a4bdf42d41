#pragma once

#include <cstdint>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/sound/AudioListNode.h"
#include "runtime/audio/sound/ISampleClip.h"
#include "runtime/audio/sound/SoundHandle.h"

class SoundChannelInstance;
struct StreamedResource;

// Owns every opened sound and every voice: opens sounds, advances the loads
// that do not block, starts the voices that waited for them, and destroys
// disposed sounds once the kit is done with them. Main thread only, except
// CreateFMODSoundInstance.
class SoundManager
{
public:
    explicit SoundManager(FMOD::System* system);
    ~SoundManager();

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags,
                          ISampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                   uint32_t flags, int subSoundIndex, int state);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, ISampleClip* clip);
    FMOD_RESULT CreateSoundInternal(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                    SoundHandle& handle, uint32_t flags, ISampleClip* clip);
    void DisposeSound(SoundHandle::Instance* instance);
    void Update();
    void UpdateChannels();
    void FlushDisposedSounds();
    void RegisterModifiedClip(ISampleClip* clip);
    void UnloadClip(ISampleClip* clip);
    void OnExitPlayMode();
    static void OnExitPlayModeStatic();

    FMOD::System* GetSystem() const { return m_System; }

    AudioList<SoundChannelInstance> m_Channels;
    AudioList<SoundHandle::Instance> m_Loading;
    AudioList<SoundHandle::Instance> m_Loaded;
    AudioList<SoundHandle::Instance> m_Disposed;
    uint32_t m_LoadingCount = 0;
    uint32_t m_LoadedCount = 0;
    uint32_t m_DisposeVisited = 0;
    uint32_t m_DisposeStillLoading = 0;
    AudioList<ISampleClip> m_ModifiedClips;

private:
    void DestroyInstance(SoundHandle::Instance* instance);
    void StartDeferredChannels(SoundHandle::Instance* instance);

    FMOD::System* m_System;
};

// The one sound manager of the audio manager, or null.
SoundManager* GetSoundManager();

// Opens a kit sound for a new detached instance (no list touched; safe on the
// loading thread). A null out answers FMOD_ERR_INVALID_PARAM. A failure is
// logged with shownName, or with the file name (data that is not a file name
// shows as "<memory>").
FMOD_RESULT CreateFMODSoundInstance(FMOD::System* system, SoundHandle::Instance** out, const char* nameOrData,
                                    FMOD_MODE mode, ISampleClip* clip, unsigned length, unsigned fileOffset,
                                    FMOD_CREATESOUNDEXINFO* exinfo, const char* shownName = nullptr);
// Loop points of clips whose decoder adds 2112 leading frames.
void ApplyCompressedClipLoopPoints(ISampleClip* clip, FMOD::Sound* sound);
FMOD::Sound* GetFSBSubSound(FMOD::Sound* sound, int index);

// How long a flush waits for the kit before it gives up on it.
constexpr double kSoundFlushTimeoutSeconds = 5.0;
