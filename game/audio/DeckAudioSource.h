#pragma once
// SoundDeck.DeckAudioSource: a stand-in for an engine AudioSource on a game
// object that plays either the source's own clip (mode 0), a clip the sound
// manager knows by name (mode 1) or a random clip of one of the manager's
// groups (mode 2), and that plays, loops, caps or stops its sound when its
// event subscriptions say so: sixteen numbered engine events, optionally
// filtered by the other object's layer, tag and name, or a named
// parameterless callback list of another component. Every AudioSource
// property reads and writes the wrapped source. Main thread only.
//
// Events 1, 2, 7 and 8 are the argument-less messages OnBecameVisible,
// OnBecameInvisible, OnTransformParentChanged and OnTransformChildrenChanged;
// event 1 plays once until event 2 (or a new awake) clears its latch.
#include <cfloat>
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/audio/AudioSource.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class Collider;
class Collider2D;
class Collision;
class Collision2D;
class Component;
class GameObject;
} // namespace TavroEngine

namespace SoundDeck
{

class DeckAudioSource;

// One event subscription of a DeckAudioSource.
class AudioSubscription final : public pravik::Object
{
    PRAVIK_OBJECT(AudioSubscription, pravik::Object)
public:
    static constexpr int32_t kEventCount = 16;
    // The standard events' names, by number; a standard subscription's
    // member name is one of them.
    static constexpr const char* kEventNames[kEventCount] = {
        "Start",
        "OnBecameVisible",
        "OnBecameInvisible",
        "OnCollisionEnter",
        "OnCollisionExit",
        "OnTriggerEnter",
        "OnTriggerExit",
        "OnTransformParentChanged",
        "OnTransformChildrenChanged",
        "OnEnable",
        "OnDisable",
        "OnCollisionEnter2D",
        "OnCollisionExit2D",
        "OnTriggerEnter2D",
        "OnTriggerExit2D",
        "OnParticleCollision",
    };
    static constexpr const char* kDefaultTag = "Untagged";
    enum Action : int32_t
    {
        kNoAction = 0,
        kPlay = 1,
        kPlayLooped = 2,
        kPlayCapped = 3,
        kStop = 4,
    };

    void Ctor();

    // A custom subscription attaches its handler to the target's callback
    // list (a System.Action field of the target's class or a base class).
    void Bind(DeckAudioSource* owner);
    void Unbind();
    bool IsValid();
    // The handler the target's callback list runs.
    void OnCallback();
    // Whether the other object of a filtered event passes the filters.
    bool Accepts(TavroEngine::GameObject* other);

