/*
 * Plays sounds through an engine audio source, using either the source's own clip or a clip or
 * group that SoundManager looks up by name, and starts or stops them on events. Standard
 * subscriptions raise a flag that the engine messages test before PlayEvent runs; the others hook
 * a handler into a callback field of another object. Start or OnEnable binds the subscriptions,
 * and OnDisable or OnDestroy releases them. The shortcuts near the end drive a caller's audio
 * source through the same manager without subscriptions, and the closing tables describe the
 * classes to the runtime.
 */
#include "game/audio/DeckAudioSource.h"

#include <string>

#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"

namespace SoundDeck
{

using System::String;

namespace
{
void LogError(const std::string& text)
{
    TavroEngine::Debug::LogError(String::New(text));
}

// A null string becomes an empty one, so callers can compare names and build messages without a
// null test of their own.
std::string Utf8(String* text)
{
    return text != nullptr ? text->ToUtf8() : std::string();
}

// Used in error messages, where the target may be null; "(none)" then stands in for the class
// name.
std::string ClassName(pravik::Object* target)
{
    return target != nullptr ? pravik_class_get_name(target->GetClass()) : "(none)";
}

// Ordinal comparison makes the match exact and case-sensitive: "Player" does not match "player". A
// null list or value matches nothing, and null entries are passed over.
bool Contains(System::Collections::Generic::List<String*>* list, String* value)
{
    if (list == nullptr || value == nullptr)
        return false;
    for (String* entry : *list)
        if (entry != nullptr && String::CompareOrdinal(entry, value) == 0)
            return true;
    return false;
}

// The field of the name on the class or one of its base classes.
pravik::FieldInfo* FindField(pravik::ClassInfo* klass, const std::string& name)
{
    // The walk starts at the most derived class, so a field there hides one of the same name in a
    // base class.
    for (; klass != nullptr; klass = pravik_class_get_parent(klass))
        if (pravik::FieldInfo* field = pravik_class_get_field_from_name(klass, name.c_str()))
            return field;
    return nullptr;
}

// Whether the class or a base class has a member of the name: a field, a
// method, or a property (its accessors).
bool HasMember(pravik::ClassInfo* klass, const std::string& name)
{
    // Fields are tried first because FindField already covers the base classes; klass itself is
    // still unchanged for the method walk below.
    if (FindField(klass, name) != nullptr)
        return true;
    // A property has no entry of its own in this search, so it is recognised by its accessors:
    // "volume" matches a method named "get_volume" or "set_volume".
    const std::string getter = "get_" + name, setter = "set_" + name;
    for (; klass != nullptr; klass = pravik_class_get_parent(klass))
    {
        // The iterator belongs to one class's method list, so it has to start from null again for
        // each base class.
        void* at = nullptr;
        while (pravik::MethodInfo* method = pravik_class_get_methods(klass, &at))
        {
            const char* own = pravik_method_get_name(method);
            // Comparing with a std::string on the right compares the characters, not the pointers.
            if (own == name || own == getter || own == setter)
                return true;
        }
    }
    return false;
}

// The value lands in an Action pointer, so the field must already be known to hold that type; Bind
// checks this with IsParameterlessList, and Unbind relies on a handler existing only after that
// check.
System::Action* ReadList(pravik::Object* target, pravik::FieldInfo* field)
{
    System::Action* list = nullptr;
    // A static field has no storage in the target object, so it goes through the static accessor.
    if (pravik_field_get_flags(field) & pravik::kFieldStatic)
        pravik_field_static_get_value(field, &list);
    else
        pravik_field_get_value(target, field, &list);
    return list;
}

// Replaces the whole list, so callers pass the result of Combine or Remove on what ReadList
// returned; writing the handler alone would drop the other listeners.
void WriteList(pravik::Object* target, pravik::FieldInfo* field, System::Action* list)
{
    if (pravik_field_get_flags(field) & pravik::kFieldStatic)
        pravik_field_static_set_value(field, &list);
    else
        pravik_field_set_value(target, field, &list);
}

// The class must be exactly System::Action, because the handler takes no arguments and ReadList
// and WriteList treat the field as that type.
bool IsParameterlessList(pravik::FieldInfo* field)
{
    return pravik_class_from_type(pravik_field_get_type(field)) == pravik::ClassOf<System::Action>();
}
} // namespace

// ---- AudioSubscription

void AudioSubscription::Ctor()
{
    // A new subscription is a standard one that carries the default tag and no names. The tag list
    // matters only once FilterTags is on, the name list once FilterNames is on.
    IsStandardEvent = true;
    MemberName = String::Empty();
    Tags = pravik::New<System::Collections::Generic::List<String*>>();
    Tags->Add(String::New(kDefaultTag));
    Names = pravik::New<System::Collections::Generic::List<String*>>();
}

// A standard subscription is valid as soon as its MemberName is one of kEventNames. Otherwise the
// target must pass the engine's object test and have a field, method or property of that name.
bool AudioSubscription::IsValid()
{
    const std::string name = Utf8(MemberName);
    if (IsStandardEvent)
        for (const char* event : kEventNames)
            if (name == event)
                return true;
    // The order matters: the object test and the empty-name test come before Target's class is
    // asked for.
    return TavroEngine::Object::op_Implicit(Target) && !name.empty() && HasMember(Target->GetClass(), name);
}

// Attaches this subscription to a callback field of Target. It goes from a name check to a field
// lookup to adding the handler, and an error on the first two steps is logged and leaves IsBound
// false, so a later call tries again.
void AudioSubscription::Bind(DeckAudioSource* source)
{
    // Standard events are served by flags in DeckAudioSource, and a second Bind would add the
    // handler to the list twice.
    if (IsBound || IsStandardEvent || !TavroEngine::Object::op_Implicit(Target))
        return;
    owner = source;
    const std::string name = Utf8(MemberName);
    if (!IsValid())
    {
        LogError("A sound subscription names no member \"" + name + "\" of " + ClassName(Target) + ".");
        return;
    }
    pravik::FieldInfo* field = FindField(Target->GetClass(), name);
    // IsValid also accepts methods and properties, but only a field can hold a callback list, so a
    // name that passed above can still end here.
    if (field == nullptr)
    {
        LogError("A sound subscription's \"" + name + "\" of " + ClassName(Target) +
                 " is not a callback list.");
        return;
    }
    // The action is copied at bind time, so changing Action later has no effect until the next
    // Bind. Values outside kPlay to kStop become kNoAction, which OnCallback ignores; the range
    // test needs the constants in between to be playable actions.
    operation = Action >= kPlay && Action <= kStop ? Action : kNoAction;
    if (IsParameterlessList(field))
    {
        try
        {
            // The handler is kept in a field because Unbind needs the same delegate to take it out
            // of the list again.
            handler = pravik::NewDelegate<System::Action>([this] { OnCallback(); });
            // Read, combine and write back keeps the callbacks that others have already put in the
            // list.
            WriteList(Target, field, pravik::Combine(ReadList(Target, field), handler));
        }
        catch (const pravik::ManagedException& failure)
        {
            // With no handler, Unbind leaves the target's list alone.
            handler = nullptr;
            LogError("A sound subscription could not attach to \"" + name + "\" of " + ClassName(Target) +
                     ": " + Utf8(failure.Get()->get_Message()));
        }
    }
    // From here until Unbind, further calls to Bind return at once.
    IsBound = true;
}

// Undoes Bind and may be called again without effect. MemberName and Target have to stay as they
// were at Bind, because the field is looked up afresh from them.
void AudioSubscription::Unbind()
{
    if (!IsBound)
        return;
    IsBound = false;
    // Target may have gone since Bind, so it is tested again; the handler and owner are cleared
    // below whether or not the list could be reached.
    if (handler != nullptr && TavroEngine::Object::op_Implicit(Target))
        if (pravik::FieldInfo* field = FindField(Target->GetClass(), Utf8(MemberName)))
            WriteList(Target, field, pravik::Remove(ReadList(Target, field), handler));
    // Clearing the operation and the owner makes OnCallback return early if the delegate is still
    // called from a copy of the list.
    handler = nullptr;
    operation = kNoAction;
    owner = nullptr;
}

// Runs when the target calls its list. It acts on the operation stored by Bind, while CapId is
// read at the moment of the call.
void AudioSubscription::OnCallback()
{
    if (operation == kNoAction || !TavroEngine::Object::op_Implicit(owner))
        return;
    switch (operation)
    {
    case kPlay:
        owner->Play();
        break;
    case kPlayLooped:
        owner->PlayLooped();
        break;
    case kPlayCapped:
        owner->PlayCapped(CapId);
        break;
    // Only kStop can get here, since Bind stores nothing outside the playable range and kNoAction
    // returned above.
    default:
        owner->Stop();
        break;
    }
}

// Decides whether the other object of a collision or trigger may set off the sound. All filters
// that are switched on must pass; with none on, even a null object is accepted.
bool AudioSubscription::Accepts(TavroEngine::GameObject* other)
{
    if (!FilterLayers && !FilterTags && !FilterNames)
        return true;
    // The filters read the object's layer, tag and name, so once one is on, a missing object is
    // refused.
    if (!TavroEngine::Object::op_Implicit(other))
        return false;
    // Bit n set in IgnoredLayers refuses layer n. With IgnoredLayers 256, layer 8 gives 256 >> 8 =
    // 1 and is refused, while layer 9 gives 0 and passes. The mask with 31 keeps the shift within
    // the 32 bits, and the unsigned cast keeps the top bit from spreading.
    if (FilterLayers && (uint32_t(IgnoredLayers) >> (uint32_t(other->get_layer()) & 31u)) & 1u)
        return false;
    // Unlike the layer mask, the tag and name lists say what is allowed, so an empty or null list
    // refuses every object while its filter is on.
    if (FilterTags && !Contains(Tags, other->get_tag()))
        return false;
    if (FilterNames && !Contains(Names, other->get_name()))
        return false;
    return true;
}

// ---- DeckAudioSource: the sound

void DeckAudioSource::Ctor()
{
    // The base constructor runs before the fields of this class are filled in.
    TavroEngine::PravikBehaviour::Ctor();
    ClipName = String::Empty();
    GroupName = String::Empty();
    // One flag for each standard event; Flag and SetEventFlag check their index against the same
    // count, so the array must keep this length.
    PlayOnEvent = pravik::Array<bool>::New(AudioSubscription::kEventCount);
    Subscriptions = pravik::New<System::Collections::Generic::List<AudioSubscription*>>();
}

// Looks the clip up on each call rather than storing it, so a change of ClipName, GroupName or
// Mode takes effect at the next play. In group mode two calls may return different clips.
DeckAudioSource::AudioClip* DeckAudioSource::get_clip()
{
    if (Mode == kManagerClip)
        return SoundManager::LoadClip(ClipName);
    if (Mode == kManagerGroup)
        return SoundManager::RandomClipFromGroup(GroupName);
    // Any mode other than the two manager modes ends here, and NotNull guards a source that is not
    // set.
    return pravik::NotNull(Source)->get_clip();
}

void DeckAudioSource::set_clip(AudioClip* value)
{
    if (IsManagerMode())
    {
        TavroEngine::Debug::LogWarning(String::New(
            "A clip set on a sound source that played the sound manager's clips: it now plays its own."));
        // Without this change of mode, get_clip would go on asking the manager and Play would
        // never use the new clip.
        Mode = kOwnClip;
    }
    pravik::NotNull(Source)->set_clip(value);
}

// Hands the sound to the manager in its two modes, otherwise to the source itself. The manager is
// passed the source's own loop, volume and pitch, so settings made through the forwarded
// properties still count.
void DeckAudioSource::Play(uint64_t delay)
{
    // Source is read here without NotNull, so it must be set already; Awake adds one when there is
    // none.
    if (IsManagerMode())
        SoundManager::PlaySfxOn(Source, get_clip(), Source->get_loop(), nullptr, DuckMode::None, float(delay),
                                Source->get_volume(), Source->get_pitch());
    else
        pravik::NotNull(Source)->Play(delay);
}

// Uses the manager in every mode, the source's own clip included, and asks for looping whatever
// the source's loop setting is.
void DeckAudioSource::PlayLooped()
{
    SoundManager::PlaySfxOn(Source, get_clip(), true, nullptr, DuckMode::None, 0.0f, Source->get_volume(),
                            Source->get_pitch());
}

// The capId goes unchanged to the manager's capped play, together with a clip resolved by the
// current mode.
void DeckAudioSource::PlayCapped(String* capId)
{
    SoundManager::PlayCappedSfx(Source, get_clip(), capId, Source->get_volume(), Source->get_pitch());
}

// Takes the same fork as Play, so that a sound started by the manager is also stopped by it.
void DeckAudioSource::Stop()
{
    if (IsManagerMode())
        SoundManager::StopSfx(Source);
    else
        pravik::NotNull(Source)->Stop();
}

// In a manager mode the wait is a coroutine that receives the name as it is now, so changing
// ClipName or GroupName during the wait does not change the sound.
void DeckAudioSource::PlayDelayed(float delay)
{
    if (Mode == kManagerClip)
        StartCoroutine(DelayedPlayRoutine(ClipName, delay).Get());
    else if (Mode == kManagerGroup)
        StartCoroutine(DelayedPlayRoutine(GroupName, delay).Get());
    else
        pravik::NotNull(Source)->PlayDelayed(delay);
}

pravik::Routine DeckAudioSource::DelayedPlayRoutine(String* name, float delay)
{
    // The clip is looked up only after the wait, so nothing is loaded for a delay that never
    // completes.
    co_yield pravik::New<TavroEngine::WaitForSeconds>(delay);
    AudioClip* clip = nullptr;
    // Mode is read again because it may have changed during the wait.
    if (Mode == kManagerGroup)
        clip = SoundManager::RandomClipFromGroup(name);
    else if (Mode == kManagerClip)
        clip = SoundManager::LoadClip(name);
    else
        co_return;
    // The delay has already passed in the coroutine, so the manager gets 0; loop, volume and pitch
    // are those the source has now.
    SoundManager::PlaySfxOn(Source, clip, Source->get_loop(), nullptr, DuckMode::None, 0.0f,
                            Source->get_volume(), Source->get_pitch());
}

// The clip comes from the caller, so Mode plays no part and the source is used directly.
void DeckAudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    pravik::NotNull(Source)->PlayOneShot(clip, volumeScale);
}

