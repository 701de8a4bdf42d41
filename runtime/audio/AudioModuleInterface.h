#pragma once

#include <cstdint>

class Object;
struct FMOD_GUID;
namespace FMOD
{
class DSP;
}

// The audio module's object: the engine core reaches audio only through its
// twenty operations, in slot order, or does nothing when no audio module was
// published. Slots the core never calls answer their neutral value by
// default, so a stand-in need only give the frame, pause and quit slots.
class IAudioModule
{
public:
    virtual ~IAudioModule() = default;
    // 0: the listener pause.
    virtual void SetListenerPause(bool) {}
    // 1: the player pause (true when the player pauses).
    virtual void SetPausedForPlayer(bool paused) = 0;
    // 2: once per fixed step.
    virtual void FixedUpdate() = 0;
    // 3: after the late update: the audio manager's, then the sound manager's.
    virtual void Update() = 0;
    // 4: the quit broadcast to video textures.
    virtual void OnApplicationQuit() = 0;
    // 5: the per-frame broadcast to video textures, when the device can render.
    virtual void BeforeRender() = 0;
    // 6: scene loading, before the old scene's objects are unloaded.
    virtual void OnSceneLoad() {}
    // 7, 8: the two further video-texture broadcasts.
    virtual void VideoTextureBroadcastA() {}
    virtual void VideoTextureBroadcastB() {}
    // 9: an audio clip from a finished web download (its IAudioDownload; stream,
    // 3-D, audio type), or null when the download gives none.
    virtual Object* CreateAudioClipFromDownload(void*, bool, bool, int) { return nullptr; }
    // 10: whether the file name names a supported audio file.
    virtual bool IsSupportedAudioFile(const char*) { return false; }
    // 11-14: the script audio filter's DSP (created on first use), its
    // creation for a script behaviour, deletion through the deleting
    // destructor, and its DSP if any. The bridge reaches them through its
    // audio filter hooks, which the module installs.
    virtual FMOD::DSP* GetOrCreateFilterDSP(void*) { return nullptr; }
    virtual void* CreateAudioCustomFilter(void*) { return nullptr; }
    virtual void DeleteAudioObject(void*) {}
    virtual FMOD::DSP* GetFilterDSP(void*) { return nullptr; }
    // 15: bypass of a script filter's DSP.
    virtual void SetFilterBypass(FMOD::DSP*, bool) {}
    // 16: the audio manager's awake-after-load.
    virtual void AwakeAudioManager(int) {}
    // 17-19: output drivers.
    virtual bool SetOutputDevice(const FMOD_GUID*) { return false; }
    virtual const FMOD_GUID* SetPreferredOutputDevice(const FMOD_GUID* identifier) { return identifier; }
    virtual int GetNumOutputDrivers() { return 0; }
};

// The published audio module, or null.
IAudioModule* GetAudioModule();
void SetAudioModule(IAudioModule* module);
