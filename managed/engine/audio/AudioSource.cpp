/*
 * Forwards the managed AudioSource API to the audio engine and describes the class to the runtime.
 * Engine functions are reached through file-local Binding objects, made from their managed
 * signatures; a member function passes this and its arguments on, sometimes through a helper, and
 * returns what comes back. Nothing is stored in the object and no argument is checked here, so the
 * engine decides what a value does. The tables hold the names, enum numbers and method flags that
 * the define macros take as metadata. A new engine call needs a binding, a wrapper and, to appear
 * in metadata, a table row.
 */
#include "managed/engine/audio/AudioSource.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
// A signature is stated twice, as C++ types in the template argument and as managed types in the
// string, so a change to one needs the same change to the other. float goes with System.Single,
// int32_t with System.Int32 and bool with System.Boolean. The source is the first C++ argument but
// is left out of the string for instance methods such as this one. The bindings are shared by all
// sources, as they keep no per-object state.
Binding<float(AudioSource*)> s_GetVolume("TavroEngine.AudioSource::get_volume()");
Binding<void(AudioSource*, float)> s_SetVolume("TavroEngine.AudioSource::set_volume(System.Single)");
Binding<float(AudioSource*)> s_GetPitch("TavroEngine.AudioSource::get_pitch()");
Binding<void(AudioSource*, float)> s_SetPitch("TavroEngine.AudioSource::set_pitch(System.Single)");
Binding<float(AudioSource*)> s_GetTime("TavroEngine.AudioSource::get_time()");
Binding<void(AudioSource*, float)> s_SetTime("TavroEngine.AudioSource::set_time(System.Single)");
Binding<int32_t(AudioSource*)> s_GetTimeSamples("TavroEngine.AudioSource::get_timeSamples()");
Binding<void(AudioSource*, int32_t)>
    s_SetTimeSamples("TavroEngine.AudioSource::set_timeSamples(System.Int32)");
Binding<AudioClip*(AudioSource*)> s_GetClip("TavroEngine.AudioSource::get_clip()");
Binding<void(AudioSource*, AudioClip*)> s_SetClip("TavroEngine.AudioSource::set_clip(TavroEngine.AudioClip)");
Binding<bool(AudioSource*)> s_GetLoop("TavroEngine.AudioSource::get_loop()");
Binding<void(AudioSource*, bool)> s_SetLoop("TavroEngine.AudioSource::set_loop(System.Boolean)");
Binding<bool(AudioSource*)> s_GetIgnoreListenerVolume("TavroEngine.AudioSource::get_ignoreListenerVolume()");
Binding<void(AudioSource*, bool)>
    s_SetIgnoreListenerVolume("TavroEngine.AudioSource::set_ignoreListenerVolume(System.Boolean)");
Binding<bool(AudioSource*)> s_GetPlayOnAwake("TavroEngine.AudioSource::get_playOnAwake()");
Binding<void(AudioSource*, bool)>
    s_SetPlayOnAwake("TavroEngine.AudioSource::set_playOnAwake(System.Boolean)");
Binding<bool(AudioSource*)> s_GetIgnoreListenerPause("TavroEngine.AudioSource::get_ignoreListenerPause()");
Binding<void(AudioSource*, bool)>
    s_SetIgnoreListenerPause("TavroEngine.AudioSource::set_ignoreListenerPause(System.Boolean)");
Binding<AudioVelocityUpdateMode(AudioSource*)>
    s_GetVelocityUpdateMode("TavroEngine.AudioSource::get_velocityUpdateMode()");
// The enum is passed as itself, without a cast to int32_t, and the string gives its managed name
// with the namespace. That name has to agree with the one in the enum's definition further down.
Binding<void(AudioSource*, AudioVelocityUpdateMode)> s_SetVelocityUpdateMode(
    "TavroEngine.AudioSource::set_velocityUpdateMode(TavroEngine.AudioVelocityUpdateMode)");
Binding<float(AudioSource*)> s_GetPanStereo("TavroEngine.AudioSource::get_panStereo()");
Binding<void(AudioSource*, float)> s_SetPanStereo("TavroEngine.AudioSource::set_panStereo(System.Single)");
Binding<float(AudioSource*)> s_GetSpatialBlend("TavroEngine.AudioSource::get_spatialBlend()");
Binding<void(AudioSource*, float)>
    s_SetSpatialBlend("TavroEngine.AudioSource::set_spatialBlend(System.Single)");