// Acts on the source itself in every mode, without telling the manager.
void DeckAudioSource::Pause()
{
    pravik::NotNull(Source)->Pause();
}

void DeckAudioSource::GetOutputData(pravik::Array<float>* samples, int32_t channel)
{
    pravik::NotNull(Source)->GetOutputData(samples, channel);
}

void DeckAudioSource::GetSpectrumData(pravik::Array<float>* samples, int32_t channel,
                                      TavroEngine::FFTWindow window)
{
    pravik::NotNull(Source)->GetSpectrumData(samples, channel, window);
}

// Scheduling exists only for the source's own clip. In a manager mode this and the two methods
// below log an error and change nothing.
void DeckAudioSource::PlayScheduled(double time)
{
    if (IsManagerMode())
        LogError("PlayScheduled is not available for a sound the sound manager plays.");
    else
        pravik::NotNull(Source)->PlayScheduled(time);
}

void DeckAudioSource::SetScheduledStartTime(double time)
{
    if (IsManagerMode())
        LogError("SetScheduledStartTime is not available for a sound the sound manager plays.");
    else
        pravik::NotNull(Source)->SetScheduledStartTime(time);
}

void DeckAudioSource::SetScheduledEndTime(double time)
{
    if (IsManagerMode())
        LogError("SetScheduledEndTime is not available for a sound the sound manager plays.");
    else
        pravik::NotNull(Source)->SetScheduledEndTime(time);
}

