// Sound effects: pooled effect objects, the play core every effect goes
// through, the public play forms, and the per-frame upkeep that recycles
// finished objects.
#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace SoundDeck
{

namespace
{
using System::String;
using TavroEngine::AudioClip;
using TavroEngine::AudioSource;
using TavroEngine::GameObject;
using TavroEngine::Object;

// The rest of a pooled object's name after the prefix and the clip name,
// then before and after its instance ID.
constexpr const char* kPooledSuffix = " (pooled)";
constexpr const char* kIdSeparator = " #";
constexpr const char* kIdEnding = "";

// Also gives null when the object has no source. op_Implicit is false for a destroyed object as
// well as for null, which is why callers test the result with it rather than trust the pointer.
AudioSource* SourceOf(GameObject* gameObject)
{
    return Object::op_Implicit(gameObject) ? gameObject->GetComponent<AudioSource>() : nullptr;
}

// An explicit volume is returned as it is, with no group level applied. Callers resolve before the
// play core, where the base factor and the spread are multiplied in.
float ResolvedVolume(SoundManager* self, float volume)
{
    return volume == SoundManager::kDefaultLevel ? self->appliedSfxVolume : volume;
}

float ResolvedPitch(SoundManager* self, float pitch)
{
    return pitch == SoundManager::kDefaultLevel ? self->appliedSfxPitch : pitch;
}

// Expects a live object, which the callers have checked. An existing source is reused, so a second
// effect on the same object replaces the first instead of sounding beside it.
AudioSource* SourceAddedTo(GameObject* gameObject)
{
    AudioSource* source = gameObject->GetComponent<AudioSource>();
    if (!Object::op_Implicit(source))
        source = gameObject->AddComponent<AudioSource>();
    return source;
}
} // namespace

// ---- pooled objects

void SoundManager::ResetEffectSource(GameObject* gameObject)
{
    AudioSource* source = SourceOf(gameObject);
    if (!Object::op_Implicit(source))
        return;
    // The play methods return the source to their caller, who may have changed any of these
    // settings. Without the reset the next effect to take this object would inherit them.
    source->set_mute(false);
    source->set_bypassEffects(false);
    source->set_playOnAwake(false);
    source->set_loop(false);
    source->set_priority(128);
    source->set_volume(1.0f);
    source->set_pitch(1.0f);
    source->set_dopplerLevel(1.0f);
    source->set_rolloffMode(TavroEngine::AudioRolloffMode::Logarithmic);
    source->set_minDistance(1.0f);
    // Fully positional, so the place PlaySfxPooled gives the object decides how loud and from
    // which side it is heard.
    source->set_spatialBlend(1.0f);
    source->set_spread(0.0f);
    source->set_maxDistance(500.0f);
    source->set_panStereo(0.0f);
}

// Makes one object for the clip and files it in the clip's pool, opening the pool if this is the
// first. It does not place or start the object, and it leaves lastIndex as it was.
GameObject* SoundManager::CreatePooledObject(AudioClip* clip)
{
    String* clipName = pravik::NotNull(clip)->get_name();
    String* name = String::Concat(String::New(kPooledPrefix), clipName, String::New(kPooledSuffix));
    auto* gameObject =
        pravik::New<GameObject>(name, pravik::Array<System::Type*>::New({pravik::Typeof<AudioSource>()}));
    // As a child of the manager the object survives scene loads along with it, so the pool does
    // not lose its objects when a level changes.
    gameObject->get_transform()->set_parent(get_transform());
    // The instance ID exists only once the object does, so the name is completed in a second step.
    // For a clip named Jump and ID 42 it begins with SFX Jump (pooled) #42.
    gameObject->set_name(String::Concat(
        String::Concat(name, String::New(kIdSeparator)),
        String::Concat(pravik::Box(gameObject->GetInstanceID())->ToString(), String::New(kIdEnding))));
    AudioSource* source = gameObject->GetComponent<AudioSource>();
    pravik::NotNull(source)->set_playOnAwake(false);

    EffectPool* pool = nullptr;
    if (poolsByClip->TryGetValue(clip, &pool))
    {
        // The object and its expiry time are added together, because both lists are read with the
        // same index.
        pool->AddObject(gameObject, source);
        // Only a placeholder to keep the lists equally long. The upkeep writes the real time when
        // it turns an extra object off.
        pool->expiryTimes->Add(0.0f);
    }
    else
    {
        // These values stand for a clip that is not registered. With prepool 0 every object of its
        // pool counts as extra and expires after it has been idle long enough.
        int32_t prepool = 0;
        float baseVolume = 1.0f, volumeVariation = 0.0f, pitchVariation = 0.0f;
        if (clipsByName->ContainsKey(clipName))
        {
            prepool = prepoolByName->get_Item(clipName);
            baseVolume = baseVolumeByName->get_Item(clipName);
            volumeVariation = volumeVariationByName->get_Item(clipName);
            pitchVariation = pitchVariationByName->get_Item(clipName);
        }
        auto* times = pravik::New<EffectPool::TimeList>();
        times->Add(0.0f);
        auto* objects = pravik::New<EffectPool::ObjectList>();
        objects->Add(gameObject);
        poolsByClip->Add(clip, pravik::New<EffectPool>(0, prepool, baseVolume, volumeVariation,
                                                       pitchVariation, times, objects));
    }
    ResetEffectSource(gameObject);
    // A pooled play sets no clip later, so the object relies on this one for good.
    // IsPooledEffectSource also uses it to find the pool to look in.
    source->set_clip(clip);
    return gameObject;
}

// Adds to whatever the pool already holds rather than filling it up to count. Zero or a negative
// count adds nothing.
void SoundManager::AddPooledObjects(AudioClip* clip, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        CreatePooledObject(clip);
}

// Searches the pool in a circle, starting after the object handed out last, and makes a new object
// when it meets none that is free. The pool therefore grows with the number of sounds that
// overlap, and the upkeep shrinks it again.
GameObject* SoundManager::TakePooledObject(AudioClip* clip)
{
    EffectPool* pool = nullptr;
    // An empty pool has to be caught here, since the search below takes the index modulo the
    // count.
    if (!poolsByClip->TryGetValue(clip, &pool) || pool->objects->get_Count() == 0)
        return CreatePooledObject(clip);
    int32_t count = pool->objects->get_Count();
    // With 3 objects and lastIndex 1 the search tries 2, then 0, and on reaching 1 creates a new
    // object. Meeting lastIndex is what ends the loop, so lastIndex must stay below the count.
    for (int32_t i = pool->lastIndex + 1;; ++i)
    {
        i %= count;
        if (i == pool->lastIndex)
            return CreatePooledObject(clip);
        GameObject* gameObject = pool->objects->get_Item(i);
        // Inactive means free: the upkeep turns an object off only after its sound has ended and
        // its callback has run. Destroyed entries are passed over here and removed by the upkeep.
        if (Object::op_Implicit(gameObject) && !gameObject->get_activeSelf())
        {
            pool->lastIndex = i;
            ResetEffectSource(gameObject);
            return gameObject;
        }
    }
}

void SoundManager::RetireExtraObject(EffectPool* pool, int32_t index)
{
    GameObject* gameObject = pool->objects->get_Item(index);
    pool->RemoveObjectAt(index);
    pool->expiryTimes->RemoveAt(index);
    // Removing index 2 while lastIndex is 4 sets it back to 0. Left alone it could lie past the
    // end of the shorter list, and the search in TakePooledObject would then never meet it when
    // all objects are busy.
    if (pool->lastIndex >= index)
        pool->lastIndex = 0;
    // The entry may stand for an object that was destroyed from outside; then only the lists need
    // cleaning.
    if (Object::op_Implicit(gameObject))
        Object::Destroy(gameObject);
}

float SoundManager::DrawPitch(String* clipName, float pitch)
{
    float variation = 0.0f;
    if (!pitchVariationByName->TryGetValue(clipName, &variation))
        return pitch;
    // A variation of 0.1 around pitch 1 draws from 0.9 to 1.1. A variation of 0 makes both ends
    // equal and returns the pitch unchanged.
    return TavroEngine::Random::Range((1.0f - variation) * pitch, (1.0f + variation) * pitch);
}

float SoundManager::DrawVolume(String* clipName, float volume, float* beforeDraw)
{
    float factor = 1.0f;
    // With a base volume of 0.8 a request of 1.0 becomes 0.8, which is also what beforeDraw
    // receives. A name without an entry keeps the requested volume.
    if (baseVolumeByName->TryGetValue(clipName, &factor))
        volume = volume * factor;
    *beforeDraw = volume;
    float variation = 0.0f;
    if (!volumeVariationByName->TryGetValue(clipName, &variation))
        return volume;
    // The spread is cut to the range 0 to 1: a volume of 0.9 with variation 0.2 gives 0.72 and
    // 1.08, so the draw runs from 0.72 to 1. Without an entry for the name this point is not
    // reached and no cut is made.
    float low = (1.0f - variation) * volume;
    float high = (1.0f + variation) * volume;
    return TavroEngine::Random::Range(low > 0.0f ? low : 0.0f, high < 1.0f ? high : 1.0f);
}

// The common last step of pooled plays and of single plays on callers' sources. It sets levels,
// starts the sound and then enters it in the tables the upkeep reads. The source must be live and
// already hold the clip.
AudioSource* SoundManager::PlayOnEffectSource(AudioSource* source, AudioClip* clip, bool capped,
                                              String* capId, bool loop, SoundCallback* onEnd,
                                              int32_t duckMode, float volume, float pitch, float delay,
                                              float duckVolume, float duckPitch)
{
    String* clipName = pravik::NotNull(clip)->get_name();
    // A caller's source may still be playing something else; it is stopped before its pitch and
    // volume change, so the old sound is not heard at the new levels.
    source->Stop();
    source->set_pitch(DrawPitch(clipName, pitch));
    // Receives the level before the random spread. A duck fades this source in and then sets it to
    // this value.
    float ownVolume = volume;
    source->set_volume(DrawVolume(clipName, volume, &ownVolume));
    // A capped play passes false for loop without meaning it as a setting, so the source keeps its
    // own flag. On a pooled source the reset has already cleared it.
    if (!capped)
        source->set_loop(loop);
    source->set_mute(sfxMuted);
    if (delay > 0.0f)
    {
        // Marks the source as waiting, so that the upkeep does not take its silence for the end of
        // the sound.
        delayedSources->set_Item(source, delay);
        source->PlayDelayed(delay);
    }
    else
    {
        source->Play();
    }
    // set_Item replaces an earlier callback of the same source; a plain Add would fail on a key
    // that is already there.
    if (onEnd != nullptr)
        endCallbacks->set_Item(source, onEnd);
    StartDuck(duckMode, pravik::Array<AudioSource*>::New({source}), duckVolume, duckPitch, ownVolume, pitch);
    // One entry per object: a caller's object played capped again takes the
    // new cap id.
    if (capped && !String::IsNullOrEmpty(capId))
        capIdByObject->set_Item(source->get_gameObject()->GetInstanceID(), capId);
    return source;
}

// True if the source's object belongs to one of the pools. The pool is looked up by the clip the
// source holds now, so the answer depends on being asked before a new clip is set.
bool SoundManager::IsPooledEffectSource(AudioSource* source)
{
    if (!Object::op_Implicit(source))
        return false;
    GameObject* gameObject = source->get_gameObject();
    AudioClip* clip = source->get_clip();
    if (!Object::op_Implicit(clip))
    {
        // Without a clip the pool is unknown and every pool has to be searched. The name prefix
        // rules out other objects cheaply; it proves nothing by itself, since any object may carry
        // such a name, so the lists decide.
        if (!gameObject->get_name()->StartsWith(String::New(kPooledPrefix)))
            return false;
        for (auto pair : *poolsByClip)
            if (pair.value->objects->Contains(gameObject))
                return true;
        return false;
    }
    EffectPool* pool = nullptr;
    return poolsByClip->TryGetValue(clip, &pool) && pool->objects->Contains(gameObject);
}

bool SoundManager::IsPooledEffectSource(GameObject* gameObject)
{
    return IsPooledEffectSource(SourceOf(gameObject));
}

// The object is tested before it is touched, so one destroyed during the wait simply ends it. The
// clock counts only when timed is true.
bool SoundManager::IsActiveBefore(GameObject* gameObject, bool timed, float deadline)
{
    return Object::op_Implicit(gameObject) && gameObject->get_activeSelf() &&
           (!timed || TavroEngine::Time::get_time() < deadline);
}

pravik::Routine SoundManager::StopWhenInactive(GameObject* gameObject, AudioSource* source, bool untilStopped,
                                               float duration)
{
    // untilStopped with duration 0 has no deadline and waits until the object goes inactive or is
    // destroyed. untilStopped with duration 3 ends at whichever comes first, that or 3 seconds of
    // game time.
    bool timed = !untilStopped || duration > 0.0f;
    float deadline = TavroEngine::Time::get_time() + duration;
    while (IsActiveBefore(gameObject, timed, deadline))
        co_yield nullptr;
    // The object may have ended the wait by being destroyed, in which case there is no source left
    // to stop.
    if (Object::op_Implicit(source))
        source->Stop();
}

void SoundManager::ApplySfxPitch(float pitch)
{
    ForEachEffectObject(
        [this, pitch](GameObject* gameObject)
        {
            AudioSource* source = SourceOf(gameObject);
            // The sound that caused the duck keeps its own pitch, which Duck sets separately;
            // without this test an effects duck would lower it with the rest.
            if (!Object::op_Implicit(source) || (ducking && Object::op_Equality(source, duckSource)))
                return;
            source->set_pitch(pitch);
        });
    appliedSfxPitch = pitch;
}

void SoundManager::SetSourcesPitch(pravik::Array<AudioSource*>* sources, float pitch)
{
    for (uint32_t i = 0; i < pravik::NotNull(sources)->Length(); ++i)
        pravik::NotNull(sources->Data()[i])->set_pitch(pitch);
}

void SoundManager::SetSourcesPitch(pravik::Array<GameObject*>* objects, float pitch)
{
    for (uint32_t i = 0; i < pravik::NotNull(objects)->Length(); ++i)
        pravik::NotNull(pravik::NotNull(objects->Data()[i])->GetComponent<AudioSource>())->set_pitch(pitch);
}

float SoundManager::GetSfxPitch()
{
    return pravik::NotNull(get_Instance())->appliedSfxPitch;
}

// ---- playback

AudioClip* SoundManager::RegisteredClip(String* clipName)
{
    // HasClip comes first, so a name that is not registered never reaches LoadClip.
    return HasClip(clipName) ? LoadClip(clipName) : nullptr;
}

// A null result means that effects are off, the manager is paused or the clip is missing; callers
// have to expect it from any play. On success the source belongs to a pooled object that is
// recycled when the sound ends, so it should not be kept for later use.
AudioSource* SoundManager::PlaySfx(AudioClip* clip, bool loop, SoundCallback* onEnd, DuckMode duck,
                                   float delay, float volume, float pitch, Vector3 location, float duckVolume,
                                   float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !Object::op_Implicit(clip))
        return nullptr;
    return self->PlaySfxPooled(clip, false, String::Empty(), loop, onEnd, int32_t(duck),
                               ResolvedVolume(self, volume), ResolvedPitch(self, pitch), location, delay,
                               duckVolume, duckPitch);
}

