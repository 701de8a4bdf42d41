/*
 * Declares the object through which effects and music are started, tracked and changed, together
 * with the state those operations share. A static play call tests the manager's refusals, takes a
 * pooled object or a caller's source, sets its level and starts it. What must happen later is left
 * in side tables: waiting delays, end callbacks and cap ids. UpdateEffectObjects reads these
 * tables once a sound has stopped, runs its callback, frees its cap entry and recycles a pooled
 * object. Ducks run beside this as coroutines that move the group levels through the public
 * setters and put saved values back.
 */
#pragma once
// SoundDeck.SoundManager: the game's one place for music and sound effects.
// One live manager (the singleton) on a game object that survives scene
// loads. Music plays on two sources of the manager's own object so that one
// song fades into the next; each level can own a playlist that starts when
// the level loads. Effects play on pooled objects (one pool per clip), on
// callers' sources or on callers' game objects, capped per cap id, delayed,
// repeated for a time, with per-clip volume and pitch spread, and can duck
// the other sounds while they play. The game uses the static operations
// only; every one of them works on the singleton, so the first call in a
// scene without a manager makes one. Main thread only.
//
// Volumes: musicVolume and sfxVolume are stored already multiplied by
// masterVolume. The user's own two settings are kept apart as well, so that
// a master of 0 does not erase them.
//
// Volume and pitch arguments equal to kDefaultLevel (the largest finite
// float) select the current default. Music fades, caller fades and ducks run
// on real time and freeze while the manager is paused; pauses between
// songs, pool expiry and repeat deadlines run on game time.
#include <cfloat>

#include "game/plugins/sound/EffectGroup.h"
#include "game/plugins/sound/EffectPool.h"
#include "game/plugins/sound/LevelPlaylist.h"
#include "game/plugins/sound/Singleton.h"
#include "game/plugins/sound/SoundTools.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"

namespace SoundDeck
{

// Which group an effect lowers while it plays.
enum class DuckMode : int32_t
{
    // StartDuck returns at once for this value, so a play without ducking starts no coroutine and
    // leaves duckId and the saved levels alone.
    None = 0,
    // The play methods carry the mode as int32_t, and Duck accepts the numbers from this one to
    // Master. A new mode has to lie inside that range and get its own case in the DuckedGroup
    // switches, because their default branch treats it as the master.
    Effects = 1,
    Music = 2,
    Master = 3,
};
PRAVIK_ENUM(DuckMode);

// The static forms refuse bad arguments and resolve default levels. The instance forms under them,
// such as PlayOnEffectSource and StartRepeatingSfx, use the source without testing it, so a new
// entry point has to make the same checks first. Delays and end callbacks are keyed by the source,
// but cap ids by the game object's instance ID, so two sources on one object share one cap entry.
class SoundManager final : public Singleton<SoundManager>
{
    PRAVIK_OBJECT(SoundManager, Singleton<SoundManager>)
public:
    using AudioClip = TavroEngine::AudioClip;
    using AudioSource = TavroEngine::AudioSource;
    using GameObject = TavroEngine::GameObject;
    using String = System::String;
    using Vector3 = TavroEngine::Vector3;
    template <typename T> using List = System::Collections::Generic::List<T>;
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;

    // Tested with ==, which is exact because the value is handed on unchanged. Zero stays free as
    // a real volume, so a caller can ask for silence. It has to be resolved before any arithmetic,
    // since DrawVolume and DrawPitch would scale it like a real level.
    static constexpr float kDefaultLevel = FLT_MAX;

    void Ctor();

    static SoundManager* get_Instance() { return Singleton<SoundManager>::get_Instance(); }
    static void set_Instance(pravik::Object* value) { Singleton<SoundManager>::set_Instance(value); }

    // ---- engine messages and start-up
    void Awake();
    void Update();
    void OnLevelWasLoaded(int32_t level);
    void Setup();
    void RemoveOwnAudioSources();
    void CreateMusicSources();
    void SetupEffects();