// Static, so it uses no Source: the volume comes from the caller, the pitch from the manager's
// current effects setting, and the place from the position.
void DeckAudioSource::PlayClipAtPoint(AudioClip* clip, TavroEngine::Vector3 position, float volume)
{
    SoundManager::PlaySfx(clip, false, nullptr, DuckMode::None, 0.0f, volume, SoundManager::GetSfxPitch(),
                          position);
}

// Checks that the current mode has something to play, and logs the reason each time it fails.
// Awake and BindAndPlay call it, so one bad setup can be reported more than once.
bool DeckAudioSource::IsSoundValid()
{
    switch (Mode)
    {
    case kOwnClip:
        // The source is tested before its clip is asked for, so a missing source counts as a
        // missing clip.
        if (TavroEngine::Object::op_Implicit(Source) && TavroEngine::Object::op_Implicit(Source->get_clip()))
            return true;
        LogError("A sound source that plays its own clip has none.");
        return false;
    case kManagerClip:
        if (SoundManager::HasClip(ClipName))
            return true;
        LogError("The sound manager has no clip \"" + Utf8(ClipName) + "\".");
        return false;
    case kManagerGroup:
        if (SoundManager::HasGroup(GroupName))
            return true;
        LogError("The sound manager has no group \"" + Utf8(GroupName) + "\".");
        return false;
    // Mode is a plain number that stored data can set to anything, so an unknown value is refused
    // here.
    default:
        LogError("A sound source's mode " + std::to_string(Mode) + " is none of 0, 1 and 2.");
        return false;
    }
}

