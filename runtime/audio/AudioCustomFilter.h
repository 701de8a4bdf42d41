#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audiokit/AudioKit.h"
#include "runtime/scripting/ScriptingTypes.h"

class AudioListener;
class AudioSource;
class PravikBehaviour;

// A script's OnAudioFilterRead as a kit DSP: the kit's mixer thread hands
// each block to the script through a managed float array. The behaviour owns
// its filter; the DSP starts bypassed and follows the behaviour's enabled
// state from then on.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(PravikBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Stops the source that plays the filter, then releases the DSP.
    void Release();
    // The bypass of the DSP, and whether the script runs for the kit at all.
    void SetBypass(bool bypass);
    PravikBehaviour* GetBehaviour() const { return m_Behaviour; }

    // Across a rebuild of the audio system.
    void SaveBypassState();
    void RestoreBypassState();

    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length,
                                    int inChannels, int outChannels);

    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;
    bool m_SavedBypassState = true;

private:
    void CreateDSP();
    // The script's instance and method as the mixer thread may use them
    // (written on the main thread under the filter lock).
    void RefreshScriptTarget();

    ScriptingDomainPtr m_Domain = nullptr;
    FMOD::DSP* m_DSP = nullptr;
    PravikBehaviour* m_Behaviour;
    std::atomic<bool> m_InCallback{false};
    std::atomic<bool> m_Enabled{false};
    ScriptingObjectPtr m_Instance = nullptr;
    ScriptingMethodPtr m_Method = nullptr;
    int32_t m_InstanceID = 0;
};

// The behaviour's filter when it has one, without making it.
AudioCustomFilter* GetExistingCustomFilter(PravikBehaviour& behaviour);
// The behaviour's filter DSP, made when missing and its script has the filter
// method (null otherwise).
FMOD::DSP* GetOrCreateCustomFilterDSP(PravikBehaviour& behaviour);
// The audio module's side of the scripting bridge's filter hooks.
void InstallAudioFilterHooks();
void UninstallAudioFilterHooks();