    DeckAudioSource* owner;
    bool IsStandardEvent;
    int32_t StandardEvent;
    TavroEngine::Component* Target;
    System::String* MemberName;
    bool IsBound;
    int32_t Action;
    System::String* CapId;
    bool FilterLayers;
    bool FilterTags;
    bool FilterNames;
    int32_t IgnoredLayers;
    System::Collections::Generic::List<System::String*>* Tags;
    System::Collections::Generic::List<System::String*>* Names;
    System::Action* handler;
    int32_t operation; // the owner's action the handler calls, 0 for none
};

class DeckAudioSource final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DeckAudioSource, TavroEngine::PravikBehaviour)
public:
    using AudioClip = TavroEngine::AudioClip;
    using AudioSource = TavroEngine::AudioSource;
    using String = System::String;
    static constexpr int32_t kOwnClip = 0;
    static constexpr int32_t kManagerClip = 1;
    static constexpr int32_t kManagerGroup = 2;

    void Ctor();

    // ---- the sound
    AudioClip* get_clip();
    void set_clip(AudioClip* value);
    void Play() { Play(uint64_t(0)); }
    void Play(uint64_t delay);
    void PlayLooped();
    void PlayCapped(String* capId);
    void Stop();
    void StopPlaying() { Stop(); }
    void PlayDelayed(float delay);
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void Pause();
    void GetOutputData(pravik::Array<float>* samples, int32_t channel);
    void GetSpectrumData(pravik::Array<float>* samples, int32_t channel, TavroEngine::FFTWindow window);
    void PlayScheduled(double time);
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    static void PlayClipAtPoint(AudioClip* clip, TavroEngine::Vector3 position, float volume);
    bool IsSoundValid();
    bool IsManagerMode() { return Mode == kManagerClip || Mode == kManagerGroup; }

    // ---- the wrapped source's properties
    float get_volume();
    void set_volume(float value);
    float get_pitch();
    void set_pitch(float value);
    float get_time();
    void set_time(float value);
    int32_t get_timeSamples();
    void set_timeSamples(int32_t value);
    bool get_loop();
    void set_loop(bool value);
    bool get_mute();
    void set_mute(bool value);
    bool get_bypassEffects();
    void set_bypassEffects(bool value);
    float get_dopplerLevel();
    void set_dopplerLevel(float value);
    bool get_ignoreListenerPause();
    void set_ignoreListenerPause(bool value);
    bool get_ignoreListenerVolume();
    void set_ignoreListenerVolume(bool value);
    float get_maxDistance();
    void set_maxDistance(float value);
    float get_minDistance();
    void set_minDistance(float value);
    float get_panStereo();
    void set_panStereo(float value);
    float get_spatialBlend();
    void set_spatialBlend(float value);
    bool get_playOnAwake();
    void set_playOnAwake(bool value);
    int32_t get_priority();
    void set_priority(int32_t value);
    TavroEngine::AudioRolloffMode get_rolloffMode();
    void set_rolloffMode(TavroEngine::AudioRolloffMode value);
    float get_spread();
    void set_spread(float value);
    TavroEngine::AudioVelocityUpdateMode get_velocityUpdateMode();
    void set_velocityUpdateMode(TavroEngine::AudioVelocityUpdateMode value);
    bool get_isPlaying();

    // ---- the subscriptions
    void BindSubscriptions();
    void UnbindSubscriptions();
    bool AllSubscriptionsValid();
    AudioSubscription* FindSubscription(int32_t event);
    void SetEventFlag(int32_t event, bool on);
    void PlayEvent(int32_t event);
    // A filtered event (3-6, 11-15) with its other object.
    void PlayFilteredEvent(int32_t event, TavroEngine::GameObject* other);

    // ---- engine messages
    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnBecameVisible();
    void OnBecameInvisible();
    void OnTransformParentChanged();
    void OnTransformChildrenChanged();
    void OnCollisionEnter(TavroEngine::Collision* collision);
    void OnCollisionExit(TavroEngine::Collision* collision);
    void OnTriggerEnter(TavroEngine::Collider* other);
    void OnTriggerExit(TavroEngine::Collider* other);
    void OnCollisionEnter2D(TavroEngine::Collision2D* collision);
    void OnCollisionExit2D(TavroEngine::Collision2D* collision);
    void OnTriggerEnter2D(TavroEngine::Collider2D* other);
    void OnTriggerExit2D(TavroEngine::Collider2D* other);
    void OnParticleCollision(TavroEngine::GameObject* other);

    pravik::Routine DelayedPlayRoutine(String* name, float delay);

    AudioSource* Source;
    int32_t Mode;
    String* ClipName;
    String* GroupName;
    bool SubscriptionsBound;
    bool PlayedOnce;
    pravik::Array<bool>* PlayOnEvent;
    System::Collections::Generic::List<AudioSubscription*>* Subscriptions;

private:
    // Starts and enables bind (when the configuration is valid) and then
    // play their event.
    void BindAndPlay(int32_t event);
    bool Flag(int32_t event);
};

// Play shortcuts on an engine source through the sound manager. Omitted
// values: loop false, delay 0, volume and pitch the manager's defaults.
class AudioSourceShortcuts final : public pravik::Object
{
    PRAVIK_OBJECT(AudioSourceShortcuts, pravik::Object)
public:
    using AudioClip = TavroEngine::AudioClip;
    using AudioSource = TavroEngine::AudioSource;
    using String = System::String;

    static AudioSource* PlaySound(AudioSource* source, bool fromGroup, String* name, bool loop = false,
                                  float delay = 0.0f, float volume = FLT_MAX, float pitch = FLT_MAX);
    static AudioSource* PlaySound(AudioSource* source, AudioClip* clip, bool loop = false, float delay = 0.0f,
                                  float volume = FLT_MAX, float pitch = FLT_MAX);
    static void StopSound(AudioSource* source);
    // The clip played count times in a row (for duration seconds when that
    // is above 0).
    static AudioSource* PlaySoundRepeated(AudioSource* source, bool fromGroup, String* name,
                                          int32_t count = 1, float volume = FLT_MAX, float pitch = FLT_MAX,
                                          float duration = 0.0f);
    static AudioClip* Resolve(bool fromGroup, String* name);
};

} // namespace SoundDeck