// ---- the wrapped source's properties

#define DECK_FORWARD(Type, name)                                                                             \
    Type DeckAudioSource::get_##name()                                                                       \
    {                                                                                                        \
        return pravik::NotNull(Source)->get_##name();                                                        \
    }                                                                                                        \
    void DeckAudioSource::set_##name(Type value)                                                             \
    {                                                                                                        \
        pravik::NotNull(Source)->set_##name(value);                                                          \
    }
// Each line expands to a getter and a setter that pass straight to Source after NotNull. A
// property added here also needs its two rows in kSourceMethods.
DECK_FORWARD(float, volume)
DECK_FORWARD(float, pitch)
DECK_FORWARD(float, time)
DECK_FORWARD(int32_t, timeSamples)
DECK_FORWARD(bool, loop)
DECK_FORWARD(bool, mute)
DECK_FORWARD(bool, bypassEffects)
DECK_FORWARD(float, dopplerLevel)
DECK_FORWARD(bool, ignoreListenerPause)
DECK_FORWARD(bool, ignoreListenerVolume)
DECK_FORWARD(float, maxDistance)
DECK_FORWARD(float, minDistance)
DECK_FORWARD(float, panStereo)
DECK_FORWARD(float, spatialBlend)
DECK_FORWARD(bool, playOnAwake)
DECK_FORWARD(int32_t, priority)
DECK_FORWARD(TavroEngine::AudioRolloffMode, rolloffMode)
DECK_FORWARD(float, spread)
DECK_FORWARD(TavroEngine::AudioVelocityUpdateMode, velocityUpdateMode)
#undef DECK_FORWARD

