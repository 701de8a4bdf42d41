#pragma once
// TavroEngine.AudioClip, AudioListener and AudioSettings: the managed faces of
// the engine's audio clips, of the global listener volume and of the engine's
// notice that the audio output changed. A script can make a clip whose samples
// it supplies itself; the engine then calls back into the clip whenever the
// audio kit needs samples or seeks.
#include "managed/engine/core/Component.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{

// The load state of a clip's audio data; the numbers cross unchanged.
enum class AudioClipLoadState : int32_t
{
    NotLoaded = 0,
    Loading = 1,
    Loaded = 2,
    Failed = 3,
};
PRAVIK_ENUM(AudioClipLoadState);

class AudioClip final : public Object
{
    PRAVIK_OBJECT(AudioClip, Object)
public:
    // Fills the array with interleaved samples.
    class PCMReaderCallback final : public pravik::DelegateOf<void(pravik::Array<float>*)>
    {
        PRAVIK_OBJECT(PCMReaderCallback, pravik::DelegateOf<void(pravik::Array<float>*)>)
    };
    // Told the new read position, in samples.
    class PCMSetPositionCallback final : public pravik::DelegateOf<void(int32_t)>
    {
        PRAVIK_OBJECT(PCMSetPositionCallback, pravik::DelegateOf<void(int32_t)>)
    };

    void Ctor() { Object::Ctor(); }

    int32_t get_samples();
    int32_t get_channels();
    int32_t get_frequency();
    AudioClipLoadState get_loadState();
    bool GetData(pravik::Array<float>* data, int32_t offsetSamples);
    bool SetData(pravik::Array<float>* data, int32_t offsetSamples);

    static AudioClip* Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream);
    // The callbacks are attached before the engine sets the clip up, so a
    // reader is in place when the engine first asks for samples.
    static AudioClip* Create(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                             bool stream, PCMReaderCallback* pcmreadercallback,
                             PCMSetPositionCallback* pcmsetpositioncallback);

    // What the engine calls from the kit's read and seek requests.
    void InvokePCMReaderCallback_Internal(pravik::Array<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    static AudioClip* Construct_Internal();
    void Init_Internal(System::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                       bool stream);

    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;
};

// The base of the audio components.
class AudioBehaviour : public Behaviour
{
    PRAVIK_OBJECT(AudioBehaviour, Behaviour)
};

class AudioListener final : public AudioBehaviour
{
    PRAVIK_OBJECT(AudioListener, AudioBehaviour)
public:
    // The global output volume.
    static float get_volume();
};

class AudioSettings final : public pravik::Object
{
    PRAVIK_OBJECT(AudioSettings, pravik::Object)
public:
    class AudioOutputChangedHandler final : public pravik::DelegateOf<void(bool)>
    {
        PRAVIK_OBJECT(AudioOutputChangedHandler, pravik::DelegateOf<void(bool)>)
    };

    // The engine calls it by name when the output configuration changed.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);

    static AudioOutputChangedHandler* OnAudioConfigurationChanged; // null until set
};

} // namespace TavroEngine