    // ---- effect registry and groups
    static void SaveSfx(pravik::Array<AudioClip*>* clips);
    static void SaveSfx(AudioClip* clip, String* groupName);
    static void SaveSfx(AudioClip* clip, EffectGroup* group);
    static EffectGroup* CreateGroup(String* name, int32_t cap);
    // Passes cap 0, which IsAtCapacity reads as no limit: for such a group it answers false before
    // it looks at defaultCap or counts anything.
    static EffectGroup* CreateGroup(String* name) { return CreateGroup(name, 0); }
    static void MoveClipToGroup(String* clipName, String* groupName);
    static void RemoveClipFromGroup(String* clipName);
    static AudioClip* RandomClipFromGroup(String* groupName);
    static pravik::Array<AudioClip*>* ClipsOfGroup(String* groupName);
    static void SetSfxOptions(AudioClip* clip, int32_t prepool, float baseVolume, float volumeVariation,
                              float pitchVariation);
    static void SetSfxOptions(String* clipName, int32_t prepool, float baseVolume, float volumeVariation,
                              float pitchVariation);
    static void DeleteSfx(pravik::Array<AudioClip*>* clips);
    static void DeleteSfx(pravik::Array<String*>* names);
    static void ClearSfxRegistry();
    static AudioClip* LoadClip(String* name);
    static AudioClip* LoadClipFromFolder(String* name, String* folder);
    EffectGroup* FindGroup(String* name);
    // IsAtCapacity takes a null result as a clip without a group and then counts against
    // defaultCap.
    EffectGroup* GroupOfClip(String* clipName);
    String* GroupNameOfClip(String* clipName);
    void AddClipToGroup(String* clipName, String* groupName);
    void RebuildSfxRegistry();

    // ---- pooled effect objects and the play core
    static void ResetEffectSource(GameObject* gameObject);
    GameObject* CreatePooledObject(AudioClip* clip);
    void AddPooledObjects(AudioClip* clip, int32_t count);
    // Hands out an inactive object of the clip's pool or a new one, never one that is still
    // active. The caller has to place it and activate it, as PlaySfxPooled does.
    GameObject* TakePooledObject(AudioClip* clip);
    // The index must be valid in both the object list and expiryTimes. The later objects move down
    // by one, so a caller walking the pool forward has to visit the same index again.
    static void RetireExtraObject(EffectPool* pool, int32_t index);
    // Uses the clip for its name only and does not set it on the source. The source must already
    // hold the clip: pooled objects get it when they are created, callers' sources in
    // PlaySfxOnSource. Volume and pitch must be resolved levels, not kDefaultLevel.
    AudioSource* PlayOnEffectSource(AudioSource* source, AudioClip* clip, bool capped, String* capId,
                                    bool loop, SoundCallback* onEnd, int32_t duckMode, float volume,
                                    float pitch, float delay, float duckVolume, float duckPitch);
    bool IsPooledEffectSource(AudioSource* source);
    bool IsPooledEffectSource(GameObject* gameObject);
    pravik::Routine StopWhenInactive(GameObject* gameObject, AudioSource* source, bool untilStopped,
                                     float duration);
    bool IsActiveBefore(GameObject* gameObject, bool timed, float deadline);
    void ApplySfxPitch(float pitch);
    static void SetSourcesPitch(pravik::Array<AudioSource*>* sources, float pitch);
    static void SetSourcesPitch(pravik::Array<GameObject*>* objects, float pitch);
    static float GetSfxPitch();