bool DeckAudioSource::get_isPlaying()
{
    // Written out by hand because the macro would also define a setter, and this property is only
    // read.
    return pravik::NotNull(Source)->get_isPlaying();
}

// ---- the subscriptions

bool DeckAudioSource::Flag(int32_t event)
{
    // An index out of range, such as -1, counts as a flag that is off; the bounds are tested
    // before the array is read.
    return event >= 0 && event < AudioSubscription::kEventCount && PlayOnEvent->Data()[event];
}

void DeckAudioSource::SetEventFlag(int32_t event, bool on)
{
    // An index out of range is ignored, so a subscription with a bad StandardEvent cannot write
    // outside the array.
    if (event >= 0 && event < AudioSubscription::kEventCount)
        PlayOnEvent->Data()[event] = on;
}

// Returns the first match in list order, so when two standard subscriptions name the same event,
// only the earlier one is ever used.
AudioSubscription* DeckAudioSource::FindSubscription(int32_t event)
{
    for (AudioSubscription* subscription : *Subscriptions)
        if (subscription != nullptr && subscription->IsStandardEvent && subscription->StandardEvent == event)
            return subscription;
    return nullptr;
}

// Looks only at subscriptions to other objects; standard ones and null entries are passed over,
// and an empty list is valid. One bad entry makes BindAndPlay hold back the binding of the whole
// list.
bool DeckAudioSource::AllSubscriptionsValid()
{
    for (AudioSubscription* subscription : *Subscriptions)
        if (subscription != nullptr && !subscription->IsStandardEvent && !subscription->IsValid())
            return false;
    return true;
}

// Raises the flags of standard events and attaches the other subscriptions. An entry should stay
// in the list while bound, because UnbindSubscriptions walks the list as it is at that time.
void DeckAudioSource::BindSubscriptions()
{
    if (SubscriptionsBound)
        return;
    for (AudioSubscription* subscription : *Subscriptions)
    {
        if (subscription == nullptr)
            continue;
        if (subscription->IsStandardEvent)
            SetEventFlag(subscription->StandardEvent, true);
        else
            subscription->Bind(this);
    }
    // Set even if a single Bind failed, so the list is not walked again until it has been unbound.
    SubscriptionsBound = true;
}

void DeckAudioSource::UnbindSubscriptions()
{
    if (!SubscriptionsBound)
        return;
    // Cleared so that the next OnEnable can bind again after a disable.
    SubscriptionsBound = false;
    for (AudioSubscription* subscription : *Subscriptions)
    {
        if (subscription == nullptr)
            continue;
        // Lowers the flag, after which the engine messages for this event do nothing.
        if (subscription->IsStandardEvent)
            SetEventFlag(subscription->StandardEvent, false);
        else
            subscription->Unbind();
    }
}

// Does not test the flag itself; the callers do that. Without a subscription for the event nothing
// happens, and an action outside the four cases is ignored.
void DeckAudioSource::PlayEvent(int32_t event)
{
    AudioSubscription* subscription = FindSubscription(event);
    if (subscription == nullptr)
        return;
    switch (subscription->Action)
    {
    case AudioSubscription::kPlay:
        Play();
        break;
    case AudioSubscription::kPlayLooped:
        PlayLooped();
        break;
    case AudioSubscription::kPlayCapped:
        // The cap comes from the subscription, so two events can play under different caps.
        PlayCapped(subscription->CapId);
        break;
    case AudioSubscription::kStop:
        Stop();
        break;
    default:
        break;
    }
}

// The path for events that involve another object: the flag must be up and the subscription's
// filters must accept the object. PlayEvent then finds the same subscription again, since both
// take the first match.
void DeckAudioSource::PlayFilteredEvent(int32_t event, TavroEngine::GameObject* other)
{
    if (!Flag(event))
        return;
    AudioSubscription* subscription = FindSubscription(event);
    if (subscription != nullptr && subscription->Accepts(other))
        PlayEvent(event);
}

// ---- engine messages

void DeckAudioSource::Awake()
{
    // Runs first so that the other methods can count on a Source; one assigned beforehand is kept.
    if (!TavroEngine::Object::op_Implicit(Source))
        Source = get_gameObject()->AddComponent<AudioSource>();
    // Only a manager mode is started here. IsSoundValid stands before IsManagerMode, so an
    // own-clip source without a clip is reported as well.
    if (TavroEngine::Application::get_isPlaying() && IsSoundValid() && IsManagerMode())
        Play(uint64_t(0));
    PlayedOnce = false;
}