AudioSource* SoundManager::PlaySfx(String* clipName, bool loop, SoundCallback* onEnd, DuckMode duck,
                                   float delay, float volume, float pitch, Vector3 location, float duckVolume,
                                   float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !HasClip(clipName))
        return nullptr;
    return PlaySfx(LoadClip(clipName), loop, onEnd, duck, delay, volume, pitch, location, duckVolume,
                   duckPitch);
}

AudioSource* SoundManager::PlayCappedSfx(AudioClip* clip, String* capId, float volume, float pitch,
                                         Vector3 location)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !Object::op_Implicit(clip) || String::IsNullOrEmpty(capId))
        return nullptr;
    volume = ResolvedVolume(self, volume);
    pitch = ResolvedPitch(self, pitch);
    // The cap is tested before an object is taken, so a refused play neither wakes a pooled object
    // nor makes the pool grow.
    if (self->IsAtCapacity(capId, clip->get_name()))
        return nullptr;
    return self->PlaySfxPooled(clip, true, capId, false, nullptr, 0, volume, pitch, location, 0.0f, 0.0f,
                               1.0f);
}

AudioSource* SoundManager::PlayCappedSfx(String* clipName, String* capId, float volume, float pitch,
                                         Vector3 location)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !HasClip(clipName))
        return nullptr;
    return PlayCappedSfx(LoadClip(clipName), capId, volume, pitch, location);
}

