#include "runtime/audio/AudioModule.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/VideoTextureRegistry.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ModuleRegistration.h"

namespace
{
IAudioModule* g_AudioModule = nullptr;
AudioModule* g_OwnAudioModule = nullptr;

void AudioModuleDoNothing() {}

struct AudioModuleRegistration
{
    AudioModuleRegistration() { RegisterAudioModule(); }
} g_AudioModuleRegistration;

struct AudioTypeByExtension
{
    const char* extension;
    int type;
};
const AudioTypeByExtension kAudioTypes[] = {
    {"aif", 2},  {"aiff", 2}, {"it", 5},   {"mod", 11}, {"mp2", 12},
    {"mp3", 12}, {"ogg", 14}, {"s3m", 17}, {"wav", 20}, {"xm", 21},
};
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
}

void DestroyAudioModule()
{
    if (g_AudioModule == g_OwnAudioModule)
        SetAudioModule(nullptr);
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

int GetAudioTypeFromExtension(const char* name)
{
    if (name == nullptr)
        return 0;
    const char* slash = std::strrchr(name, '/');
    const char* base = slash != nullptr ? slash + 1 : name;
    const char* dot = std::strrchr(base, '.');
    if (dot == nullptr)
        return 0;
    std::string extension(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const AudioTypeByExtension& entry : kAudioTypes)
        if (extension == entry.extension)
            return entry.type;
    return 0;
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
    const int type = GetAudioTypeFromExtension(name);
    return type != 0 && type != FMOD_SOUND_TYPE_OGGVORBIS;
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
    return identifier;
}

int AudioModule::GetNumOutputDrivers()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetNumOutputDrivers() : 0;
}
