/*
 * Registers the sound manager with the pravik type system, gives it its defaults and brings it up
 * when its object awakes. Ctor fills fields and creates empty collections; the audio sources wait
 * for Awake, which runs Setup. Setup first settles whether this manager is the one that stays,
 * then renews the music sources, fills the effect pools and hands the active scene to
 * OnLevelWasLoaded. After that, Update passes each frame on to UpdateEffectObjects.
 */
#include "game/plugins/sound/SoundManager.h"

#include "managed/engine/core/Application.h"
#include "managed/engine/core/Transform.h"

namespace SoundDeck
{

namespace
{
const pravik::EnumValue kDuckModeNames[] = {{"None", 0}, {"Effects", 1}, {"Music", 2}, {"Master", 3}};

// Shortens the entries for public instance fields. The private and static ones are written out at
// the end of the table, and the macro is undefined right after it.
#define SOUND_FIELD(name) PRAVIK_FIELD(SoundManager, name, pravik::kFieldPublic)
pravik::FieldInfo kSoundManagerFields[] = {
    SOUND_FIELD(playlists),
    SOUND_FIELD(musicSources),
    SOUND_FIELD(resumeOnUnpause),
    SOUND_FIELD(currentLevelName),
    SOUND_FIELD(currentPlaylist),
    SOUND_FIELD(songSource),
    SOUND_FIELD(crossfadeDuration),
    SOUND_FIELD(activeFadeDuration),
    SOUND_FIELD(showDebug),
    SOUND_FIELD(musicSuspended),
    SOUND_FIELD(playNowPending),
    SOUND_FIELD(currentSourceIndex),
    SOUND_FIELD(levelHasNoMusic),
    SOUND_FIELD(paused),
    SOUND_FIELD(skipRequested),
    SOUND_FIELD(pendingSkip),
    SOUND_FIELD(fadingIn),
    SOUND_FIELD(fadingOut),
    SOUND_FIELD(replaySameClip),
    SOUND_FIELD(lastLevelLoadTime),
    SOUND_FIELD(savedSongEndCallback),
    SOUND_FIELD(fadeInEndCallback),
    SOUND_FIELD(fadeOutStartCallback),
    SOUND_FIELD(fadeInStartCallback),
    SOUND_FIELD(songEndCallback),
    SOUND_FIELD(currentSongIndex),
    SOUND_FIELD(holdCurrentSong),
    SOUND_FIELD(ignoreLevelLoad),
    SOUND_FIELD(musicVolume),
    SOUND_FIELD(masterVolume),
    SOUND_FIELD(musicMuted),
    SOUND_FIELD(resourcesPath),
    SOUND_FIELD(storedClips),
    SOUND_FIELD(externalEffectObjects),
    SOUND_FIELD(capIdByObject),
    SOUND_FIELD(delayedSources),
    SOUND_FIELD(endCallbacks),
    SOUND_FIELD(duckSource),
    SOUND_FIELD(ducking),
    SOUND_FIELD(duckId),
    SOUND_FIELD(savedMasterVolume),
    SOUND_FIELD(savedMusicVolume),
    SOUND_FIELD(savedSfxVolume),
    SOUND_FIELD(savedPitch),
    SOUND_FIELD(savedMusicPitch),
    SOUND_FIELD(savedSfxPitch),
    SOUND_FIELD(storedGroups),
    SOUND_FIELD(storedGroupClipNames),
    SOUND_FIELD(storedGroupNames),
    SOUND_FIELD(groupsByName),
    SOUND_FIELD(groupNameByClip),
    SOUND_FIELD(clipsByName),
    SOUND_FIELD(prepoolByName),
    SOUND_FIELD(baseVolumeByName),
    SOUND_FIELD(volumeVariationByName),
    SOUND_FIELD(pitchVariationByName),
    SOUND_FIELD(sfxOff),
    SOUND_FIELD(defaultCap),
    SOUND_FIELD(appliedSfxVolume),
    SOUND_FIELD(appliedSfxPitch),
    SOUND_FIELD(sfxVolume),
    SOUND_FIELD(sfxMuted),
    SOUND_FIELD(poolsByClip),
    SOUND_FIELD(storedPrepool),
    SOUND_FIELD(storedBaseVolumes),
    SOUND_FIELD(storedVolumeVariations),
    SOUND_FIELD(storedPitchVariations),
    SOUND_FIELD(extraObjectLifetime),
    SOUND_FIELD(loadedPockets),
    PRAVIK_FIELD(SoundManager, musicSetting, pravik::kFieldPrivate),
    PRAVIK_FIELD(SoundManager, sfxSetting, pravik::kFieldPrivate),
    PRAVIK_FIELD(SoundManager, pausedEffectSources, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(SoundManager, duckAttack, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(SoundManager, duckRelease, pravik::kFieldPublic),
};
#undef SOUND_FIELD

pravik::MethodInfo kSoundManagerMethods[] = {
    PRAVIK_CTOR(SoundManager, game::kPublicMethod),
    PRAVIK_METHOD(SoundManager, Awake, game::kPrivateMethod),
    PRAVIK_METHOD(SoundManager, Update, game::kPrivateMethod),
    PRAVIK_METHOD(SoundManager, OnLevelWasLoaded, game::kPrivateMethod),
    // The coroutines the manager starts and stops by name.
    PRAVIK_METHOD(SoundManager, SequencePlaylist, game::kPrivateMethod),
    PRAVIK_METHOD(SoundManager, CrossfadeSources, game::kPrivateMethod),
    PRAVIK_METHOD(SoundManager, FadeInSource, game::kPrivateMethod),
    PRAVIK_METHOD(SoundManager, FadeOutSource, game::kPrivateMethod),
    PRAVIK_METHOD(SoundManager, FadeOutBoth, game::kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(DuckMode, {.image = game::kGameImage,
                              .nameSpace = "SoundDeck",
                              .name = "DuckMode",
                              .enumBase = &pravik::ClassOf<int32_t>,
                              .enumValues = kDuckModeNames});
PRAVIK_DEFINE_CLASS(SoundManager, {.image = game::kGameImage,
                                   .nameSpace = "SoundDeck",
                                   .name = "SoundManager",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .fields = kSoundManagerFields,
                                   .methods = kSoundManagerMethods});

// Static, so the two values are shared by the whole class, and Ctor does not reset them: a changed
// value stays until something sets it again.
float SoundManager::duckAttack = 0.1f;
float SoundManager::duckRelease = 0.5f;

// Creates the collections empty, so that they can be used without a null test. musicSources and
// resumeOnUnpause stay null until CreateMusicSources has run, so code that indexes them depends on
// Setup having got that far.
void SoundManager::Ctor()
{
    Singleton<SoundManager>::Ctor();
    playlists = pravik::New<List<LevelPlaylist*>>();
    musicSources = nullptr;
    resumeOnUnpause = nullptr;
    currentLevelName = nullptr;
    currentPlaylist = nullptr;
    songSource = nullptr;
    crossfadeDuration = 5.0f;
    activeFadeDuration = 0.0f;
    showDebug = true;
    musicSuspended = false;
    playNowPending = false;
    currentSourceIndex = 0;
    levelHasNoMusic = false;
    paused = false;
    skipRequested = false;
    pendingSkip = 0;
    // Sized for the two music sources that CreateMusicSources makes.
    fadingIn = pravik::Array<bool>::New(2);
    fadingOut = pravik::Array<bool>::New(2);
    replaySameClip = false;
    lastLevelLoadTime = 0.0f;
    savedSongEndCallback = nullptr;
    fadeInEndCallback = nullptr;
    fadeOutStartCallback = nullptr;
    fadeInStartCallback = nullptr;
    songEndCallback = nullptr;
    // Indices start at 0, so -1 names no song, while 0 would already mean the first one.
    currentSongIndex = -1;
    holdCurrentSong = false;
    ignoreLevelLoad = false;
    musicVolume = 1.0f;
    masterVolume = 1.0f;
    musicMuted = false;
    resourcesPath = String::New("Sounds");
    storedClips = pravik::New<List<AudioClip*>>();
    externalEffectObjects = pravik::New<List<GameObject*>>();
    capIdByObject = pravik::New<Map<int32_t, String*>>();
    delayedSources = pravik::New<Map<AudioSource*, float>>();
    endCallbacks = pravik::New<Map<AudioSource*, SoundCallback*>>();
    duckSource = nullptr;
    ducking = false;
    duckId = 0;
    savedMasterVolume = savedMusicVolume = savedSfxVolume = 1.0f;
    savedPitch = savedMusicPitch = savedSfxPitch = 1.0f;
    storedGroups = pravik::New<List<EffectGroup*>>();
    storedGroupClipNames = pravik::New<List<String*>>();
    storedGroupNames = pravik::New<List<String*>>();
    groupsByName = pravik::New<Map<String*, EffectGroup*>>();
    groupNameByClip = pravik::New<Map<String*, String*>>();
    clipsByName = pravik::New<Map<String*, AudioClip*>>();
    prepoolByName = pravik::New<Map<String*, int32_t>>();
    baseVolumeByName = pravik::New<Map<String*, float>>();
    volumeVariationByName = pravik::New<Map<String*, float>>();
    pitchVariationByName = pravik::New<Map<String*, float>>();
    sfxOff = false;
    // Stands in for a group's cap of -1, so such a group has at most 3 live effects.
    defaultCap = 3;
    appliedSfxVolume = 1.0f;
    appliedSfxPitch = 1.0f;
    sfxVolume = 1.0f;
    sfxMuted = false;
    poolsByClip = pravik::New<Map<AudioClip*, EffectPool*>>();
    storedPrepool = pravik::New<List<int32_t>>();
    storedBaseVolumes = pravik::New<List<float>>();
    storedVolumeVariations = pravik::New<List<float>>();
    storedPitchVariations = pravik::New<List<float>>();
    extraObjectLifetime = 10.0f;
    loadedPockets = pravik::New<List<String*>>();
    // The list does not start empty: the entry for kOwnEffectsPocket is there from construction
    // on.
    loadedPockets->Add(String::New(kOwnEffectsPocket));
    musicSetting = 1.0f;
    sfxSetting = 1.0f;
    pausedEffectSources = pravik::New<List<AudioSource*>>();
}

void SoundManager::Awake()
{
    Setup();
}

void SoundManager::Update()
{
    UpdateEffectObjects();
}

// The order matters. A duplicate has to leave before it creates anything, the old audio sources
// have to go before the music sources are added, and the level is handed over once sources and
// pools exist.
void SoundManager::Setup()
{
    using TavroEngine::Object;
    // This read can change state: when nothing is cached and one manager is loaded, it caches that
    // one and renames its object to SoundManager.
    SoundManager* instance = get_Instance();
    // Only a live instance on another object makes this one a duplicate. With no live instance, or
    // with this object's own, the setup goes on.
    if (Object::op_Implicit(instance) &&
        Object::op_Inequality(pravik::NotNull(instance)->get_gameObject(), get_gameObject()))
    {
        Object::Destroy(get_gameObject());
        // Destroy takes effect at the end of the frame, so the return is what keeps the duplicate
        // from creating sources and pools until then.
        return;
    }
    // get_Instance marks only an instance it makes itself. One adopted from a scene is marked
    // here; without this it would go when its scene is unloaded.
    Object::DontDestroyOnLoad(get_gameObject());
    // Takes every audio source on the object, so after CreateMusicSources it would remove the two
    // new ones as well.
    RemoveOwnAudioSources();
    CreateMusicSources();
    SetupEffects();
    // Treats the scene that is already active as one that has just loaded.
    OnLevelWasLoaded(TavroEngine::Application::get_activeSceneIndex());
}

// The destroyed sources can still be found on the object for the rest of the frame. Use
// musicSources to reach the music sources, not a component search.
void SoundManager::RemoveOwnAudioSources()
{
    pravik::Array<AudioSource*>* own = get_gameObject()->GetComponents<AudioSource>();
    for (uint32_t i = 0; i < own->Length(); ++i)
        TavroEngine::Object::Destroy(own->Data()[i]);
}

void SoundManager::CreateMusicSources()
{
    musicSources = pravik::Array<AudioSource*>::New(2);
    resumeOnUnpause = pravik::Array<bool>::New(2);
    for (uint32_t i = 0; i < 2; ++i)
        musicSources->Data()[i] = get_gameObject()->AddComponent<AudioSource>();
    for (uint32_t i = 0; i < 2; ++i)
    {
        AudioSource* source = pravik::NotNull(musicSources->Data()[i]);
        source->set_hideFlags(TavroEngine::HideFlags::HideInInspector);
        SoundTools::MakeFlat(musicSources->Data()[i]);
        // Both sources start silent, so a song is heard only once something raises the volume of
        // its source.
        source->set_volume(0.0f);
        // A change of the listener's volume therefore does not reach the music through the engine;
        // its loudness comes from the volume set on each source.
        source->set_ignoreListenerVolume(true);
    }
    // Replaces the 1.0 from Ctor with the volume the listener has now: a listener at 0.6 gives a
    // masterVolume of 0.6.
    masterVolume = TavroEngine::AudioListener::get_volume();
    currentSourceIndex = PlayingSourceIndex();
}

// Builds the effect state anew, so it can run again over earlier contents. The registry is rebuilt
// first because the last loop walks clipsByName and reads prepoolByName; the old pools and
// per-object records are emptied before new objects are added.
void SoundManager::SetupEffects()
{
    RebuildSfxRegistry();
    // Each pool is emptied before the map drops it, so code still holding an old EffectPool finds
    // no objects in it.
    for (auto pair : *poolsByClip)
        pravik::NotNull(pair.value)->ClearObjects();
    poolsByClip->Clear();
    externalEffectObjects->Clear();
    capIdByObject->Clear();
    // The names first: creating an object reads the registry, never changes it.
    for (auto pair : *clipsByName)
    {
        // The result of TryGetValue is not needed: a clip without an entry in prepoolByName keeps
        // the count 0, while an entry of 5 asks for 5 objects.
        int32_t count = 0;
        prepoolByName->TryGetValue(pair.key, &count);
        AddPooledObjects(pair.value, count);
    }
}

} // namespace SoundDeck
