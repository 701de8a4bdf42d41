#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/AudioManagerClients.h"
#include "runtime/audio/sound/AudioListNode.h"
#include "runtime/audio/sound/SoundHandle.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/GameManager.h"

class SoundManager;
class AudioEffectWrapper;
class AudioScriptBuffers;
class GameObject;
class IAudioDownload;
class ISampleClip;
class Mutex;

// The process-wide DSP clock, advanced by the master DSP on the mixer thread
// and read by native effects. Fields are read and written with relaxed
// atomics, as the mixer thread and the main thread share it without a lock.
struct AudioDSPClockState
{
    uint64_t dspTick;
    uint32_t flags; // bit 0: an update ran; bit 1: the player is paused
    uint32_t sampleRate;
    uint32_t dspBufferLength;
};
AudioDSPClockState& GetAudioDSPClockState();
// Guards the PCM queues of queue-fed clips (recursive).
Mutex& GetAudioDataMutex();

// The project's audio settings and the one kit system built from them: the
// output groups, the master DSP that counts DSP ticks, the sound manager,
// pause bookkeeping on the DSP clock, pending starts and rebuilds.
// What the audio manager tells the managed side above it of a configuration
// change (deviceWasChanged: the output device itself changed). The audio
// bindings install their implementation at start-up; the interface's own
// tells no one.
class IAudioConfigurationChanges
{
public:
    virtual ~IAudioConfigurationChanges() = default;

    virtual void ConfigurationChanged(bool /*deviceWasChanged*/) {}
};

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager, 11)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    void Reset() override;
    void CheckConsistency() override;
    void OnLoaded(int awakeMode) override;
    void ReleaseOnMainThread() override;

    bool InitFMOD();
    bool InitOutput();
    void CloseFMOD();
    void ReinitializeFMOD();
    void Update();
    void FixedUpdate();

    void SetListenerPause(bool pause);
    void SetPlayerPause(bool pause);
    bool IsPaused(bool ignoreListenerPause) const;
    uint64_t GetDSPClock() const;
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                        const Vector3f& up);
    int GetNumOutputDrivers() const;
    bool SetOutputDevice(const FMOD_GUID* identifier);
    void SetPreferredOutputDevice(const FMOD_GUID* identifier);

    void AddSource(AudioManagedSource& source);
    void RemoveSource(AudioManagedSource& source);
    void AddPendingStart(AudioManagedSource& source, double startValue);
    void RemovePendingStart(AudioManagedSource& source);
    void AddListener(AudioManagedListener& listener);
    void RemoveListener(AudioManagedListener& listener);
    AudioManagedListener* GetActiveListener() const;

    FMOD::System* GetFMODSystem() const { return m_DisableAudio ? nullptr : m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    FMOD::ChannelGroup* GetMasterGroup() const { return m_ChannelGroup_FMODMaster; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    float GetAppliedVolume() const { return m_AppliedVolume; }
    const char* GetLastErrorString() const { return m_LastErrorString; }
    FMOD_RESULT GetLastErrorCode() const { return m_LastErrorCode; }

    // The kit sound of a clip read from a download (through file hooks over
    // its bytes) or fed from a PCM queue; null, with the kit's error kept as
    // the last error, when it cannot be made.
    SoundHandle::Instance* CreateFMODSoundFromWWW(IAudioDownload* request, bool stream, bool compressed,
                                                  int suggestedType, int format, int channels, int frequency,
                                                  ISampleClip* clip);
    SoundHandle::Instance* CreateFMODSoundFromQueue(ISampleClip* clip);
    // Created on first use; the arrays are made again each time the script
    // manager sets its classes up.
    AudioScriptBuffers& GetScriptBuffers();
    void AllocateScriptBuffers();
    // 1 (fixed) when the game object or one above it has a rigid body, else 2 (dynamic).
    static int GetAutomaticUpdateMode(GameObject* gameObject);

    // Native effects (see AudioEffectWrapper).
    AudioEffectWrapper** GetEffectWrappers(int& count);
    AudioEffectWrapper* FindSpatializerWrapper();

    // Installs the handler of configuration changes; null restores the
    // interface's own. The caller keeps ownership.
    static void SetConfigurationChangeHandler(IAudioConfigurationChanges* handler);
    void MarkConfigurationChanged(bool deviceWasChanged);
    void DispatchConfigurationChanged();

    // The system callback and the rolloff hook the kit calls.
    static FMOD_RESULT SystemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1,
                                      void* data2);
    static float RolloffCallback(FMOD::Channel* channel, float distance);

    // Serialized settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int m_DefaultSpeakerMode;
    int m_SampleRate;
    int m_DSPBufferSize;
    int m_VirtualVoiceCount;
    int m_RealVoiceCount;
    EngineString m_SpatializerPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;

private:
    bool InitCheck(FMOD_RESULT result, const char* message);
    void UpdatePauseBookkeeping();
    void StartPendingSources();
    void RerouteReverbs();
    void ApplySettings();

    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    FMOD::DSP* m_MasterDSP = nullptr;
    float m_AppliedVolume = 1.0f;
    bool m_ListenerPause = false;
    bool m_PlayerPause = false;
    FMOD_CAPS m_DriverCaps = 0;
    FMOD_SPEAKERMODE m_DriverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int m_ActiveSpeakerMode = 2;
    int m_ActiveSampleRate = 0;
    int m_ActiveDSPBufferSize = 0;
    int m_ActiveVirtualVoiceCount = 512;
    int m_ActiveRealVoiceCount = 32;
    bool m_ActiveVirtualizeEffects = false;
    const char* m_LastErrorString = "";
    FMOD_RESULT m_LastErrorCode = FMOD_OK;
    uint64_t m_PausedDSPTicks = 0;
    uint64_t m_PauseStartTick = 0;
    unsigned m_DefaultDSPBufferLength = 0;
    SoundManager* m_SoundManager = nullptr;
    bool m_ConfigurationChanged = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int m_ConfigurationChangedDepth = 0;
    FMOD_GUID m_CurrentDevice{};
    FMOD_GUID m_PreferredDevice{};
    AudioScriptBuffers* m_ScriptBuffers = nullptr;
    std::vector<AudioEffectWrapper*> m_EffectWrappers;
    std::vector<bool> m_EffectWrapperAlive;
    AudioList<AudioManagedSource> m_Sources;
    AudioList<AudioManagedListener> m_Listeners;
    AudioList<AudioManagedSource> m_PendingStarts;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