AudioSource* SoundManager::PlayCappedSfx(AudioSource* source, AudioClip* clip, String* capId, float volume,
                                         float pitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !Object::op_Implicit(clip) || !Object::op_Implicit(source) ||
        String::IsNullOrEmpty(capId))
        return nullptr;
    volume = ResolvedVolume(self, volume);
    pitch = ResolvedPitch(self, pitch);
    // A refused play returns before the source is touched, so whatever it is playing goes on.
    if (self->IsAtCapacity(capId, clip->get_name()))
        return nullptr;
    // Tracking has to come before PlaySfxOnSource sets the clip: a pooled source passed in by a
    // caller is recognised by the clip it still holds.
    self->TrackExternalSource(source);
    return self->PlaySfxOnSource(source, clip, true, capId, false, nullptr, 0, volume, pitch, 0.0f, 0.0f,
                                 1.0f);
}

AudioSource* SoundManager::PlayCappedSfx(AudioSource* source, String* clipName, String* capId, float volume,
                                         float pitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !HasClip(clipName))
        return nullptr;
    return PlayCappedSfx(source, LoadClip(clipName), capId, volume, pitch);
}

AudioSource* SoundManager::PlaySfxOn(AudioSource* source, AudioClip* clip, bool loop, SoundCallback* onEnd,
                                     DuckMode duck, float delay, float volume, float pitch, float duckVolume,
                                     float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !Object::op_Implicit(clip) || !Object::op_Implicit(source))
        return nullptr;
    self->TrackExternalSource(source);
    return self->PlaySfxOnSource(source, clip, false, String::Empty(), loop, onEnd, int32_t(duck),
                                 ResolvedVolume(self, volume), ResolvedPitch(self, pitch), delay, duckVolume,
                                 duckPitch);
}