Binding<bool(AudioSource*)> s_GetBypassEffects("TavroEngine.AudioSource::get_bypassEffects()");
Binding<void(AudioSource*, bool)>
    s_SetBypassEffects("TavroEngine.AudioSource::set_bypassEffects(System.Boolean)");
Binding<float(AudioSource*)> s_GetDopplerLevel("TavroEngine.AudioSource::get_dopplerLevel()");
Binding<void(AudioSource*, float)>
    s_SetDopplerLevel("TavroEngine.AudioSource::set_dopplerLevel(System.Single)");
Binding<float(AudioSource*)> s_GetSpread("TavroEngine.AudioSource::get_spread()");
Binding<void(AudioSource*, float)> s_SetSpread("TavroEngine.AudioSource::set_spread(System.Single)");
Binding<int32_t(AudioSource*)> s_GetPriority("TavroEngine.AudioSource::get_priority()");
Binding<void(AudioSource*, int32_t)> s_SetPriority("TavroEngine.AudioSource::set_priority(System.Int32)");
Binding<bool(AudioSource*)> s_GetMute("TavroEngine.AudioSource::get_mute()");
Binding<void(AudioSource*, bool)> s_SetMute("TavroEngine.AudioSource::set_mute(System.Boolean)");
Binding<float(AudioSource*)> s_GetMinDistance("TavroEngine.AudioSource::get_minDistance()");
Binding<void(AudioSource*, float)>
    s_SetMinDistance("TavroEngine.AudioSource::set_minDistance(System.Single)");
Binding<float(AudioSource*)> s_GetMaxDistance("TavroEngine.AudioSource::get_maxDistance()");
Binding<void(AudioSource*, float)>
    s_SetMaxDistance("TavroEngine.AudioSource::set_maxDistance(System.Single)");
Binding<AudioRolloffMode(AudioSource*)> s_GetRolloffMode("TavroEngine.AudioSource::get_rolloffMode()");
Binding<void(AudioSource*, AudioRolloffMode)>
    s_SetRolloffMode("TavroEngine.AudioSource::set_rolloffMode(TavroEngine.AudioRolloffMode)");
Binding<bool(AudioSource*)> s_GetIsPlaying("TavroEngine.AudioSource::get_isPlaying()");
// The two C++ references match the & marks in the string, so the engine writes straight into the
// caller's variables while the bool comes back as the return value.
Binding<bool(AudioSource*, AudioClip*&, int32_t&)> s_ReadPlayback(
    "TavroEngine.AudioSource::INTERNAL_CALL_ReadPlayback(TavroEngine.AudioClip&,System.Int32&)");
// Serves both Play overloads; the one without an argument sends a zero delay.
Binding<void(AudioSource*, uint64_t)> s_Play("TavroEngine.AudioSource::Play(System.UInt64)");
Binding<void(AudioSource*, float)> s_PlayDelayed("TavroEngine.AudioSource::PlayDelayed(System.Single)");
Binding<void(AudioSource*, double)> s_PlayScheduled("TavroEngine.AudioSource::PlayScheduled(System.Double)");
Binding<void(AudioSource*, double)>
    s_SetScheduledStartTime("TavroEngine.AudioSource::SetScheduledStartTime(System.Double)");
Binding<void(AudioSource*, double)>
    s_SetScheduledEndTime("TavroEngine.AudioSource::SetScheduledEndTime(System.Double)");
Binding<void(AudioSource*)> s_Stop("TavroEngine.AudioSource::Stop()");
// Unlike the instance methods, this string lists the source as a parameter, because the managed
// function is a static one that takes its object explicitly.
Binding<void(AudioSource*)> s_Pause("TavroEngine.AudioSource::INTERNAL_CALL_Pause(TavroEngine.AudioSource)");
Binding<void(AudioSource*, AudioClip*, float)>
    s_PlayOneShot("TavroEngine.AudioSource::PlayOneShot(TavroEngine.AudioClip,System.Single)");
Binding<void(AudioSource*, pravik::Array<float>*, int32_t)>
    s_GetOutputDataHelper("TavroEngine.AudioSource::GetOutputDataHelper(System.Single[],System.Int32)");
Binding<void(AudioSource*, pravik::Array<float>*, int32_t, FFTWindow)> s_GetSpectrumDataHelper(
    "TavroEngine.AudioSource::GetSpectrumDataHelper(System.Single[],System.Int32,TavroEngine.FFTWindow)");