// Shared by Start and OnEnable, so whichever comes first does the binding and the other finds
// SubscriptionsBound set. If a check fails, the next call tries again.
void DeckAudioSource::BindAndPlay(int32_t event)
{
    if (!TavroEngine::Application::get_isPlaying())
        return;
    // The cheap test comes first and each test stops the rest, so a source that is already bound
    // is not checked or logged about again.
    if (!SubscriptionsBound && AllSubscriptionsValid() && IsSoundValid())
        BindSubscriptions();
    // Must follow the binding, because that is what raises the flag for a standard subscription.
    if (Flag(event))
        PlayEvent(event);
}

void DeckAudioSource::Start()
{
    BindAndPlay(0);
}

// Binds again after OnDisable released the subscriptions, then plays event 9 if its flag is up.
void DeckAudioSource::OnEnable()
{
    BindAndPlay(9);
}

void DeckAudioSource::OnDisable()
{
    if (!TavroEngine::Application::get_isPlaying())
        return;
    // Event 10 has to play before the unbinding, which lowers its flag and those of the other
    // standard subscriptions.
    if (Flag(10))
        PlayEvent(10);
    UnbindSubscriptions();
}

// After an OnDisable the unbinding has nothing left to do and returns at once; it matters when the
// subscriptions are still bound.
void DeckAudioSource::OnDestroy()
{
    if (TavroEngine::Application::get_isPlaying())
        UnbindSubscriptions();
    // Lets go of the clip so that the source no longer refers to it.
    if (TavroEngine::Object::op_Implicit(Source))
        Source->set_clip(nullptr);
}

void DeckAudioSource::OnBecameVisible()
{
    // PlayedOnce keeps event 1 from sounding again at each return to view until it is reset.
    if (Flag(1) && !PlayedOnce)
    {
        PlayEvent(1);
        PlayedOnce = true;
    }
}

void DeckAudioSource::OnBecameInvisible()
{
    if (!Flag(2))
        return;
    // Lets event 1 sound again the next time the object comes into view.
    PlayedOnce = false;
    PlayEvent(2);
}

void DeckAudioSource::OnTransformParentChanged()
{
    if (Flag(7))
        PlayEvent(7);
}

void DeckAudioSource::OnTransformChildrenChanged()
{
    if (Flag(8))
        PlayEvent(8);
}

// The event numbers in these messages have to agree with the StandardEvent values of the
// subscriptions. A null collision is passed on as a null object, which Accepts takes only when no
// filter is on.
void DeckAudioSource::OnCollisionEnter(TavroEngine::Collision* collision)
{
    if (Flag(3))
        PlayFilteredEvent(3, collision != nullptr ? collision->get_gameObject() : nullptr);
}

void DeckAudioSource::OnCollisionExit(TavroEngine::Collision* collision)
{
    if (Flag(4))
        PlayFilteredEvent(4, collision != nullptr ? collision->get_gameObject() : nullptr);
}

// A collider is an engine object, so it is tested with op_Implicit, where the collision messages
// compare the pointer with null.
void DeckAudioSource::OnTriggerEnter(TavroEngine::Collider* other)
{
    if (Flag(5))
        PlayFilteredEvent(5, TavroEngine::Object::op_Implicit(other) ? other->get_gameObject() : nullptr);
}

void DeckAudioSource::OnTriggerExit(TavroEngine::Collider* other)
{
    if (Flag(6))
        PlayFilteredEvent(6, TavroEngine::Object::op_Implicit(other) ? other->get_gameObject() : nullptr);
}

// The 2D messages have event numbers of their own, 11 to 14, so a subscription to the 3D events 3
// to 6 does not react to them.
void DeckAudioSource::OnCollisionEnter2D(TavroEngine::Collision2D* collision)
{
    if (Flag(11))
        PlayFilteredEvent(11, collision != nullptr ? collision->get_gameObject() : nullptr);
}

void DeckAudioSource::OnCollisionExit2D(TavroEngine::Collision2D* collision)
{
    if (Flag(12))
        PlayFilteredEvent(12, collision != nullptr ? collision->get_gameObject() : nullptr);
}

void DeckAudioSource::OnTriggerEnter2D(TavroEngine::Collider2D* other)
{
    if (Flag(13))
        PlayFilteredEvent(13, TavroEngine::Object::op_Implicit(other) ? other->get_gameObject() : nullptr);
}

void DeckAudioSource::OnTriggerExit2D(TavroEngine::Collider2D* other)
{
    if (Flag(14))
        PlayFilteredEvent(14, TavroEngine::Object::op_Implicit(other) ? other->get_gameObject() : nullptr);
}