AudioSource* SoundManager::PlaySfxOn(AudioSource* source, String* clipName, bool loop, SoundCallback* onEnd,
                                     DuckMode duck, float delay, float volume, float pitch, float duckVolume,
                                     float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !HasClip(clipName))
        return nullptr;
    return PlaySfxOn(source, LoadClip(clipName), loop, onEnd, duck, delay, volume, pitch, duckVolume,
                     duckPitch);
}

AudioSource* SoundManager::PlaySfxOn(GameObject* gameObject, AudioClip* clip, bool loop, SoundCallback* onEnd,
                                     DuckMode duck, float delay, float volume, float pitch, float duckVolume,
                                     float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !Object::op_Implicit(clip) || !Object::op_Implicit(gameObject))
        return nullptr;
    // The source is added only after the refusals above, so a refused play leaves no new component
    // on the caller's object.
    return PlaySfxOn(SourceAddedTo(gameObject), clip, loop, onEnd, duck, delay, volume, pitch, duckVolume,
                     duckPitch);
}

AudioSource* SoundManager::PlaySfxOn(GameObject* gameObject, String* clipName, bool loop,
                                     SoundCallback* onEnd, DuckMode duck, float delay, float volume,
                                     float pitch, float duckVolume, float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !HasClip(clipName))
        return nullptr;
    return PlaySfxOn(gameObject, LoadClip(clipName), loop, onEnd, duck, delay, volume, pitch, duckVolume,
                     duckPitch);
}