// These numbers repeat the enumerators in the header, and nothing here ties the two together: a
// value added or renumbered there must be changed here too. For example Dynamic is 2 in both, so a
// 2 that crosses to the engine and a 2 looked up by name mean the same mode.
const pravik::EnumValue kVelocityUpdateModeNames[] = {{"Auto", 0}, {"Fixed", 1}, {"Dynamic", 2}};
const pravik::EnumValue kRolloffModeNames[] = {{"Logarithmic", 0}, {"Linear", 1}, {"Custom", 2}};
const pravik::EnumValue kFFTWindowNames[] = {{"Rectangular", 0}, {"Triangle", 1}, {"Hamming", 2},
                                             {"Hanning", 3},     {"Blackman", 4}, {"BlackmanHarris", 5}};

using PlayNow = void (AudioSource::*)();
using PlayAfter = void (AudioSource::*)(uint64_t);
using OneShot = void (AudioSource::*)(AudioClip*);
using ScaledOneShot = void (AudioSource::*)(AudioClip*, float);

// The rows taken with PRAVIK_METHOD are named after the member itself. Play and PlayOneShot are
// overloaded, so the bare member address would be ambiguous; the static_cast to one of the aliases
// above picks the overload and the name is given as text. INTERNAL_CALL_Pause and the two helpers
// are private in this metadata although the C++ class declares them public. ReadPlayback has no
// row and is called as an ordinary C++ member.
pravik::MethodInfo kAudioSourceMethods[] = {
    PRAVIK_METHOD(AudioSource, get_volume, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_volume, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_pitch, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_pitch, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_time, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_time, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_timeSamples, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_timeSamples, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_clip, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_clip, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_loop, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_loop, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_ignoreListenerVolume, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_ignoreListenerVolume, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_playOnAwake, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_playOnAwake, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_ignoreListenerPause, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_ignoreListenerPause, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_velocityUpdateMode, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_velocityUpdateMode, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_panStereo, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_panStereo, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_spatialBlend, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_spatialBlend, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_bypassEffects, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_bypassEffects, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_dopplerLevel, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_dopplerLevel, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_spread, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_spread, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_priority, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_priority, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_mute, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_mute, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_minDistance, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_minDistance, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_maxDistance, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_maxDistance, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_rolloffMode, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, set_rolloffMode, kAccessorMethod),
    PRAVIK_METHOD(AudioSource, get_isPlaying, kAccessorMethod),
    PRAVIK_METHOD_AS("Play", static_cast<PlayNow>(&AudioSource::Play), kPublicMethod),
    PRAVIK_METHOD_AS("Play", static_cast<PlayAfter>(&AudioSource::Play), kPublicMethod),
    PRAVIK_METHOD(AudioSource, PlayDelayed, kPublicMethod),
    PRAVIK_METHOD(AudioSource, PlayScheduled, kPublicMethod),
    PRAVIK_METHOD(AudioSource, SetScheduledStartTime, kPublicMethod),
    PRAVIK_METHOD(AudioSource, SetScheduledEndTime, kPublicMethod),
    PRAVIK_METHOD(AudioSource, Stop, kPublicMethod),
    PRAVIK_METHOD(AudioSource, Pause, kPublicMethod),
    PRAVIK_METHOD(AudioSource, INTERNAL_CALL_Pause, kPrivateStatic),
    PRAVIK_METHOD_AS("PlayOneShot", static_cast<OneShot>(&AudioSource::PlayOneShot), kPublicMethod),
    PRAVIK_METHOD_AS("PlayOneShot", static_cast<ScaledOneShot>(&AudioSource::PlayOneShot), kPublicMethod),
    PRAVIK_METHOD(AudioSource, GetOutputData, kPublicMethod),
    PRAVIK_METHOD(AudioSource, GetSpectrumData, kPublicMethod),
    PRAVIK_METHOD(AudioSource, GetOutputDataHelper, pravik::kMethodPrivate),
    PRAVIK_METHOD(AudioSource, GetSpectrumDataHelper, pravik::kMethodPrivate),
};
} // namespace

// The enumBase has to stay the same integer type as the enum class declares in the header, int32_t
// here. The namespace and name together give TavroEngine.AudioVelocityUpdateMode, the spelling
// used in the binding strings. The designated initializers must follow the member order of the
// structure they fill, as C++ requires.
PRAVIK_DEFINE_ENUM(AudioVelocityUpdateMode, {.image = kEngineImage,
                                             .nameSpace = "TavroEngine",
                                             .name = "AudioVelocityUpdateMode",
                                             .enumBase = &pravik::ClassOf<int32_t>,
                                             .enumValues = kVelocityUpdateModeNames});