void DeckAudioSource::OnParticleCollision(TavroEngine::GameObject* other)
{
    // No test of the flag is needed first, since PlayFilteredEvent begins with it.
    PlayFilteredEvent(15, other);
}

// ---- shortcuts

AudioSourceShortcuts::AudioClip* AudioSourceShortcuts::Resolve(bool fromGroup, String* name)
{
    // The flag decides whether the name is read as a group or as a single clip.
    return fromGroup ? SoundManager::RandomClipFromGroup(name) : SoundManager::LoadClip(name);
}

// Turns the name into a clip and leaves the rest to the overload below.
AudioSourceShortcuts::AudioSource* AudioSourceShortcuts::PlaySound(AudioSource* source, bool fromGroup,
                                                                   String* name, bool loop, float delay,
                                                                   float volume, float pitch)
{
    return PlaySound(source, Resolve(fromGroup, name), loop, delay, volume, pitch);
}

// Returns whatever source the manager gives back, which callers should use rather than assume it
// is the one they passed in.
AudioSourceShortcuts::AudioSource* AudioSourceShortcuts::PlaySound(AudioSource* source, AudioClip* clip,
                                                                   bool loop, float delay, float volume,
                                                                   float pitch)
{
    return SoundManager::PlaySfxOn(source, clip, loop, nullptr, DuckMode::None, delay, volume, pitch);
}

void AudioSourceShortcuts::StopSound(AudioSource* source)
{
    SoundManager::StopSfx(source);
}

// Repeats a clip for a span of seconds worked out from a count of plays, unless the caller gives
// the duration.
AudioSourceShortcuts::AudioSource* AudioSourceShortcuts::PlaySoundRepeated(AudioSource* source,
                                                                           bool fromGroup, String* name,
                                                                           int32_t count, float volume,
                                                                           float pitch, float duration)
{
    AudioClip* clip = Resolve(fromGroup, name);
    // A missing clip or a count of zero or less returns null, even when a duration was given; the
    // clip must exist before its frequency is read.
    if (!TavroEngine::Object::op_Implicit(clip) || count <= 0)
        return nullptr;
    // The manager repeats for a time: count plays of the clip when no time
    // is given.
    const int32_t frequency = clip->get_frequency();
    // Samples over frequency gives seconds: 88200 samples at 44100 Hz last 2 seconds. A frequency
    // of 0 gives length 0 instead of a division by zero.
    const float length = frequency > 0 ? float(clip->get_samples()) / float(frequency) : 0.0f;
    // A positive duration wins over the count. Otherwise 3 plays of a 2-second clip give 6
    // seconds.
    const float seconds = duration > 0.0f ? duration : float(count) * length;
    return SoundManager::PlaySfxRepeating(source, clip, false, seconds, nullptr, DuckMode::None, volume,
                                          pitch);
}