// Loops the clip on the caller's source until the time is up or its object goes inactive. There is
// no pooled, delayed or capped form of this.
AudioSource* SoundManager::PlaySfxRepeating(AudioSource* source, AudioClip* clip, bool untilStopped,
                                            float duration, SoundCallback* onEnd, DuckMode duck, float volume,
                                            float pitch, float duckVolume, float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !Object::op_Implicit(clip) || !Object::op_Implicit(source))
        return nullptr;
    self->TrackExternalSource(source);
    return self->StartRepeatingSfx(source, clip, untilStopped, onEnd, int32_t(duck),
                                   ResolvedVolume(self, volume), ResolvedPitch(self, pitch), duration,
                                   duckVolume, duckPitch);
}

AudioSource* SoundManager::PlaySfxRepeating(AudioSource* source, String* clipName, bool untilStopped,
                                            float duration, SoundCallback* onEnd, DuckMode duck, float volume,
                                            float pitch, float duckVolume, float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !HasClip(clipName))
        return nullptr;
    return PlaySfxRepeating(source, LoadClip(clipName), untilStopped, duration, onEnd, duck, volume, pitch,
                            duckVolume, duckPitch);
}

AudioSource* SoundManager::PlaySfxRepeating(GameObject* gameObject, AudioClip* clip, bool untilStopped,
                                            float duration, SoundCallback* onEnd, DuckMode duck, float volume,
                                            float pitch, float duckVolume, float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !Object::op_Implicit(clip) || !Object::op_Implicit(gameObject))
        return nullptr;
    return PlaySfxRepeating(SourceAddedTo(gameObject), clip, untilStopped, duration, onEnd, duck, volume,
                            pitch, duckVolume, duckPitch);
}

