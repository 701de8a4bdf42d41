#pragma once

#include <cstdint>

#include "platform/audiokit/AudioKit.h"
#include "runtime/audio/AudioBehaviour.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioManagerClients.h"
#include "runtime/audio/sound/AudioListNode.h"
#include "runtime/audio/sound/ISampleClip.h"
#include "runtime/audio/sound/SoundChannel.h"
#include "runtime/foundation/curves/AnimationCurve.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/PPtr.h"

struct AudioSpatializerData;

// The mixer group a source may send its output to. No mixer asset class is
// registered, so a stored reference to one is kept but never resolves.
struct AudioMixerGroup
{
    static constexpr const char* GetClassStringStatic() { return "AudioMixerGroup"; }
};

// Plays audio clips, or the script filters of its game object, through the
// kit. A source owns a dry group inside a wet group of its own under one of
// the audio manager's four output groups, one main voice (play, pause, stop,
// scheduling) and any number of one-shot voices. Each frame or fixed step it
// feeds the kit the position and velocity of its voices and derives their
// spatial blend, spread, pan and reverb send from its curves; the kit asks it
// for the distance attenuation through the manager's rolloff hook.
class AudioSource : public AudioBehaviour, public AudioManagedSource, public SoundChannelOwner
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour, 82)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    void Reset() override;
    void CheckConsistency() override;
    void OnLoaded(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- playing
    // start: 0 now, above 0 an absolute time on the DSP time line without
    // the paused spans, below 0 a delay of -start seconds.
    void Play(double start);
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void Pause();
    void Stop(bool stopOneShots);
    bool IsPlaying() const;
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);

    // ---- position
    float GetTime() const;
    void SetTime(float seconds);
    unsigned GetTimeSamples() const;
    void SetTimeSamples(unsigned samples);

    // The latest output of the source, or its spectrum (zeros without a group).
    void GetOutputData(float* samples, int count, int channelOffset);
    void GetSpectrumData(float* samples, int count, int channelOffset, int window);

    // ---- settings
    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    float GetPan() const { return m_Pan2D; }
    void SetPan(float pan);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    bool GetSpatialize() const { return m_Spatialize; }
    void SetSpatialize(bool spatialize);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    float GetSpatialBlend() const;
    void SetSpatialBlend(float blend);
    float GetSpread() const;
    void SetSpread(float degrees);
    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AnimationCurve& GetReverbZoneMixCurve() { return m_ReverbZoneMixCustomCurve; }

    // The distance attenuation, 0 .. 1 (the manager's rolloff hook answers it).
    float GetAttenuation() const override;
    // Room level in millibels for a reverb send of mix (0 .. 1.1).
    static int ReverbRoomLevel(float mix);

    // ---- what the manager and the voices call
    void FixedUpdate() override;
    void Update() override;
    void Update3D() override;
    void UpdatePauseState() override;
    void ScheduleStart(uint64_t tick) override;
    void UpdateEffectActivity(bool force) override;
    void ReleaseForRebuild() override;
    void RebuildAfterReinitialize() override;
    void OnChannelEnded(SoundChannelInstance* channel) override;
    void UpdateEffectActivity() override { UpdateEffectActivity(false); }
    bool HasSpatializer() const override { return m_SpatializerDSP != nullptr; }

    void AttachFilters();
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    int GetOneShotCount() const { return int(m_OneShots.Size()); }
    bool HasScheduledStart() const { return m_HasScheduledStart; }

private:
    struct OneShot
    {
        AudioListNode<OneShot> node{this};
        SoundChannel channel;
    };

    bool IsAudioDisabled() const;
    // The stored settings but the curves as Reset gives them.
    void SetDefaultSettings();
    void SetupGroups();
    void ApplyRouting();
    void ApplyAll();
    void Release();
    void Update3D(SoundChannel& channel);
    void UpdateChannels3D();
    float EvaluateCurve(AnimationCurve& curve, float distance) const;
    float GetDistanceToListener(const Vector3f& position) const;
    Vector3f GetPosition() const;
    void ResolveUpdateMode();
    void ApplyVolume(SoundChannelInstance& channel) const;
    void ShiftScheduledDelays(uint64_t shift);
    void SetScheduledTime(FMOD_DELAYTYPE type, double time);
    bool PlayFilter();
    // Each live voice, the main one first.
    template <class F> void ForEachChannel(F&& visit);

    // Serialized fields.
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    // Run-time state.
    SoundChannel m_Channel;
    AudioList<OneShot> m_OneShots;
    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr;
    FMOD::DSP* m_PlayingDSP = nullptr;
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
    bool m_Paused = true;
    bool m_HasScheduledStart = false;
    bool m_HasScheduledEnd = false;
    uint64_t m_PausedAtTick = 0;
    unsigned m_TimeSamples = 0;
    int m_VelocityUpdateMode = kVelocityUpdateAuto;
    Vector3f m_LastPosition;
    bool m_NeedsUpgrade = false;
};
