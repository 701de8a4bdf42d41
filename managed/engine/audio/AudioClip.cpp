/*
 * Describes the audio types to the pravik runtime and implements their members, nearly all of
 * which forward to the engine through Binding objects. The real logic is in AudioClip::Create,
 * which checks its arguments, has the engine construct a clip, attaches the callbacks and only
 * then initialises it. After that, control also runs the other way: the Invoke... methods are
 * entry points for the engine that pass its requests on to the script's delegates. Each of them
 * does nothing when no delegate is set.
 */
#include "managed/engine/audio/AudioClip.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

// The definition of the static member. Static storage starts out zeroed, so the handler is null
// until one is assigned.
AudioSettings::AudioOutputChangedHandler* AudioSettings::OnAudioConfigurationChanged;

namespace
{
Binding<int32_t(AudioClip*)> s_GetSamples("TavroEngine.AudioClip::get_samples()");
Binding<int32_t(AudioClip*)> s_GetChannels("TavroEngine.AudioClip::get_channels()");
Binding<int32_t(AudioClip*)> s_GetFrequency("TavroEngine.AudioClip::get_frequency()");
Binding<AudioClipLoadState(AudioClip*)> s_GetLoadState("TavroEngine.AudioClip::get_loadState()");
// pravik::Array<float> appears as System.Single[] in the text, and int32_t as System.Int32. The
// C++ types and the text describe the same call and have to change together.
Binding<bool(AudioClip*, pravik::Array<float>*, int32_t)>
    s_GetData("TavroEngine.AudioClip::GetData(System.Single[],System.Int32)");
Binding<bool(AudioClip*, pravik::Array<float>*, int32_t)>
    s_SetData("TavroEngine.AudioClip::SetData(System.Single[],System.Int32)");
// No receiver: this call is what produces the clip. The Init_Internal binding below takes that
// clip as its first argument.
Binding<AudioClip*()> s_AudioClipConstruct("TavroEngine.AudioClip::Construct_Internal()");
// The two adjacent literals join into one signature, so the first must end in its comma and no
// space may slip in between.
Binding<void(AudioClip*, System::String*, int32_t, int32_t, int32_t, bool)> s_AudioClipInit(
    "TavroEngine.AudioClip::Init_Internal(System.String,System.Int32,System.Int32,System.Int32,"
    "System.Boolean)");
// Static on the managed side, hence no AudioListener* argument.
Binding<float()> s_GetListenerVolume("TavroEngine.AudioListener::get_volume()");

// Repeats the names and numbers of AudioClipLoadState; a state added to the enum needs an entry
// here as well.
const pravik::EnumValue kLoadStateNames[] = {{"NotLoaded", 0}, {"Loading", 1}, {"Loaded", 2}, {"Failed", 3}};

using CreateShort = AudioClip* (*)(System::String*, int32_t, int32_t, int32_t, bool);
using CreateLong = AudioClip* (*)(System::String*, int32_t, int32_t, int32_t, bool,
                                  AudioClip::PCMReaderCallback*, AudioClip::PCMSetPositionCallback*);

// Both delegates are described as fields of the clip, which holds them for as long as the engine
// may call back.
pravik::FieldInfo kAudioClipFields[] = {
    PRAVIK_FIELD(AudioClip, m_PCMReaderCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(AudioClip, m_PCMSetPositionCallback, pravik::kFieldPrivate),
};
// Create is overloaded, so &AudioClip::Create alone is ambiguous; the casts to CreateShort and
// CreateLong each pick one overload. Both are entered under the same name and differ only in their
// parameters. The two Invoke... methods are private in the metadata, being meant for the engine
// and not for scripts.
pravik::MethodInfo kAudioClipMethods[] = {
    PRAVIK_METHOD(AudioClip, get_samples, kAccessorMethod),
    PRAVIK_METHOD(AudioClip, get_channels, kAccessorMethod),
    PRAVIK_METHOD(AudioClip, get_frequency, kAccessorMethod),
    PRAVIK_METHOD(AudioClip, get_loadState, kAccessorMethod),
    PRAVIK_METHOD(AudioClip, GetData, kPublicMethod),
    PRAVIK_METHOD(AudioClip, SetData, kPublicMethod),
    PRAVIK_METHOD_AS("Create", static_cast<CreateShort>(&AudioClip::Create), kStaticMethod),
    PRAVIK_METHOD_AS("Create", static_cast<CreateLong>(&AudioClip::Create), kStaticMethod),
    PRAVIK_METHOD(AudioClip, InvokePCMReaderCallback_Internal, pravik::kMethodPrivate),
    PRAVIK_METHOD(AudioClip, InvokePCMSetPositionCallback_Internal, pravik::kMethodPrivate),
    PRAVIK_METHOD(AudioClip, Construct_Internal, kPrivateStatic),
    PRAVIK_METHOD(AudioClip, Init_Internal, pravik::kMethodPrivate),
};
pravik::MethodInfo kReaderMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, AudioClip::PCMReaderCallback),
};
pravik::MethodInfo kSetPositionMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, AudioClip::PCMSetPositionCallback),
};
pravik::MethodInfo kAudioListenerMethods[] = {
    PRAVIK_METHOD(AudioListener, get_volume, kStaticAccessor),
};
// The handler belongs to the class and not to an instance, so it needs the static form of the
// field macro.
pravik::FieldInfo kAudioSettingsFields[] = {
    PRAVIK_STATIC_FIELD(AudioSettings, OnAudioConfigurationChanged, pravik::kFieldPublic),
};
pravik::MethodInfo kAudioSettingsMethods[] = {
    PRAVIK_METHOD(AudioSettings, InvokeOnAudioConfigurationChanged, kPrivateStatic),
};
pravik::MethodInfo kChangedHandlerMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, AudioSettings::AudioOutputChangedHandler),
};
} // namespace

