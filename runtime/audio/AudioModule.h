#pragma once

#include "runtime/audio/AudioModuleInterface.h"

// The audio module's object over the audio manager, the sound manager and
// the video-texture registry.
class AudioModule : public IAudioModule
{
public:
    void SetListenerPause(bool pause) override;
    void SetPausedForPlayer(bool paused) override;
    void FixedUpdate() override;
    void Update() override;
    void OnApplicationQuit() override;
    void BeforeRender() override;
    void OnSceneLoad() override;
    void VideoTextureBroadcastA() override;
    void VideoTextureBroadcastB() override;
    Object* CreateAudioClipFromDownload(void* download, bool stream, bool threeD, int audioType) override;
    bool IsSupportedAudioFile(const char* name) override;
    FMOD::DSP* GetOrCreateFilterDSP(void* filter) override;
    void* CreateAudioCustomFilter(void* behaviour) override;
    void DeleteAudioObject(void* object) override;
    FMOD::DSP* GetFilterDSP(void* filter) override;
    void SetFilterBypass(FMOD::DSP* dsp, bool bypass) override;
    void AwakeAudioManager(int loadMode) override;
    bool SetOutputDevice(const FMOD_GUID* identifier) override;
    const FMOD_GUID* SetPreferredOutputDevice(const FMOD_GUID* identifier) override;
    int GetNumOutputDrivers() override;
};

// Allocates the module object and publishes it; frees it and publishes null.
void CreateAudioModule();
void DestroyAudioModule();
// Adds the two to the core's module lists (the static initialiser runs it).
void RegisterAudioModule();
