/*
 * Connects the engine core's module interface to the audio manager, the sound manager, the
 * video-texture registry and the script filters. A static object registers the create and destroy
 * callbacks; creation publishes the module that GetAudioModule returns, and destruction withdraws
 * and frees it. The module keeps no state of its own: its methods look up the manager or registry
 * at each call, or work on the pointer passed in. While there is no audio manager, calls meant for
 * it do nothing or return a neutral value.
 */
#include "runtime/audio/AudioModule.h"

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioDownload.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/VideoTextureRegistry.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ModuleRegistration.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/PravikBehaviour.h"

namespace
{
IAudioModule* g_AudioModule = nullptr;
// The module allocated here, held apart from the published pointer because SetAudioModule can
// publish a different one. Only this one is deleted by DestroyAudioModule.
AudioModule* g_OwnAudioModule = nullptr;

void AudioModuleDoNothing() {}

struct AudioModuleRegistration
{
    AudioModuleRegistration() { RegisterAudioModule(); }
} g_AudioModuleRegistration;

} // namespace

IAudioModule* GetAudioModule()
{
    return g_AudioModule;
}
void SetAudioModule(IAudioModule* module)
{
    g_AudioModule = module;
}

void CreateAudioModule()
{
    g_OwnAudioModule = TavroNew<AudioModule>(kMemAudio);
    SetAudioModule(g_OwnAudioModule);
    InstallAudioFilterHooks();
}

void DestroyAudioModule()
{
    // Withdraw the pointer before the delete below, so GetAudioModule does not return a freed
    // module. If another module has been published meanwhile, it stays published.
    if (g_AudioModule == g_OwnAudioModule)
    {
        SetAudioModule(nullptr);
        UninstallAudioFilterHooks();
    }
    TavroDelete(g_OwnAudioModule, kMemAudio);
    g_OwnAudioModule = nullptr;
}

void RegisterAudioModule()
{
    StaticModuleCallbacks& callbacks = GetStaticModuleCallbacks();
    callbacks.create.Register(&CreateAudioModule);
    callbacks.unused.Register(&AudioModuleDoNothing);
    callbacks.destroy.Register(&DestroyAudioModule);
}

void AudioModule::SetListenerPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPause(pause);
}

void AudioModule::SetPausedForPlayer(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPlayerPause(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->Update();
    // Fetched only after the manager's update has run, so the pointer is the one that update left
    // behind, and it may be null.
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

void AudioModule::OnApplicationQuit()
{
    VideoTextureRegistry::Get().BroadcastQuit();
}
void AudioModule::BeforeRender()
{
    VideoTextureRegistry::Get().BroadcastFrame();
}
void AudioModule::OnSceneLoad()
{
    VideoTextureRegistry::Get().BroadcastSceneLoad();
}
void AudioModule::VideoTextureBroadcastA()
{
    VideoTextureRegistry::Get().BroadcastA();
}
void AudioModule::VideoTextureBroadcastB()
{
    VideoTextureRegistry::Get().BroadcastB();
}

bool AudioModule::IsSupportedAudioFile(const char* name)
{
    const int type = GetAudioTypeOfName(name);
    // A recognised type is not enough: a name that maps to Ogg Vorbis gets the same false as a
    // name with no audio type.
    return type != AudioClip::kAudioTypeNone && type != AudioClip::kAudioTypeOggVorbis;
}

// The caller receives either a fully initialised clip or null. The download pointer is cast
// without a check, so it must really be an IAudioDownload.
Object* AudioModule::CreateAudioClipFromDownload(void* download, bool stream, bool, int audioType)
{
    auto* request = static_cast<IAudioDownload*>(download);
    if (request == nullptr)
        return nullptr;
    auto* clip = dynamic_object_cast<AudioClip>(CreateObjectOfClass(AudioClip::kClassID));
    if (clip == nullptr)
        return nullptr;
    // The flag is only ever cleared here; a readable download leaves the clip's own default in
    // place.
    if (!request->IsReadableByScripts())
        clip->SetReadableByScripts(false);
    clip->Reset();
    if (!clip->InitFromWWW(request, nullptr, stream, false, audioType))
    {
        // The clip object already exists at this point, so a failed initialisation has to destroy
        // it or it would outlive the call with no owner.
        DestroyObjectUnchecked(clip);
        return nullptr;
    }
    return clip;
}

FMOD::DSP* AudioModule::GetOrCreateFilterDSP(void* filter)
{
    return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetOrCreateDSP() : nullptr;
}

void* AudioModule::CreateAudioCustomFilter(void* behaviour)
{
    if (behaviour == nullptr)
        return nullptr;
    return TavroNew<AudioCustomFilter>(kMemAudio, static_cast<PravikBehaviour*>(behaviour));
}

// The cast is unchecked, so the object must be an AudioCustomFilter made by
// CreateAudioCustomFilter, which allocates under the same memory label.
void AudioModule::DeleteAudioObject(void* object)
{
    TavroDelete(static_cast<AudioCustomFilter*>(object), kMemAudio);
}

FMOD::DSP* AudioModule::GetFilterDSP(void* filter)
{
    return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetDSP() : nullptr;
}

void AudioModule::SetFilterBypass(FMOD::DSP* dsp, bool bypass)
{
    if (dsp != nullptr)
        dsp->setBypass(bypass);
}

void AudioModule::AwakeAudioManager(int loadMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->OnLoaded(loadMode);
}

bool AudioModule::SetOutputDevice(const FMOD_GUID* identifier)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->SetOutputDevice(identifier);
}

const FMOD_GUID* AudioModule::SetPreferredOutputDevice(const FMOD_GUID* identifier)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPreferredOutputDevice(identifier);
    // Handed back unchanged even when there is no manager, so the result says nothing about
    // whether the preference was stored.
    return identifier;
}

int AudioModule::GetNumOutputDrivers()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetNumOutputDrivers() : 0;
}
