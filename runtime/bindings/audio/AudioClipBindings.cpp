// Natives of the managed TavroEngine.AudioClip and TavroEngine.AudioListener.
#include <cstdint>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/sound/SoundHandle.h"
#include "runtime/bindings/audio/AudioBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// Managed AudioClipLoadState: 0 not loaded, 1 loading, 2 loaded, 3 failed.
int32_t ManagedLoadState(int soundLoadState)
{
    switch (soundLoadState)
    {
    case SoundHandle::kLoadStateNone:
        return 0;
    // Opening the container and opening the sound are two steps for the engine but one loading
    // state for managed code.
    case SoundHandle::kLoadStateContainerOpening:
    case SoundHandle::kLoadStateSoundOpening:
        return 1;
    case SoundHandle::kLoadStateLoaded:
        return 2;
    case SoundHandle::kLoadStateFailed:
        return 3;
    // A state not listed above reads as not loaded rather than as failed.
    default:
        return 0;
    }
}

void ReportClipWithoutData(const AudioClip& clip, const char* operation)
{
    ReportMessageFormat(kLogModeError, clip.GetInstanceID(), __LINE__,
                        "AudioClip.%s failed; AudioClip %s contains no data", operation, clip.GetName());
}

int32_t AudioClip_get_samples(ScriptingObjectPtr self)
{
    // Counts samples per channel, the same unit as the offset SetData checks against this number.
    return int32_t(GetCheckedBindingReceiver<AudioClip>(self).GetSampleCount());
}

int32_t AudioClip_get_channels(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<AudioClip>(self).GetChannelCount();
}

int32_t AudioClip_get_frequency(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<AudioClip>(self).GetFrequency();
}

// A clip that streams from a download is loaded once the download lets the
// kit make its sound; it never reports the states in between.
int32_t AudioClip_get_loadState(ScriptingObjectPtr self)
{
    AudioClip& clip = GetCheckedBindingReceiver<AudioClip>(self);
    if (clip.IsWebClip())
        return clip.IsReady() ? 2 : 0;
    return ManagedLoadState(clip.GetLoadState());
}

int32_t AudioClip_GetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples)
{
    AudioClip& clip = GetCheckedBindingReceiver<AudioClip>(self);
    const int channels = clip.GetChannelCount();
    // Has to come before the division below, which would otherwise divide by zero. The clip is
    // reported with an error and the managed caller gets 0, not an exception.
    if (channels <= 0)
    {
        ReportClipWithoutData(clip, "GetData");
        return false;
    }
    // A null array has nowhere to write.
    if (data == nullptr)
        return false;
    // The array length counts single floats, while the clip is asked for samples per channel. An
    // array of 1024 floats on a stereo clip requests 512, and one of 1025 floats requests 512 as
    // well, because the division drops the remainder.
    return clip.GetData(ScriptingArrayElements<float>(data), ScriptingArrayLength(data) / uint32_t(channels),
                        uint32_t(offsetSamples));
}

int32_t AudioClip_SetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t offsetSamples)
{
    AudioClip& clip = GetCheckedBindingReceiver<AudioClip>(self);
    const int channels = clip.GetChannelCount();
    if (channels <= 0)
    {
        ReportClipWithoutData(clip, "SetData");
        return false;
    }
    // The sign is tested before the cast, which would turn -1 into 4294967295. A clip of 1000
    // samples accepts offsets 0 to 999; 1000 itself already raises.
    if (offsetSamples < 0 || uint32_t(offsetSamples) >= clip.GetSampleCount())
        ScriptingRaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    const uint32_t length = ScriptingArrayLength(data);
    // An empty array is treated as a caller's mistake and raises, whereas a clip without channels
    // above only logs and answers 0.
    if (length == 0)
        ScriptingRaiseArgumentException("AudioClip.SetData failed; invalid data");
    // Only whole groups of one float per channel count: 7 floats for a stereo clip pass a length
    // of 3.
    return clip.SetData(ScriptingArrayElements<float>(data), length / uint32_t(channels),
                        uint32_t(offsetSamples));
}

ScriptingObjectPtr AudioClip_Construct_Internal()
{
    // Makes only the object and its wrapper. Name, length, channels and frequency follow in a
    // separate Init_Internal call on that wrapper. A failed creation answers null.
    Object* clip = CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    return clip != nullptr ? ScriptingWrapperForObject(clip) : nullptr;
}

void AudioClip_Init_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t lengthSamples,
                             int32_t channels, int32_t frequency, bool stream)
{
    AudioClip& clip = GetCheckedBindingReceiver<AudioClip>(self);
    // The converted name lives in this local, so the pointer passed below is valid only until the
    // native returns.
    const EngineString utf8 = ScriptingStringToUTF8(&name);
    clip.InitScriptClip(utf8.c_str(), lengthSamples, channels, frequency, stream);
}

float AudioListener_get_volume()
{
    const AudioManager* audio = GetAudioManagerPtr();
    // Without an audio manager the listener reads as full volume, so managed code gets a usable
    // number instead of an error.
    return audio != nullptr ? audio->GetAppliedVolume() : 1.0f;
}

// Managed code reaches the functions above through these rows, so a new native needs a row here as
// well.
const ScriptingBindingEntry kAudioClipBindings[] = {
    TAVRO_BINDING(AudioClip, get_samples),
    TAVRO_BINDING(AudioClip, get_channels),
    TAVRO_BINDING(AudioClip, get_frequency),
    TAVRO_BINDING(AudioClip, get_loadState),
    TAVRO_BINDING(AudioClip, GetData),
    TAVRO_BINDING(AudioClip, SetData),
    TAVRO_BINDING(AudioClip, Construct_Internal),
    TAVRO_BINDING(AudioClip, Init_Internal),
};
const ScriptingBindingEntry kAudioListenerBindings[] = {
    TAVRO_BINDING(AudioListener, get_volume),
};
} // namespace

ScriptingBindingTable GetAudioClipBindings()
{
    // The count is derived from the array, so adding a row needs no second edit.
    return {kAudioClipBindings, int(sizeof(kAudioClipBindings) / sizeof(kAudioClipBindings[0]))};
}

ScriptingBindingTable GetAudioListenerBindings()
{
    return {kAudioListenerBindings, int(sizeof(kAudioListenerBindings) / sizeof(kAudioListenerBindings[0]))};
}
