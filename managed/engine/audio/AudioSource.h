#pragma once
// TavroEngine.AudioSource: the component that plays audio clips at its game
// object. State lives in the engine's source; the managed class adds the
// convenience overloads.
#include "managed/engine/audio/AudioClip.h"

namespace TavroEngine
{

// When a source or listener takes its velocity; the numbers cross unchanged.
enum class AudioVelocityUpdateMode : int32_t
{
    Auto = 0,
    Fixed = 1,
    Dynamic = 2,
};
PRAVIK_ENUM(AudioVelocityUpdateMode);

// How a source fades with distance.
enum class AudioRolloffMode : int32_t
{
    Logarithmic = 0,
    Linear = 1,
    Custom = 2,
};
PRAVIK_ENUM(AudioRolloffMode);

// The window a spectrum is taken through.
enum class FFTWindow : int32_t
{
    Rectangular = 0,
    Triangle = 1,
    Hamming = 2,
    Hanning = 3,
    Blackman = 4,
    BlackmanHarris = 5,
};
PRAVIK_ENUM(FFTWindow);

class AudioSource final : public AudioBehaviour
{
    PRAVIK_OBJECT(AudioSource, AudioBehaviour)
public:
    float get_volume();
    void set_volume(float value);
    // An infinite or not-a-number pitch is ignored by the engine with a warning.
    float get_pitch();
    void set_pitch(float value);
    float get_time();
    void set_time(float value);
    int32_t get_timeSamples();
    void set_timeSamples(int32_t value);
    AudioClip* get_clip();
    void set_clip(AudioClip* value);
    bool get_loop();
    void set_loop(bool value);
    bool get_ignoreListenerVolume();
    void set_ignoreListenerVolume(bool value);
    bool get_playOnAwake();
    void set_playOnAwake(bool value);
    bool get_ignoreListenerPause();
    void set_ignoreListenerPause(bool value);
    AudioVelocityUpdateMode get_velocityUpdateMode();
    void set_velocityUpdateMode(AudioVelocityUpdateMode value);
    float get_panStereo();
    void set_panStereo(float value);
    float get_spatialBlend();
    void set_spatialBlend(float value);
    bool get_bypassEffects();
    void set_bypassEffects(bool value);
    float get_dopplerLevel();
    void set_dopplerLevel(float value);
    float get_spread();
    void set_spread(float value);
    int32_t get_priority();
    void set_priority(int32_t value);
    bool get_mute();
    void set_mute(bool value);
    float get_minDistance();
    void set_minDistance(float value);
    float get_maxDistance();
    void set_maxDistance(float value);
    AudioRolloffMode get_rolloffMode();
    void set_rolloffMode(AudioRolloffMode value);
    bool get_isPlaying();
    // get_isPlaying, with get_clip and get_timeSamples into clip and
    // timeSamples, in one call into the engine: what a player of songs reads
    // of its source every frame.
    bool ReadPlayback(AudioClip*& clip, int32_t& timeSamples);

    // No delay and no warning.
    void Play();
    // A delay in samples at 44100 Hz; a non-zero one is deprecated and warned of.
    void Play(uint64_t delay);
    // A delay in seconds; a negative one counts as none.
    void PlayDelayed(float delay);
    // An absolute time on the audio clock.
    void PlayScheduled(double time);
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    void Stop();
    void Pause();
    static void INTERNAL_CALL_Pause(AudioSource* self);
    // The clip once on this source, beside its own clip; a null or destroyed
    // clip does nothing.
    void PlayOneShot(AudioClip* clip);
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void GetOutputData(pravik::Array<float>* samples, int32_t channel);
    void GetSpectrumData(pravik::Array<float>* samples, int32_t channel, FFTWindow window);
    void GetOutputDataHelper(pravik::Array<float>* samples, int32_t channel);
    void GetSpectrumDataHelper(pravik::Array<float>* samples, int32_t channel, FFTWindow window);
};

} // namespace TavroEngine