    // ---- effect playback and upkeep
    static AudioSource* PlaySfx(AudioClip* clip, bool loop = false, SoundCallback* onEnd = nullptr,
                                DuckMode duck = DuckMode::None, float delay = 0.0f,
                                float volume = kDefaultLevel, float pitch = kDefaultLevel,
                                Vector3 location = Vector3{}, float duckVolume = 0.0f,
                                float duckPitch = 1.0f);
    // A name form tests the name and then calls the clip form, handing kDefaultLevel on untouched
    // so that the level is resolved in one place. It returns null for an unregistered name, just
    // as for a refused play.
    static AudioSource* PlaySfx(String* clipName, bool loop = false, SoundCallback* onEnd = nullptr,
                                DuckMode duck = DuckMode::None, float delay = 0.0f,
                                float volume = kDefaultLevel, float pitch = kDefaultLevel,
                                Vector3 location = Vector3{}, float duckVolume = 0.0f,
                                float duckPitch = 1.0f);
    static AudioSource* PlayCappedSfx(AudioClip* clip, String* capId, float volume = kDefaultLevel,
                                      float pitch = kDefaultLevel, Vector3 location = Vector3{});
    static AudioSource* PlayCappedSfx(String* clipName, String* capId, float volume = kDefaultLevel,
                                      float pitch = kDefaultLevel, Vector3 location = Vector3{});
    // The capped forms offer no loop, delay, callback or duck. The loop flag of a caller's source
    // is left as it was, so a source already set to loop keeps its cap entry until something stops
    // it.
    static AudioSource* PlayCappedSfx(AudioSource* source, AudioClip* clip, String* capId,
                                      float volume = kDefaultLevel, float pitch = kDefaultLevel);
    static AudioSource* PlayCappedSfx(AudioSource* source, String* clipName, String* capId,
                                      float volume = kDefaultLevel, float pitch = kDefaultLevel);
    static AudioSource* PlaySfxOn(AudioSource* source, AudioClip* clip, bool loop = false,
                                  SoundCallback* onEnd = nullptr, DuckMode duck = DuckMode::None,
                                  float delay = 0.0f, float volume = kDefaultLevel,
                                  float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                  float duckPitch = 1.0f);
    static AudioSource* PlaySfxOn(AudioSource* source, String* clipName, bool loop = false,
                                  SoundCallback* onEnd = nullptr, DuckMode duck = DuckMode::None,
                                  float delay = 0.0f, float volume = kDefaultLevel,
                                  float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                  float duckPitch = 1.0f);
    static AudioSource* PlaySfxOn(GameObject* gameObject, AudioClip* clip, bool loop = false,
                                  SoundCallback* onEnd = nullptr, DuckMode duck = DuckMode::None,
                                  float delay = 0.0f, float volume = kDefaultLevel,
                                  float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                  float duckPitch = 1.0f);
    static AudioSource* PlaySfxOn(GameObject* gameObject, String* clipName, bool loop = false,
                                  SoundCallback* onEnd = nullptr, DuckMode duck = DuckMode::None,
                                  float delay = 0.0f, float volume = kDefaultLevel,
                                  float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                  float duckPitch = 1.0f);
    static AudioSource* PlaySfxRepeating(AudioSource* source, AudioClip* clip, bool untilStopped = false,
                                         float duration = 0.0f, SoundCallback* onEnd = nullptr,
                                         DuckMode duck = DuckMode::None, float volume = kDefaultLevel,
                                         float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                         float duckPitch = 1.0f);
    static AudioSource* PlaySfxRepeating(AudioSource* source, String* clipName, bool untilStopped = false,
                                         float duration = 0.0f, SoundCallback* onEnd = nullptr,
                                         DuckMode duck = DuckMode::None, float volume = kDefaultLevel,
                                         float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                         float duckPitch = 1.0f);
    static AudioSource* PlaySfxRepeating(GameObject* gameObject, AudioClip* clip, bool untilStopped = false,
                                         float duration = 0.0f, SoundCallback* onEnd = nullptr,
                                         DuckMode duck = DuckMode::None, float volume = kDefaultLevel,
                                         float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                         float duckPitch = 1.0f);
    static AudioSource* PlaySfxRepeating(GameObject* gameObject, String* clipName, bool untilStopped = false,
                                         float duration = 0.0f, SoundCallback* onEnd = nullptr,
                                         DuckMode duck = DuckMode::None, float volume = kDefaultLevel,
                                         float pitch = kDefaultLevel, float duckVolume = 0.0f,
                                         float duckPitch = 1.0f);
    static void StopSfx(AudioSource* source);
    static void StopSfx(GameObject* gameObject);
    static void StopAllSfx();
    static bool HasClip(String* name);
    static bool HasGroup(String* name);
    static void SetSfxOff(bool off);
    static void SetDefaultCap(int32_t cap);
    AudioSource* PlaySfxPooled(AudioClip* clip, bool capped, String* capId, bool loop, SoundCallback* onEnd,
                               int32_t duck, float volume, float pitch, Vector3 location, float delay,
                               float duckVolume, float duckPitch);
    AudioSource* PlaySfxOnSource(AudioSource* source, AudioClip* clip, bool capped, String* capId, bool loop,
                                 SoundCallback* onEnd, int32_t duck, float volume, float pitch, float delay,
                                 float duckVolume, float duckPitch);
    AudioSource* StartRepeatingSfx(AudioSource* source, AudioClip* clip, bool untilStopped,
                                   SoundCallback* onEnd, int32_t duck, float volume, float pitch,
                                   float duration, float duckVolume, float duckPitch);
    void TrackExternalSource(AudioSource* source);
    bool IsAtCapacity(String* capId, String* clipName);
    void UpdateEffectObjects();