AudioSource* SoundManager::PlaySfxRepeating(GameObject* gameObject, String* clipName, bool untilStopped,
                                            float duration, SoundCallback* onEnd, DuckMode duck, float volume,
                                            float pitch, float duckVolume, float duckPitch)
{
    SoundManager* self = pravik::NotNull(get_Instance());
    if (self->RefusesEffects() || !HasClip(clipName))
        return nullptr;
    return PlaySfxRepeating(gameObject, LoadClip(clipName), untilStopped, duration, onEnd, duck, volume,
                            pitch, duckVolume, duckPitch);
}

AudioSource* SoundManager::PlaySfxPooled(AudioClip* clip, bool capped, String* capId, bool loop,
                                         SoundCallback* onEnd, int32_t duck, float volume, float pitch,
                                         Vector3 location, float delay, float duckVolume, float duckPitch)
{
    GameObject* gameObject = TakePooledObject(clip);
    if (!Object::op_Implicit(gameObject))
        return nullptr;
    AudioSource* source = gameObject->GetComponent<AudioSource>();
    // The object is placed before it is activated and started, so the sound does not begin at the
    // spot where the object was last used.
    source->get_transform()->set_position(location);
    gameObject->SetActive(true);
    return PlayOnEffectSource(source, clip, capped, capId, loop, onEnd, duck, volume, pitch, delay,
                              duckVolume, duckPitch);
}

AudioSource* SoundManager::PlaySfxOnSource(AudioSource* source, AudioClip* clip, bool capped, String* capId,
                                           bool loop, SoundCallback* onEnd, int32_t duck, float volume,
                                           float pitch, float delay, float duckVolume, float duckPitch)
{
    source->set_clip(clip);
    return PlayOnEffectSource(source, clip, capped, capId, loop, onEnd, duck, volume, pitch, delay,
                              duckVolume, duckPitch);
}

// Sets levels as PlayOnEffectSource does, but always loops and records neither a delay nor a cap
// id. The end callback is still run by the upkeep, once the routine started below has stopped the
// source.
AudioSource* SoundManager::StartRepeatingSfx(AudioSource* source, AudioClip* clip, bool untilStopped,
                                             SoundCallback* onEnd, int32_t duck, float volume, float pitch,
                                             float duration, float duckVolume, float duckPitch)
{
    source->Stop();
    source->set_clip(clip);
    String* clipName = clip->get_name();
    source->set_pitch(DrawPitch(clipName, pitch));
    float ownVolume = volume;
    source->set_volume(DrawVolume(clipName, volume, &ownVolume));
    source->set_mute(sfxMuted);
    source->set_loop(true);
    source->Play();
    if (onEnd != nullptr)
        endCallbacks->set_Item(source, onEnd);
    StartDuck(duck, pravik::Array<AudioSource*>::New({source}), duckVolume, duckPitch, ownVolume, pitch);
    // The routine runs on the manager and not on the caller's object, so it is still there to stop
    // the source after that object has been turned off.
    StartCoroutine(StopWhenInactive(source->get_gameObject(), source, untilStopped, duration));
    return source;
}