// The int32_t base matches the underlying type of the C++ enum, so a state crosses the binding as
// a plain number: 2 reads as Loaded.
PRAVIK_DEFINE_ENUM(AudioClipLoadState, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "AudioClipLoadState",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kLoadStateNames});
PRAVIK_DEFINE_CLASS(AudioClip, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "AudioClip",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .fields = kAudioClipFields,
                                .methods = kAudioClipMethods});
// A nested type has an empty namespace of its own and is located through its declaring type. The
// nested-public flag takes the place of the plain public one for the same reason.
PRAVIK_DEFINE_CLASS(AudioClip::PCMReaderCallback, {.image = kEngineImage,
                                                   .nameSpace = "",
                                                   .name = "PCMReaderCallback",
                                                   .declaringType = &pravik::ClassOf<AudioClip>,
                                                   .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                                                   .methods = kReaderMethods});
PRAVIK_DEFINE_CLASS(AudioClip::PCMSetPositionCallback,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "PCMSetPositionCallback",
                     .declaringType = &pravik::ClassOf<AudioClip>,
                     .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                     .methods = kSetPositionMethods});
// Not sealed, because AudioListener derives from it.
PRAVIK_DEFINE_CLASS(AudioBehaviour, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "AudioBehaviour",
                                     .flags = pravik::kTypePublic});
PRAVIK_DEFINE_CLASS(AudioListener, {.image = kEngineImage,
                                    .nameSpace = "TavroEngine",
                                    .name = "AudioListener",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .methods = kAudioListenerMethods});
// Sealed together with abstract is how .NET metadata marks a static class: it can be neither
// instantiated nor derived from.
PRAVIK_DEFINE_CLASS(AudioSettings,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "AudioSettings",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .fields = kAudioSettingsFields,
                     .methods = kAudioSettingsMethods});
PRAVIK_DEFINE_CLASS(AudioSettings::AudioOutputChangedHandler,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "AudioOutputChangedHandler",
                     .declaringType = &pravik::ClassOf<AudioSettings>,
                     .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed,
                     .methods = kChangedHandlerMethods});

int32_t AudioClip::get_samples()
{
    return s_GetSamples(this);
}

int32_t AudioClip::get_channels()
{
    return s_GetChannels(this);
}