    // ---- volume, mute, pitch and pause
    static void SetMasterVolume(float volume);
    static float GetMasterVolume();
    static void SetMusicVolume(float volume);
    static float GetMusicVolume();
    static void SetSfxVolume(float volume);
    static float GetSfxVolume();
    void ApplySfxVolume(float volume);
    float GetAppliedSfxVolume() const { return appliedSfxVolume; }
    float GetAppliedSfxPitch() const { return appliedSfxPitch; }
    static void SetSourcesVolume(bool ignoreSfxVolume, pravik::Array<AudioSource*>* sources, float volume);
    static void SetSourcesVolume(bool ignoreSfxVolume, pravik::Array<GameObject*>* objects, float volume);
    static bool SetMusicMute(bool mute);
    static bool ToggleMusicMute();
    static bool IsMusicMuted();
    static bool SetSfxMute(bool mute);
    static bool ToggleSfxMute();
    static bool IsSfxMuted();
    static void SetMute(bool mute);
    static void ToggleMute();
    static bool IsMuted();
    static void SetMusicPitch(float pitch);
    static float GetMusicPitch();
    // Answers with the music pitch even when the effects have another. StartDuck keeps it in
    // savedPitch, which the release of a Master duck hands to SetPitch.
    static float GetPitch() { return GetMusicPitch(); }
    static void SetSfxPitch(float pitch);
    static void SetPitch(float pitch);
    static void Pause();
    static void Resume();
    static void TogglePause();
    static bool IsPaused();
    // The user's own settings, apart from the stored products.
    static float GetMusicSetting();
    static float GetSfxSetting();

    // ---- ducking
    void StartDuck(int32_t duckMode, pravik::Array<AudioSource*>* sources, float duckVolume, float duckPitch,
                   float ownVolume, float ownPitch);
    // Runs in three parts: attack down to duckVolume, hold while the first source plays, release
    // back to the saved level. With a group at 0.8 and a target of 0.2, half the attack gives 0.8
    // - 0.5 * 0.6 = 0.5. If other code then sets the group to 0.25, the ratio becomes 0.25 / 0.5 =
    // 0.5 and scales the remaining attack steps. The ducking sound itself rises from silence
    // during the attack and takes its own level at the end.
    pravik::Routine Duck(int32_t duckMode, pravik::Array<AudioSource*>* sources, float duckVolume,
                         float duckPitch, float ownVolume, float ownPitch);