void SoundManager::TrackExternalSource(AudioSource* source)
{
    // Pooled objects are already watched through their pool. The same object in both lists would
    // have its end handled by two walks.
    if (IsPooledEffectSource(source))
        return;
    GameObject* gameObject = source->get_gameObject();
    if (!externalEffectObjects->Contains(gameObject))
        externalEffectObjects->Add(gameObject);
}

// Counts the plays that share the cap id, whatever their clips; the clip only decides, through its
// group, which limit applies. With a limit of 2 and two entries under the id, the third play is
// refused.
bool SoundManager::IsAtCapacity(String* capId, String* clipName)
{
    int32_t cap = defaultCap;
    if (EffectGroup* group = GroupOfClip(clipName))
    {
        // Group cap 0 is unlimited and wins over the default; -1 falls through to defaultCap; any
        // other number is the limit.
        if (group->cap == 0)
            return false;
        if (group->cap != -1)
            cap = group->cap;
    }
    // With no play under this id the answer is false whatever the limit, so the first one always
    // passes.
    if (!capIdByObject->ContainsValue(capId))
        return false;
    int32_t count = 0;
    for (auto pair : *capIdByObject)
        if (String::Equals(pair.value, capId) && ++count >= cap)
            return true;
    return false;
}

void SoundManager::RunEndCallback(AudioSource* source)
{
    SoundCallback* callback = nullptr;
    if (!endCallbacks->TryGetValue(source, &callback))
        return;
    // Removed before the call, because the callback may start a new effect on the same source with
    // its own callback; removing afterwards would delete that new entry.
    endCallbacks->Remove(source);
    if (callback != nullptr)
        callback->Invoke();
}

void SoundManager::UpdateEffectObjects()
{
    // A paused source does not report that it is playing, so running the upkeep now would finish
    // and recycle every paused effect.
    if (paused)
        return;
    float now = TavroEngine::Time::get_time();
    // A callback may play an effect of a clip not pooled yet, which adds a pool.
    pravik::Array<EffectPool*>* pools = pravik::Array<EffectPool*>::New(uint32_t(poolsByClip->get_Count()));
    uint32_t at = 0;
    for (auto pair : *poolsByClip)
        pools->Data()[at++] = pair.value;
    for (uint32_t p = 0; p < pools->Length(); ++p)
    {
        EffectPool* pool = pools->Data()[p];
        // The count is read at each step, because a callback may add objects to this very pool.
        for (int32_t i = 0; i < pool->objects->get_Count(); ++i)
        {
            GameObject* gameObject = pool->objects->get_Item(i);
            if (!Object::op_Implicit(gameObject))
            {
                // Destroyed from outside: nothing left to recycle.
                RetireExtraObject(pool, i--);
                continue;
            }
            if (gameObject->get_activeSelf())
            {
                AudioSource* source = pool->SourceAt(i);
                const bool anyDelayed = delayedSources->get_Count() != 0;
                if (source->get_isPlaying())
                {
                    // Once the sound is heard the delay has done its work. If the entry stayed,
                    // the source would count as waiting after its end and never be recycled.
                    if (anyDelayed)
                        delayedSources->Remove(source);
                    continue;
                }
                if (anyDelayed && delayedSources->ContainsKey(source))
                    continue;
                // The callback runs while the object is still active, so an effect it starts
                // cannot be given this object and then be cut off by the SetActive below.
                RunEndCallback(source);
                capIdByObject->Remove(gameObject->GetInstanceID());
                gameObject->SetActive(false);
                // Only objects past the prepool count get an expiry time; the first prepool ones
                // stay for reuse. With prepool 2, indexes 0 and 1 do not expire.
                if (i >= pool->prepool)
                    pool->expiryTimes->set_Item(i, now + extraObjectLifetime);
            }
            else if (i >= pool->prepool && now > pool->expiryTimes->get_Item(i))
            {
                // The step back makes the loop visit this index again, where the next object has
                // moved: retiring 3 sets i to 2, and the loop raises it to 3.
                RetireExtraObject(pool, i--);
            }
        }
    }
    // Walks backwards, so that removing entry d moves only entries already visited.
    for (int32_t d = externalEffectObjects->get_Count() - 1; d >= 0; --d)
    {
        // Tests the index again, since callbacks run during this walk and the list may have become
        // shorter than when it began.
        if (d >= externalEffectObjects->get_Count())
            continue;
        GameObject* gameObject = externalEffectObjects->get_Item(d);
        AudioSource* source = SourceOf(gameObject);
        if (Object::op_Implicit(source))
        {
            if (source->get_isPlaying())
            {
                delayedSources->Remove(source);
                continue;
            }
            if (delayedSources->ContainsKey(source))
                continue;
            RunEndCallback(source);
            // A capped effect on a caller's source stops counting once it ends.
            capIdByObject->Remove(gameObject->GetInstanceID());
        }
        externalEffectObjects->RemoveAt(d);
    }
}