PRAVIK_DEFINE_ENUM(AudioRolloffMode, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "AudioRolloffMode",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kRolloffModeNames});
PRAVIK_DEFINE_ENUM(FFTWindow, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "FFTWindow",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kFFTWindowNames});
// The sealed flag mirrors final on the C++ class. There is no fields entry because the class
// declares no data members in the header, and the base class is named there too, in the
// PRAVIK_OBJECT line.
PRAVIK_DEFINE_CLASS(AudioSource, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "AudioSource",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .methods = kAudioSourceMethods});

// The accessors from here to get_isPlaying share one pattern: a single call through the matching
// binding on every use. Nothing is cached, so a getter reports the engine's present value, which
// need not equal the last one set.
float AudioSource::get_volume()
{
    return s_GetVolume(this);
}

void AudioSource::set_volume(float value)
{
    s_SetVolume(this, value);
}

float AudioSource::get_pitch()
{
    return s_GetPitch(this);
}

void AudioSource::set_pitch(float value)
{
    s_SetPitch(this, value);
}

float AudioSource::get_time()
{
    return s_GetTime(this);
}

void AudioSource::set_time(float value)
{
    s_SetTime(this, value);
}

// The position as a whole number. An int32_t holds every whole value up to 2147483647, while a
// float is exact for all whole numbers only up to 16777216, so this form suits exact comparisons
// better than get_time.
int32_t AudioSource::get_timeSamples()
{
    return s_GetTimeSamples(this);
}

void AudioSource::set_timeSamples(int32_t value)
{
    s_SetTimeSamples(this, value);
}

AudioClip* AudioSource::get_clip()
{
    return s_GetClip(this);
}

// The pointer is handed on as it is, null included; no reference to the clip is kept on the C++
// side.
void AudioSource::set_clip(AudioClip* value)
{
    s_SetClip(this, value);
}

bool AudioSource::get_loop()
{
    return s_GetLoop(this);
}

void AudioSource::set_loop(bool value)
{
    s_SetLoop(this, value);
}

bool AudioSource::get_ignoreListenerVolume()
{
    return s_GetIgnoreListenerVolume(this);
}

void AudioSource::set_ignoreListenerVolume(bool value)
{
    s_SetIgnoreListenerVolume(this, value);
}

bool AudioSource::get_playOnAwake()
{
    return s_GetPlayOnAwake(this);
}

void AudioSource::set_playOnAwake(bool value)
{
    s_SetPlayOnAwake(this, value);
}

bool AudioSource::get_ignoreListenerPause()
{
    return s_GetIgnoreListenerPause(this);
}

void AudioSource::set_ignoreListenerPause(bool value)
{
    s_SetIgnoreListenerPause(this, value);
}

AudioVelocityUpdateMode AudioSource::get_velocityUpdateMode()
{
    return s_GetVelocityUpdateMode(this);
}

// The enumerator travels as its number, so Fixed reaches the engine as 1.
void AudioSource::set_velocityUpdateMode(AudioVelocityUpdateMode value)
{
    s_SetVelocityUpdateMode(this, value);
}

float AudioSource::get_panStereo()
{
    return s_GetPanStereo(this);
}

void AudioSource::set_panStereo(float value)
{
    s_SetPanStereo(this, value);
}

float AudioSource::get_spatialBlend()
{
    return s_GetSpatialBlend(this);
}

void AudioSource::set_spatialBlend(float value)
{
    s_SetSpatialBlend(this, value);
}

bool AudioSource::get_bypassEffects()
{
    return s_GetBypassEffects(this);
}

void AudioSource::set_bypassEffects(bool value)
{
    s_SetBypassEffects(this, value);
}

float AudioSource::get_dopplerLevel()
{
    return s_GetDopplerLevel(this);
}

void AudioSource::set_dopplerLevel(float value)
{
    s_SetDopplerLevel(this, value);
}

float AudioSource::get_spread()
{
    return s_GetSpread(this);
}

void AudioSource::set_spread(float value)
{
    s_SetSpread(this, value);
}

int32_t AudioSource::get_priority()
{
    return s_GetPriority(this);
}

void AudioSource::set_priority(int32_t value)
{
    s_SetPriority(this, value);
}

bool AudioSource::get_mute()
{
    return s_GetMute(this);
}