    // ---- playlists and level music
    static LevelPlaylist* CreatePlaylist(String* name, LevelPlaylist::ClipArray* clips);
    static LevelPlaylist* CreatePlaylist(String* name, PlaylistMode mode, LevelPlaylist::ClipArray* clips);
    static LevelPlaylist* CreatePlaylist(String* name, PlaylistMode mode, LevelPlaylist::ClipArray* clips,
                                         float delay);
    static LevelPlaylist* CreatePlaylist(String* name, PlaylistMode mode, LevelPlaylist::ClipArray* clips,
                                         float minDelay, float maxDelay);
    static void AddPlaylist(LevelPlaylist* playlist);
    static void ReplacePlaylist(LevelPlaylist* playlist);
    static void RemovePlaylist(String* name);
    static LevelPlaylist* GetPlaylist(String* name);
    static int32_t IndexOfPlaylist(String* name);
    static void PlayPlaylist(LevelPlaylist* playlist, bool keepPosition = false, int32_t skipSongs = 0);
    static void PlayPlaylist(String* name, bool keepPosition = false, int32_t skipSongs = 0);
    void StartPlaylist(LevelPlaylist* playlist);
    void StartPlaylist(String* name);
    static void PlayClipNow(AudioClip* clip, bool loop = false, SoundCallback* onEnd = nullptr);
    static void PlayClipForLevel(AudioClip* clip, bool loop = false, SoundCallback* onEnd = nullptr);
    static void CutMusic();
    static void FadeOutMusic();
    static void StopAll();
    static void NextSong();
    static void PreviousSong();
    static void SetIgnoreLevelLoad(bool ignore);
    static void SetHoldCurrentSong(bool hold);
    static void SetMusicSuspended(bool suspended);
    static float GetCrossfadeDuration();
    static void SetCrossfadeDuration(float seconds);
    static String* GetResourcesPath();
    static void SetResourcesPath(String* path);
    static LevelPlaylist* GetCurrentPlaylist();
    static void SetCurrentPlaylist(LevelPlaylist* playlist);
    static List<AudioClip*>* GetCurrentSongList();
    static AudioClip* GetCurrentSong();
    static int32_t IndexOfSong(AudioClip* clip);
    static AudioSource* GetCurrentMusicSource();
    void HandleLevelLoaded();
    void PreloadNextSong();

    // ---- music sources and transitions
    int32_t PlayingSourceIndex();
    int32_t IdleSourceIndex();
    int32_t LeadSourceIndex();
    bool IsMusicPlaying();
    AudioSource* FindPlayingSource(AudioClip* clip, bool includeFadingOut);
    AudioSource* FindPlayingSource(AudioClip* clip) { return FindPlayingSource(clip, true); }
    int32_t IndexOfMusicSource(AudioSource* source);
    void StopSequencer();
    void StopMusicFades();
    int32_t PlayClip(AudioClip* clip, float volume);
    void WarnOfForeignSource();
    void MarkFading(int32_t index, bool in);
    float TakeFadeDuration(float duration, float reference);
    void KeepSongEndCallback();