namespace
{
using AudioClip = TavroEngine::AudioClip;
using AudioSource = TavroEngine::AudioSource;

// The owner, handler and operation that Bind fills in are marked private; the settings and IsBound
// are public.
pravik::FieldInfo kSubscriptionFields[] = {
    PRAVIK_FIELD(AudioSubscription, owner, pravik::kFieldPrivate),
    PRAVIK_FIELD(AudioSubscription, IsStandardEvent, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, StandardEvent, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, Target, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, MemberName, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, IsBound, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, Action, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, CapId, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, FilterLayers, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, FilterTags, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, FilterNames, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, IgnoredLayers, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, Tags, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, Names, pravik::kFieldPublic),
    PRAVIK_FIELD(AudioSubscription, handler, pravik::kFieldPrivate),
    PRAVIK_FIELD(AudioSubscription, operation, pravik::kFieldPrivate),
};
// Accepts is not in this table; DeckAudioSource calls it directly.
pravik::MethodInfo kSubscriptionMethods[] = {
    PRAVIK_CTOR(AudioSubscription, game::kPublicMethod),
    PRAVIK_METHOD(AudioSubscription, Bind, game::kPublicMethod),
    PRAVIK_METHOD(AudioSubscription, Unbind, game::kPublicMethod),
    PRAVIK_METHOD(AudioSubscription, IsValid, game::kPublicMethod),
    PRAVIK_METHOD(AudioSubscription, OnCallback, game::kPublicMethod),
};

// PlayOnEvent and SubscriptionsBound are state that binding changes, yet they are listed as public
// fields beside the settings.
pravik::FieldInfo kSourceFields[] = {
    PRAVIK_FIELD(DeckAudioSource, Source, pravik::kFieldPublic),
    PRAVIK_FIELD(DeckAudioSource, Mode, pravik::kFieldPublic),
    PRAVIK_FIELD(DeckAudioSource, ClipName, pravik::kFieldPublic),
    PRAVIK_FIELD(DeckAudioSource, GroupName, pravik::kFieldPublic),
    PRAVIK_FIELD(DeckAudioSource, SubscriptionsBound, pravik::kFieldPublic),
    PRAVIK_FIELD(DeckAudioSource, PlayedOnce, pravik::kFieldPublic),
    PRAVIK_FIELD(DeckAudioSource, PlayOnEvent, pravik::kFieldPublic),
    PRAVIK_FIELD(DeckAudioSource, Subscriptions, pravik::kFieldPublic),
};
// Both Play overloads are listed under one name, and the casts pick which one is meant, since the
// bare member address would be ambiguous. The engine messages are listed as private methods.
pravik::MethodInfo kSourceMethods[] = {
    PRAVIK_CTOR(DeckAudioSource, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, get_clip, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_clip, game::kAccessorMethod),
    PRAVIK_METHOD_AS("Play", static_cast<void (DeckAudioSource::*)()>(&DeckAudioSource::Play),
                     game::kPublicMethod),
    PRAVIK_METHOD_AS("Play", static_cast<void (DeckAudioSource::*)(uint64_t)>(&DeckAudioSource::Play),
                     game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, PlayLooped, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, PlayCapped, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, Stop, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, StopPlaying, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, PlayDelayed, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, PlayOneShot, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, Pause, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, GetOutputData, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, GetSpectrumData, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, PlayScheduled, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, SetScheduledStartTime, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, SetScheduledEndTime, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, PlayClipAtPoint, game::kStaticMethod),
    PRAVIK_METHOD(DeckAudioSource, IsSoundValid, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, get_volume, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_volume, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_pitch, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_pitch, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_time, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_time, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_timeSamples, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_timeSamples, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_loop, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_loop, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_mute, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_mute, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_bypassEffects, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_bypassEffects, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_dopplerLevel, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_dopplerLevel, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_ignoreListenerPause, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_ignoreListenerPause, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_ignoreListenerVolume, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_ignoreListenerVolume, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_maxDistance, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_maxDistance, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_minDistance, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_minDistance, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_panStereo, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_panStereo, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_spatialBlend, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_spatialBlend, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_playOnAwake, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_playOnAwake, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_priority, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_priority, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_rolloffMode, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_rolloffMode, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_spread, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_spread, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_velocityUpdateMode, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, set_velocityUpdateMode, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, get_isPlaying, game::kAccessorMethod),
    PRAVIK_METHOD(DeckAudioSource, BindSubscriptions, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, UnbindSubscriptions, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, AllSubscriptionsValid, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, FindSubscription, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, SetEventFlag, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, PlayEvent, game::kPublicMethod),
    PRAVIK_METHOD(DeckAudioSource, Awake, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, Start, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnEnable, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnDisable, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnDestroy, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnBecameVisible, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnBecameInvisible, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnTransformParentChanged, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnTransformChildrenChanged, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnCollisionEnter, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnCollisionExit, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnTriggerEnter, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnTriggerExit, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnCollisionEnter2D, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnCollisionExit2D, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnTriggerEnter2D, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnTriggerExit2D, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, OnParticleCollision, game::kPrivateMethod),
    PRAVIK_METHOD(DeckAudioSource, DelayedPlayRoutine, game::kPrivateMethod),
};

// Only these three are listed; the PlaySound overloads are called from C++ alone.
pravik::MethodInfo kShortcutMethods[] = {
    PRAVIK_METHOD(AudioSourceShortcuts, StopSound, game::kStaticMethod),
    PRAVIK_METHOD(AudioSourceShortcuts, PlaySoundRepeated, game::kStaticMethod),
    PRAVIK_METHOD(AudioSourceShortcuts, Resolve, game::kStaticMethod),
};
} // namespace

// The names given here are the ones ClassName puts in error messages for an object of the class.
PRAVIK_DEFINE_CLASS(AudioSubscription, {.image = game::kGameImage,
                                        .nameSpace = "SoundDeck",
                                        .name = "AudioSubscription",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .fields = kSubscriptionFields,
                                        .methods = kSubscriptionMethods});
// Ties the field and method tables above to the class, so a member added to DeckAudioSource shows
// up in them only when it has a row there.
PRAVIK_DEFINE_CLASS(DeckAudioSource, {.image = game::kGameImage,
                                      .nameSpace = "SoundDeck",
                                      .name = "DeckAudioSource",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kSourceFields,
                                      .methods = kSourceMethods});
// This class has static methods only, so it gives no field table.
PRAVIK_DEFINE_CLASS(AudioSourceShortcuts, {.image = game::kGameImage,
                                           .nameSpace = "SoundDeck",
                                           .name = "AudioSourceShortcuts",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .methods = kShortcutMethods});

} // namespace SoundDeck