// Only silences the source. The next upkeep finds it not playing, runs its end callback and
// recycles a pooled object, so stopping an effect counts as its end.
void SoundManager::StopSfx(AudioSource* source)
{
    if (!Object::op_Implicit(source))
        return;
    if (source->get_isPlaying())
        source->Stop();
    // A source that is still marked as waiting would be skipped by the upkeep, so the mark has to
    // go too.
    pravik::NotNull(get_Instance())->delayedSources->Remove(source);
}

void SoundManager::StopSfx(GameObject* gameObject)
{
    StopSfx(SourceOf(gameObject));
}

// Stops pooled and callers' effects but recycles nothing itself. Their end callbacks and cap
// entries are left to the next upkeep, so a capped play made right after this call may still find
// its cap full.
void SoundManager::StopAllSfx()
{
    SoundManager* self = pravik::NotNull(get_Instance());
    for (auto pair : *self->poolsByClip)
        for (int32_t i = 0; i < pair.value->objects->get_Count(); ++i)
            if (AudioSource* source = SourceOf(pair.value->objects->get_Item(i)))
                source->Stop();
    for (int32_t i = 0; i < self->externalEffectObjects->get_Count(); ++i)
    {
        GameObject* gameObject = self->externalEffectObjects->get_Item(i);
        AudioSource* source = SourceOf(gameObject);
        if (Object::op_Implicit(source) && gameObject->get_activeSelf())
            source->Stop();
    }
    // With no waiting marks left, effects that had not yet started are also treated as finished by
    // the upkeep.
    self->delayedSources->Clear();
}

bool SoundManager::HasClip(String* name)
{
    if (String::IsNullOrEmpty(name))
        return false;
    AudioClip* clip = nullptr;
    // A name whose clip has since been destroyed counts as unregistered, so the name forms refuse
    // it instead of passing on a dead clip.
    return pravik::NotNull(get_Instance())->clipsByName->TryGetValue(name, &clip) &&
           Object::op_Implicit(clip);
}

bool SoundManager::HasGroup(String* name)
{
    if (String::IsNullOrEmpty(name))
        return false;
    return pravik::NotNull(get_Instance())->FindGroup(name) != nullptr;
}

void SoundManager::SetSfxOff(bool off)
{
    // Blocks new effects through RefusesEffects. Those already sounding play on, and the upkeep
    // goes on finishing them.
    pravik::NotNull(get_Instance())->sfxOff = off;
}

void SoundManager::SetDefaultCap(int32_t cap)
{
    // Takes effect at the next capped play. Lowering it stops nothing; new plays under an id are
    // refused until enough of its entries are gone.
    pravik::NotNull(get_Instance())->defaultCap = cap;
}

} // namespace SoundDeck