    // ---- music fades (started and stopped by name, one argument each)
    pravik::Routine SequencePlaylist(LevelPlaylist* playlist);
    pravik::Routine CrossfadeSources(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine FadeInSource(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine FadeOutSource(pravik::Array<pravik::Object*>* arguments);
    pravik::Routine FadeOutBoth(float duration);
    bool get_IsAnyFadingIn() const;
    bool get_IsAnyFadingOut() const;

    // ---- fades of callers' sources
    static TavroEngine::Coroutine* CrossfadeBetween(AudioSource* from, AudioSource* to, SoundCallback* onDone,
                                                    float duration);
    static TavroEngine::Coroutine* CrossfadeBetween(GameObject* from, GameObject* to, SoundCallback* onDone,
                                                    float duration);
    static TavroEngine::Coroutine* FadeSourceIn(AudioSource* source, SoundCallback* onDone, float duration);
    static TavroEngine::Coroutine* FadeSourceIn(GameObject* gameObject, SoundCallback* onDone,
                                                float duration);
    static TavroEngine::Coroutine* FadeSourceOut(AudioSource* source, SoundCallback* onDone, float duration);
    static TavroEngine::Coroutine* FadeSourceOut(GameObject* gameObject, SoundCallback* onDone,
                                                 float duration);
    pravik::Routine CrossfadeBetweenRoutine(AudioSource* from, AudioSource* to, SoundCallback* onDone,
                                            float duration);
    pravik::Routine FadeSourceInRoutine(AudioSource* source, SoundCallback* onDone, float duration);
    pravik::Routine FadeSourceOutRoutine(AudioSource* source, SoundCallback* onDone, float duration);

    // Fixed texts: the start of every pooled object's name, and the first
    // entry of loadedPockets, standing for the manager's own scene effects.
    static constexpr const char* kPooledPrefix = "SFX ";
    static constexpr const char* kOwnEffectsPocket = "Scene effects";

    // ---- instance fields, in declaration order
    List<LevelPlaylist*>* playlists;
    pravik::Array<AudioSource*>* musicSources;
    pravik::Array<bool>* resumeOnUnpause;
    String* currentLevelName;
    LevelPlaylist* currentPlaylist;
    AudioSource* songSource;
    float crossfadeDuration;
    float activeFadeDuration;
    bool showDebug;
    bool musicSuspended;
    bool playNowPending;
    int32_t currentSourceIndex;
    bool levelHasNoMusic;
    bool paused;
    bool skipRequested;
    int32_t pendingSkip;
    pravik::Array<bool>* fadingIn;
    pravik::Array<bool>* fadingOut;
    bool replaySameClip;
    float lastLevelLoadTime;
    SoundCallback* savedSongEndCallback;
    SoundCallback* fadeInEndCallback;
    SoundCallback* fadeOutStartCallback;
    SoundCallback* fadeInStartCallback;
    SoundCallback* songEndCallback;
    int32_t currentSongIndex;
    bool holdCurrentSong;
    bool ignoreLevelLoad;
    float musicVolume;
    float masterVolume;
    bool musicMuted;
    String* resourcesPath;
    List<AudioClip*>* storedClips;
    // Callers' objects whose effect the upkeep still has to watch, each listed once.
    // TrackExternalSource keeps pooled objects out, because the pool walk already handles them and
    // one object would otherwise be finished twice.
    List<GameObject*>* externalEffectObjects;
    // Maps a game object's instance ID to its cap id. The entries are themselves the count that
    // IsAtCapacity takes, so one that stays behind uses up a place until it is removed.
    Map<int32_t, String*>* capIdByObject;
    // A key here means the sound was told to start later and has not been heard yet. The upkeep
    // tests for the key and does not read the delay; without it a waiting source would look
    // finished and be recycled before it sounds.
    Map<AudioSource*, float>* delayedSources;
    // Holds one callback per source; setting another for the same source replaces it.
    // RunEndCallback removes the entry before the call, so each entry runs once.
    Map<AudioSource*, SoundCallback*>* endCallbacks;
    // First source of the newest duck. The end of a duck does not clear it, so it has a meaning
    // only while ducking is true. ApplySfxPitch tests both, so that lowering the effects does not
    // lower the sound that asked for it.
    AudioSource* duckSource;
    // True from the first StartDuck until the current duck has released. While it is set StartDuck
    // takes no new saved values, because it would read levels that are already lowered and restore
    // those.
    bool ducking;
    // Tells a running duck whether it is still the newest. A first duck runs with id 0; a second
    // StartDuck makes this 1, the first finds 0 != 1 at its next step and ends, and the second
    // goes on alone. When that one has released, the number returns to 0.
    int32_t duckId;
    // StartDuck fills this and the five values after it together, whatever the mode, so that a
    // later overlapping duck of another mode also finds its group's level from before the first.
    float savedMasterVolume;
    float savedMusicVolume;
    float savedSfxVolume;
    float savedPitch;
    float savedMusicPitch;
    float savedSfxPitch;
    List<EffectGroup*>* storedGroups;
    List<String*>* storedGroupClipNames;
    List<String*>* storedGroupNames;
    Map<String*, EffectGroup*>* groupsByName;
    Map<String*, String*>* groupNameByClip;
    Map<String*, AudioClip*>* clipsByName;
    // This map and the three after it need an entry for each name in clipsByName:
    // CreatePooledObject tests only clipsByName and then reads all four with get_Item.
    Map<String*, int32_t>* prepoolByName;
    // A factor on the requested volume, applied before the random spread: 0.8 turns a request of
    // 0.5 into 0.4.
    Map<String*, float>* baseVolumeByName;
    // A fraction to each side of the volume, not an absolute amount: 0.25 around 0.8 spans 0.6 to
    // 1.0.
    Map<String*, float>* volumeVariationByName;
    Map<String*, float>* pitchVariationByName;
    bool sfxOff;
    // Limit for clips without a group and for groups whose cap is -1. A group with any other cap
    // ignores it.
    int32_t defaultCap;
    // The volume a play gets when it asks for kDefaultLevel. An explicit volume is taken instead
    // of it, not multiplied by it.
    float appliedSfxVolume;
    // The pitch for plays that ask for kDefaultLevel, and the effects pitch StartDuck saves.
    // ApplySfxPitch sets it after changing the sources already known, so running and later effects
    // agree.
    float appliedSfxPitch;
    float sfxVolume;
    bool sfxMuted;
    // Keyed by the clip, while the effect options are keyed by the clip's name. The upkeep reads
    // prepool from the pool itself, but DrawVolume and DrawPitch read the maps, so changed options
    // have to reach both places.
    Map<AudioClip*, EffectPool*>* poolsByClip;
    List<int32_t>* storedPrepool;
    List<float>* storedBaseVolumes;
    List<float>* storedVolumeVariations;
    List<float>* storedPitchVariations;
    // Game time in seconds that a finished object beyond the prepool count stays inactive for
    // reuse. With 10, one that ends at 100 is destroyed by the first upkeep after 110.
    float extraObjectLifetime;
    List<String*>* loadedPockets;
    // The user's music and effects settings before the master is applied.
    float musicSetting;
    // Ducks read and restore this and not sfxVolume, because SetSfxVolume applies the master
    // itself. With a setting of 0.8 and a master of 0.5 the product is 0.4; giving 0.4 back to the
    // setter would leave 0.2.
    float sfxSetting;
    // The sources Pause paused, so that Resume plays those and nothing else.
    List<AudioSource*>* pausedEffectSources;

    // Length of the attack in real seconds, read again at each step. If it is shortened during an
    // attack, the ramp starts anew from that moment with the new length. At 0 the loop is not
    // entered, so nothing is divided by it and the target is set at once.
    static float duckAttack;
    // Length of the release, read at each step in the same way as duckAttack.
    static float duckRelease;

private:
    // The refusals every effect play shares, before its own null checks.
    bool RefusesEffects() const { return sfxOff || paused; }
    // A name form's clip: null when the name is not registered.
    static AudioClip* RegisteredClip(String* clipName);
    // The effect objects (pooled first, then the callers'), as the volume,
    // mute, pitch and pause walks visit them.
    template <typename Visit> void ForEachEffectObject(Visit visit);
    void RunEndCallback(AudioSource* source);
    void ReleaseCapOf(GameObject* gameObject);
    float DrawPitch(String* clipName, float pitch);
    // Returns the volume to play at and writes to beforeDraw the one with the base factor but
    // without the random spread, which the duck later uses as the sound's own level.
    float DrawVolume(String* clipName, float volume, float* beforeDraw);
};

// Gives the visitor each object as it is stored, also one destroyed from outside, so the visitor
// has to test it as ApplySfxPitch does. It must not play effects: that could add a pool while the
// map is being walked.
template <typename Visit> void SoundManager::ForEachEffectObject(Visit visit)
{
    for (auto pair : *poolsByClip)
    {
        // The count is read again at each step, so an object added to this pool during the walk is
        // visited too.
        EffectPool::ObjectList* objects = pravik::NotNull(pair.value)->objects;
        for (int32_t i = 0; i < objects->get_Count(); ++i)
            visit(objects->get_Item(i));
    }
    for (int32_t i = 0; i < externalEffectObjects->get_Count(); ++i)
        visit(externalEffectObjects->get_Item(i));
}

} // namespace SoundDeck
