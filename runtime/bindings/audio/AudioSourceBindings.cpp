// Natives of the managed TavroEngine.AudioSource.
#include <cmath>
#include <cstdint>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/bindings/audio/AudioBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// The common entry for every native here: it turns the managed receiver into the source the call
// works on.
AudioSource& Self(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<AudioSource>(self);
}

// The engine clip of a managed argument: null for null, for a destroyed clip
// and for an object of another class.
AudioClip* ClipOf(ScriptingObjectPtr clip)
{
    // The cached pointer is the engine object behind the managed one. Its class is tested before
    // the downcast because static_cast checks nothing at run time.
    auto* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(clip));
    return native != nullptr && IsDerivedFrom(native->GetClassID(), AudioClip::kClassID)
               ? static_cast<AudioClip*>(native)
               : nullptr;
}

// ---- playing
// The old optional argument counts samples at 44.1 kHz from now.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    AudioSource& source = Self(self);
    // A plain Play passes 0 and stays silent; only a caller that really uses the old argument sees
    // the warning.
    if (delay != 0)
        WarningStringObject(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed "
            "instead!",
            source.GetInstanceID());
    // Play takes a single number whose sign selects the meaning: a negative value is a delay in
    // seconds from now, a positive one a scheduled time, and 0 starts without delay. A delay of
    // 22050 samples thus becomes -0.5. The divisor stays 44100 whatever the clip's own frequency
    // is.
    source.Play(-double(delay) / 44100.0);
}

void AudioSource_PlayDelayed(ScriptingObjectPtr self, float delay)
{
    // A delay of 1.5 becomes -1.5. A negative delay has to be caught first, since negating -2
    // would give 2, which Play would take as a scheduled time; it starts without delay instead.
    Self(self).Play(delay < 0.0f ? 0.0 : -double(delay));
}

void AudioSource_PlayScheduled(ScriptingObjectPtr self, double time)
{
    // Positive times go through unchanged. Zero and negative ones become 0, because Play would
    // read -3 as a delay of three seconds rather than as a time already past.
    Self(self).Play(time > 0.0 ? time : 0.0);
}

void AudioSource_SetScheduledStartTime(ScriptingObjectPtr self, double time)
{
    // The time is passed on as given, without the cut at zero that PlayScheduled makes.
    Self(self).SetScheduledStartTime(time);
}

void AudioSource_SetScheduledEndTime(ScriptingObjectPtr self, double time)
{
    Self(self).SetScheduledEndTime(time);
}

void AudioSource_Stop(ScriptingObjectPtr self)
{
    Self(self).Stop(true);
}

void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectPtr self)
{
    Self(self).Pause();
}

int32_t AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return Self(self).IsPlaying();
}

// get_isPlaying, get_clip and get_timeSamples of one source in one call.
int32_t AudioSource_INTERNAL_CALL_ReadPlayback(ScriptingObjectPtr self, ScriptingObjectPtr* clip,
                                               int32_t* timeSamples)
{
    AudioSource& source = Self(self);
    const bool playing = source.IsPlaying();
    // Both out values are written whether or not the source is playing, and a source without a
    // clip stores null, so the caller never reads stale values.
    AudioClip* native = source.GetClip();
    *clip = native != nullptr ? ScriptingWrapperForObject(native) : nullptr;
    *timeSamples = int32_t(source.GetTimeSamples());
    return playing;
}

// A null or destroyed clip plays nothing and raises nothing.
void AudioSource_PlayOneShot(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    // The receiver is resolved before the clip is looked at, so a null clip does not skip the
    // check of the source.
    AudioSource& source = Self(self);
    if (AudioClip* native = ClipOf(clip))
        source.PlayOneShot(native, volumeScale);
}

// ---- pitch, position, clip
float AudioSource_get_pitch(ScriptingObjectPtr self)
{
    return Self(self).GetPitch();
}