void AudioSource::set_mute(bool value)
{
    s_SetMute(this, value);
}

float AudioSource::get_minDistance()
{
    return s_GetMinDistance(this);
}

void AudioSource::set_minDistance(float value)
{
    s_SetMinDistance(this, value);
}

float AudioSource::get_maxDistance()
{
    return s_GetMaxDistance(this);
}

void AudioSource::set_maxDistance(float value)
{
    s_SetMaxDistance(this, value);
}

AudioRolloffMode AudioSource::get_rolloffMode()
{
    return s_GetRolloffMode(this);
}

void AudioSource::set_rolloffMode(AudioRolloffMode value)
{
    s_SetRolloffMode(this, value);
}

// Has no setter: playback is started and ended through the Play family, Pause and Stop.
bool AudioSource::get_isPlaying()
{
    return s_GetIsPlaying(this);
}

// One crossing into the engine takes the place of three separate getter calls. Both arguments are
// outputs, and the returned flag is the playing state, not a sign of whether they were filled.
bool AudioSource::ReadPlayback(AudioClip*& clip, int32_t& timeSamples)
{
    return s_ReadPlayback(this, clip, timeSamples);
}

// Calls the binding directly with 0 instead of going through the other overload; the engine
// function reached is the same.
void AudioSource::Play()
{
    s_Play(this, 0);
}

// The unit is samples, not seconds: at the 44100 Hz rate, half a second is 22050. The parameter is
// unsigned, so a negative number would turn into a huge delay before the engine sees it.
void AudioSource::Play(uint64_t delay)
{
    s_Play(this, delay);
}

// Takes seconds, so the half second that Play writes as 22050 is 0.5f here. The value is passed on
// unconverted, and its handling of negative input is the engine's.
void AudioSource::PlayDelayed(float delay)
{
    s_PlayDelayed(this, delay);
}

// Takes a point in time, where PlayDelayed takes a span counted from the call. The double matters
// for a clock that keeps growing: near 100000 a float can only move in steps of 0.0078125, which
// is coarse for lining up sounds.
void AudioSource::PlayScheduled(double time)
{
    s_PlayScheduled(this, time);
}

// Sends a time of the same kind as PlayScheduled, and keeps it as a double all the way to the
// engine.
void AudioSource::SetScheduledStartTime(double time)
{
    s_SetScheduledStartTime(this, time);
}

void AudioSource::SetScheduledEndTime(double time)
{
    s_SetScheduledEndTime(this, time);
}

void AudioSource::Stop()
{
    s_Stop(this);
}

// Goes through the static function, which takes the source as an argument, so the managed layout
// of a public method over an internal call is kept. Stop has no such step and uses its binding
// directly.
void AudioSource::Pause()
{
    INTERNAL_CALL_Pause(this);
}

// Static, so there is no this; self is passed to the engine without a null check.
void AudioSource::INTERNAL_CALL_Pause(AudioSource* self)
{
    s_Pause(self);
}

// Leaves the work to the overload below with a scale of 1.0f, so both forms take the same path and
// a change made there covers this one.
void AudioSource::PlayOneShot(AudioClip* clip)
{
    PlayOneShot(clip, 1.0f);
}

// The scale belongs to this one call and is not written to the source's volume property by this
// code.
void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    s_PlayOneShot(this, clip, volumeScale);
}

// The caller supplies the array, and since nothing is returned, the array is where the samples
// come back. Neither its length nor the channel is checked on the way through the helper.
void AudioSource::GetOutputData(pravik::Array<float>* samples, int32_t channel)
{
    GetOutputDataHelper(samples, channel);
}

// Works like GetOutputData with a window added, which crosses as its number: Hamming arrives as 2,
// BlackmanHarris as 5.
void AudioSource::GetSpectrumData(pravik::Array<float>* samples, int32_t channel, FFTWindow window)
{
    GetSpectrumDataHelper(samples, channel, window);
}

// The step that holds the engine call; metadata lists it as private, with GetOutputData as the
// public way in.
void AudioSource::GetOutputDataHelper(pravik::Array<float>* samples, int32_t channel)
{
    s_GetOutputDataHelper(this, samples, channel);
}

// Argument order must stay samples, channel, window, as in the binding string.
void AudioSource::GetSpectrumDataHelper(pravik::Array<float>* samples, int32_t channel, FFTWindow window)
{
    s_GetSpectrumDataHelper(this, samples, channel, window);
}

} // namespace TavroEngine