int32_t AudioClip::get_frequency()
{
    return s_GetFrequency(this);
}

// Asks the engine on each call and keeps nothing, so two calls can give different answers while a
// clip is loading.
AudioClipLoadState AudioClip::get_loadState()
{
    return s_GetLoadState(this);
}

// Array and offset are passed on as given, and the bool is the engine's own answer.
bool AudioClip::GetData(pravik::Array<float>* data, int32_t offsetSamples)
{
    return s_GetData(this, data, offsetSamples);
}

bool AudioClip::SetData(pravik::Array<float>* data, int32_t offsetSamples)
{
    return s_SetData(this, data, offsetSamples);
}

// Passes null for both callbacks, so the argument checks live in one place, the longer overload.
AudioClip* AudioClip::Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream)
{
    return Create(name, lengthSamples, channels, frequency, stream, nullptr, nullptr);
}

// All checks come before Construct_Internal, so a rejected argument leaves no half-made clip
// behind. The first failing check decides the error: a null name with a length of 0 is reported as
// a null reference and not as a bad length.
AudioClip* AudioClip::Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream, PCMReaderCallback* pcmreadercallback,
                             PCMSetPositionCallback* pcmsetpositioncallback)
{
    if (name == nullptr)
        pravik::ThrowNullReference();
    // Zero is refused along with negative values; 1 is the smallest length accepted. Channels and
    // frequency follow the same rule.
    if (lengthSamples <= 0)
        pravik::ThrowArgument("Length of created clip must be larger than 0");
    if (channels <= 0)
        pravik::ThrowArgument("Number of channels in created clip must be greater than 0");
    if (frequency <= 0)
        pravik::ThrowArgument("Frequency in created clip must be greater than 0");
    AudioClip* clip = Construct_Internal();
    // Combine with a null left side returns the right one, so on a clip whose field is still null
    // this simply stores the callback. Combine returns the general delegate type, which the cast
    // turns back into PCMReaderCallback.
    if (pcmreadercallback != nullptr)
        clip->m_PCMReaderCallback = pravik::Cast<PCMReaderCallback>(
            System::Delegate::Combine(clip->m_PCMReaderCallback, pcmreadercallback));
    if (pcmsetpositioncallback != nullptr)
        clip->m_PCMSetPositionCallback = pravik::Cast<PCMSetPositionCallback>(
            System::Delegate::Combine(clip->m_PCMSetPositionCallback, pcmsetpositioncallback));
    // Has to stay last, since it hands the clip to the engine for set-up; a callback attached
    // afterwards could miss the first request.
    clip->Init_Internal(name, lengthSamples, channels, frequency, stream);
    return clip;
}

// Without a reader the array is left exactly as the engine passed it. The field is read once into
// a local, so the test and the call use the same delegate.
void AudioClip::InvokePCMReaderCallback_Internal(pravik::Array<float>* data)
{
    if (PCMReaderCallback* reader = m_PCMReaderCallback)
        reader->Invoke(data);
}

// The seek counterpart of the reader above; a clip may have either callback without the other,
// because Create attaches them independently.
void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (PCMSetPositionCallback* setPosition = m_PCMSetPositionCallback)
        setPosition->Invoke(position);
}

// Gives a clip that still needs Init_Internal; Create is what runs the two in order.
AudioClip* AudioClip::Construct_Internal()
{
    return s_AudioClipConstruct();
}

// Does no checking itself and relies on Create having refused a null name and non-positive
// numbers.
void AudioClip::Init_Internal(System::String* name, int32_t lengthSamples, int32_t channels,
                              int32_t frequency, bool stream)
{
    s_AudioClipInit(this, name, lengthSamples, channels, frequency, stream);
}

float AudioListener::get_volume()
{
    return s_GetListenerVolume();
}

// Runs the static handler if there is one and hands deviceWasChanged on unchanged; with no handler
// the notice is dropped.
void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    if (AudioOutputChangedHandler* handler = OnAudioConfigurationChanged)
        handler->Invoke(deviceWasChanged);
}

} // namespace TavroEngine