void AudioSource_set_pitch(ScriptingObjectPtr self, float pitch)
{
    AudioSource& source = Self(self);
    // Infinity and NaN are refused with a warning and the source keeps its previous pitch. NaN
    // needs a test of its own because every ordered comparison with it is false, so a range check
    // alone could let it through.
    if (std::isinf(pitch))
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!",
                            source.GetInstanceID());
    else if (std::isnan(pitch))
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", source.GetInstanceID());
    else
        source.SetPitch(pitch);
}

float AudioSource_get_time(ScriptingObjectPtr self)
{
    // Measured in seconds, whereas the timeSamples pair below uses samples.
    return Self(self).GetTime();
}

void AudioSource_set_time(ScriptingObjectPtr self, float seconds)
{
    Self(self).SetTime(seconds);
}

int32_t AudioSource_get_timeSamples(ScriptingObjectPtr self)
{
    return int32_t(Self(self).GetTimeSamples());
}

void AudioSource_set_timeSamples(ScriptingObjectPtr self, int32_t samples)
{
    // The managed property is signed and the source counts unsigned, so the cast keeps values from
    // 0 up as they are.
    Self(self).SetTimeSamples(uint32_t(samples));
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    AudioClip* clip = Self(self).GetClip();
    // A source without a clip answers null to managed code, and no wrapper is requested for it.
    return clip != nullptr ? ScriptingWrapperForObject(clip) : nullptr;
}

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    // ClipOf turns a destroyed clip or an object of another class into null, so assigning one has
    // the same effect as assigning null.
    Self(self).SetClip(ClipOf(clip));
}

void AudioSource_GetOutputDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int32_t channel)
{
    AudioSource& source = Self(self);
    // The array's length is the number of values requested, so the caller chooses the amount by
    // sizing the array. An empty array makes no call into the source.
    if (const uint32_t length = ScriptingArrayLength(samples))
        source.GetOutputData(ScriptingArrayElements<float>(samples), int(length), channel);
}

void AudioSource_GetSpectrumDataHelper(ScriptingObjectPtr self, ScriptingArrayPtr samples, int32_t channel,
                                       int32_t window)
{
    AudioSource& source = Self(self);
    // Follows the same length rule as GetOutputDataHelper; channel and window go to the source
    // unchecked here, so their valid ranges are the source's concern.
    if (const uint32_t length = ScriptingArrayLength(samples))
        source.GetSpectrumData(ScriptingArrayElements<float>(samples), int(length), channel, window);
}

// ---- plain properties: the getter reads the source, the setter goes
// through the source's own setter (which clamps and reaches the voices).
#define AUDIO_SOURCE_PROPERTY(Type, property, getter, setter)                                                \
    Type AudioSource_get_##property(ScriptingObjectPtr self)                                                 \
    {                                                                                                        \
        return Type(Self(self).getter());                                                                    \
    }                                                                                                        \
    void AudioSource_set_##property(ScriptingObjectPtr self, Type value)                                     \
    {                                                                                                        \
        Self(self).setter(value);                                                                            \
    }

// Each line below expands to a getter and a setter: the first gives AudioSource_get_volume and
// AudioSource_set_volume. The type is part of the native signature, so it must agree with the
// managed property; it also converts the getter's result, for instance a mode to int32_t. Pitch
// and clip are written out by hand above because they need a check or a conversion that this
// pattern lacks.
AUDIO_SOURCE_PROPERTY(float, volume, GetVolume, SetVolume)
AUDIO_SOURCE_PROPERTY(bool, loop, GetLoop, SetLoop)
AUDIO_SOURCE_PROPERTY(bool, ignoreListenerVolume, GetIgnoreListenerVolume, SetIgnoreListenerVolume)
AUDIO_SOURCE_PROPERTY(bool, playOnAwake, GetPlayOnAwake, SetPlayOnAwake)
AUDIO_SOURCE_PROPERTY(bool, ignoreListenerPause, GetIgnoreListenerPause, SetIgnoreListenerPause)
AUDIO_SOURCE_PROPERTY(int32_t, velocityUpdateMode, GetVelocityUpdateMode, SetVelocityUpdateMode)
AUDIO_SOURCE_PROPERTY(float, panStereo, GetPan, SetPan)
AUDIO_SOURCE_PROPERTY(float, spatialBlend, GetSpatialBlend, SetSpatialBlend)
AUDIO_SOURCE_PROPERTY(bool, bypassEffects, GetBypassEffects, SetBypassEffects)
AUDIO_SOURCE_PROPERTY(float, dopplerLevel, GetDopplerLevel, SetDopplerLevel)
AUDIO_SOURCE_PROPERTY(float, spread, GetSpread, SetSpread)
AUDIO_SOURCE_PROPERTY(int32_t, priority, GetPriority, SetPriority)
AUDIO_SOURCE_PROPERTY(bool, mute, GetMute, SetMute)
AUDIO_SOURCE_PROPERTY(float, minDistance, GetMinDistance, SetMinDistance)
AUDIO_SOURCE_PROPERTY(float, maxDistance, GetMaxDistance, SetMaxDistance)
AUDIO_SOURCE_PROPERTY(int32_t, rolloffMode, GetRolloffMode, SetRolloffMode)
#undef AUDIO_SOURCE_PROPERTY

#define AUDIO_SOURCE_ACCESSORS(property)                                                                     \
    TAVRO_BINDING(AudioSource, get_##property), TAVRO_BINDING(AudioSource, set_##property)

// clang-format off
const ScriptingBindingEntry kAudioSourceBindings[] = {
    AUDIO_SOURCE_ACCESSORS(volume),
    AUDIO_SOURCE_ACCESSORS(pitch),
    AUDIO_SOURCE_ACCESSORS(time),
    AUDIO_SOURCE_ACCESSORS(timeSamples),
    AUDIO_SOURCE_ACCESSORS(clip),
    TAVRO_BINDING(AudioSource, Play),
    TAVRO_BINDING(AudioSource, PlayDelayed),
    TAVRO_BINDING(AudioSource, PlayScheduled),
    TAVRO_BINDING(AudioSource, SetScheduledStartTime),
    TAVRO_BINDING(AudioSource, SetScheduledEndTime),
    TAVRO_BINDING(AudioSource, Stop),
    TAVRO_BINDING(AudioSource, INTERNAL_CALL_Pause),
    TAVRO_BINDING(AudioSource, get_isPlaying),
    TAVRO_BINDING(AudioSource, INTERNAL_CALL_ReadPlayback),
    TAVRO_BINDING(AudioSource, PlayOneShot),
    AUDIO_SOURCE_ACCESSORS(loop),
    AUDIO_SOURCE_ACCESSORS(ignoreListenerVolume),
    AUDIO_SOURCE_ACCESSORS(playOnAwake),
    AUDIO_SOURCE_ACCESSORS(ignoreListenerPause),
    AUDIO_SOURCE_ACCESSORS(velocityUpdateMode),
    AUDIO_SOURCE_ACCESSORS(panStereo),
    AUDIO_SOURCE_ACCESSORS(spatialBlend),
    AUDIO_SOURCE_ACCESSORS(bypassEffects),
    AUDIO_SOURCE_ACCESSORS(dopplerLevel),
    AUDIO_SOURCE_ACCESSORS(spread),
    AUDIO_SOURCE_ACCESSORS(priority),
    AUDIO_SOURCE_ACCESSORS(mute),
    AUDIO_SOURCE_ACCESSORS(minDistance),
    AUDIO_SOURCE_ACCESSORS(maxDistance),
    AUDIO_SOURCE_ACCESSORS(rolloffMode),
    TAVRO_BINDING(AudioSource, GetOutputDataHelper),
    TAVRO_BINDING(AudioSource, GetSpectrumDataHelper),
};
// clang-format on
#undef AUDIO_SOURCE_ACCESSORS
} // namespace

ScriptingBindingTable GetAudioSourceBindings()
{
    // The count comes from the array's size, so it follows when rows are added or removed. A
    // property pair takes two rows, one for each accessor.
    return {kAudioSourceBindings, int(sizeof(kAudioSourceBindings) / sizeof(kAudioSourceBindings[0]))};
}
