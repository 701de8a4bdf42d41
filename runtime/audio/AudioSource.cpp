/*
 * Plays a clip or a script filter on a main channel, plus overlapping one-shot channels, and keeps
 * volume, pitch, distance effects and pause state in step with the component's settings. Channels
 * feed a dry group, which hangs under a wet group or, with effects bypassed, directly under one of
 * the manager's groups; script filters sit on the wet group and the spatializer on the dry one.
 * Play builds the groups, creates the channel, applies the settings and then queues the start with
 * the audio manager. Update or FixedUpdate refreshes the 3-D state, and Release stops the sound
 * before it frees the groups.
 */
#include "runtime/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioEffectWrapper.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/settings/TimeManager.h"

namespace
{
const char* const kAudioSourceSource = "Runtime/Audio/AudioSource";
// A macro rather than a function, because __LINE__ must expand at the call that is being reported.
#define AUDIO_SOURCE_REPORT(result, text) ReportKitCall((result), kAudioSourceSource, __LINE__, text)

constexpr float kDefaultMaxDistance = 500.0f;

// A script filter that joins the object after the groups were built still has to reach the wet
// group. Before that AttachFilters returns at once, and the next Play or PlayOneShot picks the
// filter up.
void SourceOnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->AttachFilters();
}

void AudioSourceClassInitialize()
{
    AddMessageHandler(AudioSource::kClassID, kOnDidAddComponent, &SourceOnDidAddComponent, 2);
}

// A curve with one key acts as a constant: EvaluateCurve returns its value for any distance.
void SetSingleKey(AnimationCurve& curve, float value)
{
    curve.GetKeys().clear();
    curve.AddKey(Keyframe(0.0f, value));
}

// The rules that hold for a curve with one key: it is a constant within range.
void ClampSingleKey(AnimationCurve& curve, float low, float high)
{
    if (curve.GetKeyCount() != 1)
        return;
    Keyframe& key = curve.GetKeys()[0];
    // std::clamp hands a NaN back unchanged, so non-finite values are caught first and become the
    // low limit.
    key.value = std::isfinite(key.value) ? std::clamp(key.value, low, high) : low;
}

float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Version-1 data described the fall-off by a factor between two volumes.
void BuildLegacyRolloffCurve(AnimationCurve& curve, float volume, float minVolume, float maxVolume,
                             float factor, float maxDistance)
{
    // Gives the full volume at distance 1 and divides it by (d - 1) * factor + 1 elsewhere: with
    // volume 1 and factor 0.1, distance 11 has a denominator of 2 and a level of 0.5. A factor of
    // 1 or more makes the denominator zero or negative at distance 0, and the volume is then used
    // undivided.
    auto level = [&](float d)
    {
        const float denominator = (d - 1.0f) * factor + 1.0f;
        const float value = volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f);
        // The stored limits may come in either order, and std::clamp needs the lower one first.
        return std::clamp(value, std::min(minVolume, maxVolume), std::max(minVolume, maxVolume));
    };
    curve.GetKeys().clear();
    curve.AddKey(Keyframe(0.0f, level(0.0f)));
    // Distances double from 0.1, which puts the keys close together near the source, where the
    // level changes fastest. With a maximum of 500 the loop adds 13 keys, from 0.1 to 409.6,
    // between the two end keys.
    for (float d = 0.1f; d < maxDistance; d *= 2.0f)
    {
        Keyframe key(d, level(d));
        // The slopes before and after a key are measured separately, each over a tenth of the
        // distance, so a bend where the level meets a volume limit is not averaged away.
        const float step = d / 10.0f;
        key.inSlope = (level(d) - level(d - step)) / step;
        key.outSlope = (level(d + step) - level(d)) / step;
        curve.AddKey(key);
    }
    curve.AddKey(Keyframe(maxDistance, level(maxDistance)));
}

// FMOD takes the 64-bit clock value as two 32-bit halves, high half first: tick 0x100000002 is
// passed as 1 and 2.
void SetDelayTick(SoundChannelInstance& channel, FMOD_DELAYTYPE type, uint64_t tick)
{
    channel.setDelay(type, unsigned(tick >> 32), unsigned(tick));
}
} // namespace

IMPLEMENT_OBJECT_CLASS(AudioSource, &AudioSourceClassInitialize, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    SetDefaultSettings();
    // Key times are fractions of the maximum distance, so this curve falls from full level at the
    // source to silence at the maximum.
    m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource()
{
    // The list node is a member of the one-shot it points to, so it must leave the list before the
    // object is deleted. First() then yields the next entry until none is left.
    while (AudioListNode<OneShot>* node = m_OneShots.First())
    {
        node->RemoveFromList();
        TavroDelete(node->GetData(), kMemAudio);
    }
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    int storedVersion = 4;
    if constexpr (TransferFunction::IsReading())
    {
        if (!transfer.FieldVersionIsCurrent())
        {
            // A version that matches none of 1 to 3 is treated as 3: its curves are not rescaled,
            // but it still goes through the upgrade in CheckConsistency.
            storedVersion = 3;
            for (int version = 1; version <= 3; ++version)
                if (transfer.FieldVersionEquals(version))
                    storedVersion = version;
        }
    }
    // These three exist only in version-1 data. They are read into locals, baked into a roll-off
    // curve further down and not kept in the source.
    float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.1f;
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    if constexpr (TransferFunction::IsReading())
    {
        if (storedVersion == 1)
        {
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        }
    }
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (TransferFunction::IsReading())
    {
        // The value has just been read and CheckConsistency has not repaired it yet, so a NaN or
        // infinite maximum must be replaced before it is used as a divisor.
        const float maxDistance = FiniteOr(m_MaxDistance, kDefaultMaxDistance);
        if (storedVersion == 1)
        {
            // The keys of this curve are at real distances; the scaling step that follows brings
            // them to the 0 to 1 range.
            BuildLegacyRolloffCurve(m_RolloffCustomCurve, FiniteOr(m_Volume, 1.0f), FiniteOr(minVolume, 0.0f),
                                    FiniteOr(maxVolume, 1.0f), FiniteOr(rolloffFactor, 0.1f), maxDistance);
            m_RolloffMode = kRolloffCustom;
        }
        // Curve times became distances over the maximum distance; without a
        // maximum the stored times are kept rather than divided by zero.
        if ((storedVersion == 1 || storedVersion == 2) && maxDistance > 0.0f)
        {
            // With a maximum of 500, a key at distance 250 moves to time 0.5, which is where
            // EvaluateCurve looks for that distance.
            m_RolloffCustomCurve.ScaleTime(1.0f / maxDistance);
            if (storedVersion == 2)
            {
                // Version-2 data has these two curves in distance units as well, so they get the
                // same factor as the roll-off curve.
                m_PanLevelCustomCurve.ScaleTime(1.0f / maxDistance);
                m_SpreadCustomCurve.ScaleTime(1.0f / maxDistance);
            }
        }
        // Only a flag is set here. The rest of the upgrade has to look at the clip the source
        // refers to, and CheckConsistency does that.
        if (storedVersion != 4)
            m_NeedsUpgrade = true;
    }
}
INSTANTIATE_OBJECT_TRANSFER(AudioSource)

void AudioSource::SetDefaultSettings()
{
    // Leaves the four curves alone: the constructor fills them itself, and Reset empties them for
    // CheckConsistency to refill.
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Spatialize = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = kDefaultMaxDistance;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
}

void AudioSource::Reset()
{
    Super::Reset();
    SetDefaultSettings();
    m_IgnoreListenerPause = false;
    // Empty curves get their defaults from CheckConsistency. Its pan level default is 0, a 2-D
    // sound, while the constructor starts with 1, fully 3-D.
    m_RolloffCustomCurve.GetKeys().clear();
    m_PanLevelCustomCurve.GetKeys().clear();
    m_SpreadCustomCurve.GetKeys().clear();
    m_ReverbZoneMixCustomCurve.GetKeys().clear();
    CheckConsistency();
}

// Brings stored settings into range without touching live channels; OnLoaded calls ApplyAll
// afterwards to pass the result on.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    // Values damaged data brings that no source can use take their defaults.
    m_Volume = std::clamp(FiniteOr(m_Volume, 1.0f), 0.0f, 1.0f);
    m_Pitch = std::clamp(FiniteOr(m_Pitch, 1.0f), -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_DopplerLevel = std::clamp(FiniteOr(m_DopplerLevel, 1.0f), 0.0f, 5.0f);
    // The minimum is settled first because the maximum is bounded by it on the next line.
    m_MinDistance = std::max(FiniteOr(m_MinDistance, 1.0f), 0.0f);
    m_MaxDistance = std::max(FiniteOr(m_MaxDistance, kDefaultMaxDistance), m_MinDistance + 1e-6f);
    m_Pan2D = FiniteOr(m_Pan2D, 0.0f);
    // Stripping comes before the checks for empty curves: a curve whose keys were all invalid has
    // none left and then needs its default.
    for (AnimationCurve* curve :
         {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve})
        curve->StripInvalidKeys();
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
    }
    ClampSingleKey(m_RolloffCustomCurve, 0.0f, 1.0f);
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    ClampSingleKey(m_PanLevelCustomCurve, 0.0f, 1.0f);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_SpreadCustomCurve, 0.0f);
    ClampSingleKey(m_SpreadCustomCurve, 0.0f, 1.0f);
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    // The reverb mix may go up to 1.1, because ReverbRoomLevel turns the part above 1 into a
    // boost.
    ClampSingleKey(m_ReverbZoneMixCustomCurve, 0.0f, 1.1f);
    if (m_NeedsUpgrade)
    {
        AudioClip* clip = m_AudioClip;
        // A pan curve with several keys is a blend that varies with distance and stays as stored.
        if (clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->m_Legacy3D)
        {
            // Older data without a 3-D clip meant a 2-D sound without reverb.
            m_PanLevelCustomCurve.GetKeys()[0].value = 0.0f;
            // Key 0 exists here even if the stored curve was empty, because the default was filled
            // in above.
            m_ReverbZoneMixCustomCurve.GetKeys()[0].value = 0.0f;
        }
        // Cleared whether or not the clip matched, so a later CheckConsistency cannot overwrite a
        // blend that was set in the meantime.
        m_NeedsUpgrade = false;
    }
}

bool AudioSource::IsAudioDisabled() const
{
    // A manager without an FMOD system counts as disabled too; Play and PlayOneShot then return
    // without a warning.
    AudioManager* audio = GetAudioManagerPtr();
    return audio == nullptr || audio->GetFMODSystem() == nullptr;
}

template <class F> void AudioSource::ForEachChannel(F&& visit)
{
    // Visits the main channel first and then the one-shots, passing over handles whose channel is
    // gone, so the setters can use it at any time, even when nothing plays.
    if (SoundChannelInstance* main = m_Channel.Get())
        visit(*main);
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr;)
    {
        // The next node is fetched before the visit, so the walk does not depend on the current
        // entry staying in the list.
        AudioListNode<OneShot>* next = m_OneShots.Next(node);
        if (SoundChannelInstance* channel = node->GetData()->channel.Get())
            visit(*channel);
        node = next;
    }
}

// ---- groups, routing and filters ------------------------------------------------

void AudioSource::SetupGroups()
{
    // Can run before each play: existing groups and an existing spatializer are kept, missing ones
    // are created, and routing and 3-D state are refreshed at the end.
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_DryGroup == nullptr)
        AUDIO_SOURCE_REPORT(
            system->createChannelGroup("ASrcDryGroup", &m_DryGroup),
            "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    if (m_WetGroup == nullptr)
        AUDIO_SOURCE_REPORT(
            system->createChannelGroup("ASrcWetGroup", &m_WetGroup),
            "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    if (!m_Spatialize)
    {
        // The data pointer was filled in by Instantiate for this DSP, so the two are dropped
        // together. Update3D and ApplyVolume test the pointer before they use it.
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
        {
            m_SpatializerDSP->release();
            m_SpatializerDSP = nullptr;
        }
    }
    else if (m_SpatializerDSP == nullptr && !audio->m_SpatializerPlugin.empty())
    {
        if (AudioEffectWrapper* wrapper = audio->FindSpatializerWrapper())
        {
            // The last argument receives the data block through which Update3D later passes blend,
            // spread, pan and matrices to the plug-in.
            m_SpatializerDSP = wrapper->Instantiate(system, nullptr, nullptr, &m_SpatializerData);
            if (m_SpatializerDSP != nullptr && m_DryGroup != nullptr)
                AUDIO_SOURCE_REPORT(m_DryGroup->addDSP(m_SpatializerDSP, nullptr),
                                    "m_dryGroup->addDSP(m_SpatializerDSP, 0)");
            else
                WarningStringObject(
                    "Audio source failed to initialize audio spatializer. Please check that the "
                    "project audio settings and make sure that the selected spatializer is "
                    "compatible with the target.",
                    GetInstanceID());
        }
        else
            WarningStringObject(
                "Audio source failed to initialize audio spatializer. An audio spatializer is "
                "specified in the audio project settings, but the associated plugin was not found "
                "or initialized properly. Please make sure that the selected spatializer is "
                "compatible with the target.",
                GetInstanceID());
    }
    // Newly created groups do not hang under the manager's groups yet, so routing has to follow
    // their creation.
    ApplyRouting();
    UpdateChannels3D();
}

void AudioSource::ApplyRouting()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    FMOD::ChannelGroup* parent;
    // Two flags pick one of four manager groups: bypassing listener effects selects the NoFX pair,
    // and ignoring the listener volume selects the IgnoreVolume member of the pair. With neither
    // set, the source goes where both effects and listener volume apply.
    if (!m_BypassListenerEffects)
        parent = m_IgnoreListenerVolume ? audio->GetChannelGroup_FX_IgnoreVolume()
                                        : audio->GetChannelGroup_FX_UseVolume();
    else
        parent = m_IgnoreListenerVolume ? audio->GetChannelGroup_NoFX_IgnoreVolume()
                                        : audio->GetChannelGroup_NoFX_UseVolume();
    if (parent == nullptr)
        return;
    FMOD::ChannelGroup* current = nullptr;
    // Script filters sit on the wet group, so hanging the dry group directly under the manager's
    // group takes the sound past them. A group is moved only when its parent differs, which leaves
    // the mixer graph alone on repeated calls.
    if (m_BypassEffects)
    {
        AUDIO_SOURCE_REPORT(m_DryGroup->getParentGroup(&current), "m_dryGroup->getParentGroup(&parentGroup)");
        if (current != parent)
            AUDIO_SOURCE_REPORT(parent->addGroup(m_DryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else
    {
        AUDIO_SOURCE_REPORT(m_DryGroup->getParentGroup(&current), "m_dryGroup->getParentGroup(&parentGroup)");
        if (current != m_WetGroup)
            AUDIO_SOURCE_REPORT(m_WetGroup->addGroup(m_DryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    }
    // The wet group follows the chosen parent even while nothing feeds it, so ending the bypass
    // only has to move the dry group.
    AUDIO_SOURCE_REPORT(m_WetGroup->getParentGroup(&current), "m_wetGroup->getParentGroup(&parentGroup)");
    if (current != parent)
        AUDIO_SOURCE_REPORT(parent->addGroup(m_WetGroup), "newParentGroup->addGroup(m_wetGroup)");
    UpdateEffectActivity(false);
}

void AudioSource::AttachFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_WetGroup == nullptr || gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(gameObject->GetComponentAt(i));
        if (behaviour == nullptr)
            continue;
        FMOD::DSP* dsp = GetOrCreateCustomFilterDSP(*behaviour);
        // The filter that serves as the sound itself already feeds the main channel and must not
        // process the group a second time.
        if (dsp == nullptr || dsp == m_PlayingDSP)
            continue;
        // Taken out before it is added, so a repeated call moves the DSP instead of inserting it
        // twice.
        AUDIO_SOURCE_REPORT(dsp->remove(), "dsp->remove()");
        AUDIO_SOURCE_REPORT(m_WetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
}

void AudioSource::UpdateEffectActivity(bool force)
{
    // With effect virtualization on, switches the spatializer off while the live channels are all
    // virtual and on again when one is audible. With it off, the call does nothing unless forced,
    // and then turns the DSP on.
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr)
        return;
    const bool virtualize = audio->m_VirtualizeEffects;
    bool active;
    if (virtualize)
    {
        // Starts as true, so a source without a live channel counts as fully virtual. The search
        // ends at the first audible channel, since one is enough to need the effect.
        bool allVirtual = true;
        if (SoundChannelInstance* main = m_Channel.Get())
        {
            bool isVirtual = true;
            main->isVirtual(&isVirtual);
            allVirtual = isVirtual;
        }
        for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr && allVirtual;
             node = m_OneShots.Next(node))
            if (SoundChannelInstance* channel = node->GetData()->channel.Get())
            {
                bool isVirtual = true;
                channel->isVirtual(&isVirtual);
                allVirtual = isVirtual;
            }
        active = !allVirtual;
    }
    else
    {
        if (!force)
            return;
        active = true;
    }
    if (m_SpatializerDSP != nullptr)
        AUDIO_SOURCE_REPORT(m_SpatializerDSP->setActive(active), "m_SpatializerDSP->setActive (active)");
}

// ---- playing --------------------------------------------------------------------

void AudioSource::Play(double start)
{
    // Starts, restarts or resumes the main sound: a paused live channel goes on from where it is,
    // while a running one is stopped and replaced. One-shots are not stopped in either case.
    if (IsAudioDisabled())
        return;
    if (!IsActive() || !GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kLoadStateNone)
        clip->LoadAudioData();
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        main->setChannelGroup(m_DryGroup);
        // On a resume the start argument is not used and no start is queued; the settings are sent
        // again, since they may have changed, and the pause is lifted.
        if (m_Paused)
        {
            ApplyAll();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // Spares the one-shots, but clears any scheduled start and end along with the old channel.
        Stop(false);
    }
    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true);
        if (m_Channel.IsNull())
            return;
        m_Channel->m_Source = this;
    }
    else if (!PlayFilter())
        return;
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    main->setChannelGroup(m_DryGroup);
    // Comes after PlayFilter, which sets m_PlayingDSP; only then can AttachFilters tell which
    // filter to leave out.
    AttachFilters();
    ApplyAll();
    m_Paused = false;
    // A position set while nothing was playing is kept in m_TimeSamples and takes effect here.
    main->SetPositionPCM(m_TimeSamples);
    GetAudioManager().AddPendingStart(*this, start);
}

bool AudioSource::PlayFilter()
{
    // Without a clip, the first script on the object that yields a DSP becomes the sound. On
    // success m_Channel holds a channel with an empty sound handle, and m_PlayingDSP marks the
    // filter in use until Stop.
    GameObject* gameObject = GetGameObjectPtr();
    AudioManager* audio = GetAudioManagerPtr();
    if (gameObject == nullptr || audio == nullptr)
        return false;
    FMOD::DSP* dsp = nullptr;
    for (int i = 0; i < gameObject->GetComponentCount() && dsp == nullptr; ++i)
        if (PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(gameObject->GetComponentAt(i)))
            dsp = GetOrCreateCustomFilterDSP(*behaviour);
    if (dsp == nullptr)
        return false;
    AudioCustomFilter* filter = nullptr;
    // The DSP carries its filter object as user data; Stop reads it back the same way to clear
    // m_PlayingSource.
    dsp->getUserData(reinterpret_cast<void**>(&filter));
    if (filter == nullptr)
    {
        ReportMessageFormat(
            kLogModeWarningWithPosition, GetInstanceID(), __LINE__,
            "Only custom filters can be played. Please add a custom filter or an audioclip to the "
            "audiosource (%s).",
            gameObject->GetName());
        return false;
    }
    if (filter->m_Listener != nullptr)
    {
        WarningStringObject(
            "GameObject has both an AudioSource and an AudioListener attached. While built-in "
            "filters like lowpass are instantiated separately, the custom script DSP filter "
            "components may only be used by either the AudioSource or AudioListener at a time. In "
            "this case it was attached to the AudioListener first, so it remains connected to "
            "this.",
            GetInstanceID());
        return false;
    }
    filter->m_PlayingSource = this;
    m_PlayingDSP = dsp;
    // An earlier AttachFilters may have left the DSP on the wet group, so it is detached before it
    // becomes the source of a channel.
    AUDIO_SOURCE_REPORT(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
    FMOD::System* system = audio->GetFMODSystem();
    FMOD::Channel* fmodChannel = nullptr;
    // The third argument creates the channel paused, so mode, frequency and settings are in place
    // before anything is heard.
    FMOD_RESULT result = system->playDSP(FMOD_CHANNEL_FREE, m_PlayingDSP, true, &fmodChannel);
    if (result == FMOD_ERR_CHANNEL_ALLOC)
    {
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
        return false;
    }
    if (result != FMOD_OK || fmodChannel == nullptr)
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
        return false;
    }
    // The 3-D mode lets the position, spread and pan level sent by Update3D apply to a filter as
    // they do to a clip.
    const FMOD_MODE mode = FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL;
    AUDIO_SOURCE_REPORT(fmodChannel->setMode(mode), "fmodChannel->setMode (mode)");
    int sampleRate = 0;
    AUDIO_SOURCE_REPORT(
        system->getSoftwareFormat(&sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr),
        "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    // The channel runs at the mixer's own rate, so the filter's output plays one sample per mixer
    // sample: with a 48000 Hz mixer it is set to 48000.
    AUDIO_SOURCE_REPORT(fmodChannel->setFrequency(float(sampleRate)),
                        "fmodChannel->setFrequency(samplerate)");
    SoundChannelInstance* instance = TavroNew<SoundChannelInstance>(kMemAudio, SoundHandle(), true);
    instance->SetFMODChannel(fmodChannel);
    instance->m_Source = this;
    m_Channel = SoundChannel(instance);
    return true;
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    if (IsAudioDisabled() || clip == nullptr)
        return;
    if (!IsActive() || !GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupGroups();
    if (clip->GetLoadState() == SoundHandle::kLoadStateNone)
        clip->LoadAudioData();
    // Each call gets its own list entry and channel, so one-shots overlap one another and the main
    // sound instead of cutting them off.
    OneShot* oneShot = TavroNew<OneShot>(kMemAudio);
    oneShot->channel = clip->CreateChannel(true);
    SoundChannelInstance* channel = oneShot->channel.Get();
    if (channel == nullptr)
    {
        // The entry has not joined the list yet, so it can be deleted without unlinking.
        TavroDelete(oneShot, kMemAudio);
        return;
    }
    channel->m_Flags |= 1;
    // The scale is stored apart from m_Volume, because ApplyVolume overwrites that field whenever
    // the source's volume is applied.
    channel->m_OneShotVolumeScale = volumeScale;
    // One-shots do not follow m_Loop; SetLoop also sends them false when the source's own setting
    // changes.
    channel->SetLoop(false);
    channel->m_Source = this;
    AttachFilters();
    if (m_DryGroup != nullptr)
        channel->setChannelGroup(m_DryGroup);
    const Vector3f position = GetPosition();
    FMOD_VECTOR at{position.x, position.y, position.z}, still{0.0f, 0.0f, 0.0f};
    channel->set3DAttributes(&at, &still);
    // The entry must be in the list before ApplyAll, since the setters find one-shots only through
    // that list.
    m_OneShots.PushBack(oneShot->node);
    ApplyAll();
    Update3D(oneShot->channel);
    GetAudioManager().AddSource(*this);
    // The main channel and the one-shots share one pause flag, so a new one-shot also resumes
    // whatever Pause had halted on this source.
    m_Paused = false;
    UpdatePauseState();
}

void AudioSource::Pause()
{
    // The flag holds even with no live channel. A later Play resumes if the main channel still
    // exists and otherwise starts a new one.
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    // Ends the main sound and, when asked, the one-shots, then takes filters out of use. Each step
    // checks for its object, so the call also works on a source that never played.
    m_HasScheduledStart = false;
    m_HasScheduledEnd = false;
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        // The link back to this source is cut first, so the channel no longer refers to it while
        // it stops.
        main->m_Source = nullptr;
        main->Stop();
    }
    m_Channel = SoundChannel();
    // A stop that comes between Play and the queued start has to withdraw the request too.
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->RemovePendingStart(*this);
    if (stopOneShots)
    {
        // OnChannelEnded deletes list entries, so the channels are gathered first and no list node
        // is held while they stop. A channel shared by two entries is taken once.
        std::vector<SoundChannel> stopping;
        for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr; node = m_OneShots.Next(node))
        {
            SoundChannelInstance* channel = node->GetData()->channel.Get();
            if (channel == nullptr)
                continue;
            bool seen = false;
            for (const SoundChannel& other : stopping)
                seen = seen || other.Get() == channel;
            if (!seen)
                stopping.push_back(node->GetData()->channel);
        }
        for (SoundChannel& channel : stopping)
            if (SoundChannelInstance* instance = channel.Get())
                instance->Stop();
    }
    if (m_PlayingDSP != nullptr)
    {
        AUDIO_SOURCE_REPORT(m_PlayingDSP->remove(), "m_PlayingDSP->remove()");
        AudioCustomFilter* filter = nullptr;
        AUDIO_SOURCE_REPORT(m_PlayingDSP->getUserData(reinterpret_cast<void**>(&filter)),
                            "m_PlayingDSP->getUserData((void**)&filter)");
        if (filter != nullptr)
            filter->m_PlayingSource = nullptr;
        // With the mark gone, AttachFilters treats this filter like the others again and can put
        // it on the wet group.
        m_PlayingDSP = nullptr;
    }
    // Remaining one-shots still play through the filters on the wet group, so filters and
    // registration with the manager are dropped only once the list is empty. A filter that serves
    // a listener is left where it is.
    if (m_OneShots.IsEmpty())
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                if (PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(gameObject->GetComponentAt(i)))
                    if (AudioCustomFilter* filter = GetExistingCustomFilter(*behaviour))
                        if (FMOD::DSP* dsp = filter->GetDSP();
                            dsp != nullptr && filter->m_Listener == nullptr)
                            AUDIO_SOURCE_REPORT(dsp->remove(), "dsp->remove()");
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->RemoveSource(*this);
    }
}

void AudioSource::OnChannelEnded(SoundChannelInstance* channel)
{
    if (channel == m_Channel.Get())
    {
        // With the handle empty, GetTimeSamples falls back to m_TimeSamples, so the reported
        // position returns to the last one set rather than staying at the end.
        m_Channel = SoundChannel();
        m_HasScheduledStart = false;
        m_HasScheduledEnd = false;
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->RemovePendingStart(*this);
        return;
    }
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr;)
    {
        // Fetched now because the current entry may be deleted below. The walk goes on after a
        // match, so further entries with the same channel are removed as well.
        AudioListNode<OneShot>* next = m_OneShots.Next(node);
        if (node->GetData()->channel.Get() == channel)
        {
            node->RemoveFromList();
            TavroDelete(node->GetData(), kMemAudio);
        }
        node = next;
    }
}

bool AudioSource::IsPlaying() const
{
    // A source waiting in the pending-start list counts as playing although its channel has not
    // begun.
    if ((m_PendingStartNode.IsInList() || !m_OneShots.IsEmpty()) && !m_Paused)
        return true;
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return false;
    bool playing = false;
    if (main->isPlaying(&playing) != FMOD_OK)
        return false;
    // An unpaused source with a valid channel counts as playing whatever the flag says. A paused
    // one counts only if FMOD reports it playing and the channel's own pause flag is off.
    if (!m_Paused)
        return true;
    return playing && !main->m_Paused;
}

void AudioSource::ScheduleStart(uint64_t tick)
{
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        SetDelayTick(*main, FMOD_DELAYTYPE_DSPCLOCK_START, tick);
        // Noted so that UpdatePauseState knows this delay must move when the manager's pause ends.
        m_HasScheduledStart = true;
    }
}

void AudioSource::SetScheduledTime(FMOD_DELAYTYPE type, double time)
{
    SoundChannelInstance* main = m_Channel.Get();
    AudioManager* audio = GetAudioManagerPtr();
    if (main == nullptr || audio == nullptr || audio->GetFMODSystem() == nullptr)
        return;
    int rate = 0;
    audio->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    const double ticks = double(rate) * time;
    // Seconds become mixer samples added to the manager's clock value: at 48000 Hz, 1.5 seconds is
    // 72000 ticks. A negative or NaN time counts as zero, because converting it to an unsigned
    // integer would be undefined.
    const uint64_t tick = audio->GetPausedDSPTicks() + (ticks > 0.0 ? uint64_t(ticks) : 0u);
    if (type == FMOD_DELAYTYPE_DSPCLOCK_START)
        m_HasScheduledStart = true;
    else
        m_HasScheduledEnd = true;
    SetDelayTick(*main, type, tick);
}

void AudioSource::SetScheduledStartTime(double time)
{
    SetScheduledTime(FMOD_DELAYTYPE_DSPCLOCK_START, time);
}

void AudioSource::SetScheduledEndTime(double time)
{
    SetScheduledTime(FMOD_DELAYTYPE_DSPCLOCK_END, time);
}

void AudioSource::ShiftScheduledDelays(uint64_t shift)
{
    SoundChannelInstance* main = m_Channel.Get();
    if (main == nullptr)
        return;
    const FMOD_DELAYTYPE types[2] = {FMOD_DELAYTYPE_DSPCLOCK_START, FMOD_DELAYTYPE_DSPCLOCK_END};
    const bool set[2] = {m_HasScheduledStart, m_HasScheduledEnd};
    for (int i = 0; i < 2; ++i)
    {
        // An unset delay must stay as it is; adding the shift to it would create a start or end
        // nobody asked for.
        if (!set[i])
            continue;
        unsigned hi = 0, lo = 0;
        // The tick is read back from the channel, joined from its halves, moved and written again,
        // so the source keeps only the two flags and no copy of the times.
        main->getDelay(types[i], &hi, &lo);
        SetDelayTick(*main, types[i], (uint64_t(hi) << 32 | lo) + shift);
    }
}

void AudioSource::UpdatePauseState()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr)
        return;
    const bool managerPaused = audio->IsPaused(m_IgnoreListenerPause);
    // Zero in m_PausedAtTick means no manager pause is in progress. Otherwise it holds the clock
    // at which the pause began, and scheduled times move by its length on resume: paused at 96000
    // and resumed at 144000, they shift by 48000 ticks. A plain Pause shifts nothing.
    if (managerPaused && m_PausedAtTick == 0)
        m_PausedAtTick = audio->GetDSPClock();
    else if (!managerPaused && m_PausedAtTick != 0)
    {
        if (m_HasScheduledStart || m_HasScheduledEnd)
            ShiftScheduledDelays(audio->GetDSPClock() - m_PausedAtTick);
        m_PausedAtTick = 0;
    }
    // Either reason keeps the channels paused, so lifting the manager's pause does not resume a
    // source that was paused by itself.
    const bool paused = managerPaused || m_Paused;
    ForEachChannel(
        [&](SoundChannelInstance& channel)
        {
            channel.m_Paused = paused;
            channel.UpdatePauseState();
        });
    UpdateEffectActivity(false);
}

// ---- 3-D ------------------------------------------------------------------------

Vector3f AudioSource::GetPosition() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f();
}

float AudioSource::GetDistanceToListener(const Vector3f& position) const
{
    AudioManager* audio = GetAudioManagerPtr();
    AudioManagedListener* active = audio != nullptr ? audio->GetActiveListener() : nullptr;
    // Without a listener the distance is 0, so the curves are read at their start, as if the
    // source were at the listener.
    if (active == nullptr)
        return 0.0f;
    return Magnitude(position - static_cast<AudioListener*>(active)->GetLastPosition());
}

float AudioSource::EvaluateCurve(AnimationCurve& curve, float distance) const
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // Curve times are fractions of the maximum: with a maximum of 500, distance 125 reads the
    // curve at 0.25. A lone key is a constant, and the first key also serves when the maximum is
    // zero, which avoids the division.
    if (m_MaxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / m_MaxDistance);
    return curve.GetKey(0).value;
}

int AudioSource::ReverbRoomLevel(float mix)
{
    // Maps a linear mix to hundredths of a decibel, the unit of FMOD's Room property: 1 gives 0,
    // 0.5 gives -602 and 1.1 gives 1000. Zero has no logarithm and is mapped to -10000 directly.
    if (mix > 1.0f)
        return int((mix - 1.0f) * 10000.0f);
    if (mix <= 0.0f)
        return -10000;
    return int(2000.0f * std::log10(mix));
}

void AudioSource::ApplyVolume(SoundChannelInstance& channel) const
{
    float volume = m_Volume;
    // With a spatializer the distance fall-off is applied here, weighted by the blend: attenuation
    // 0.5 at blend 0.5 gives 0.75 of the volume, and blend 0 leaves it unchanged. The blend is the
    // one Update3D last wrote.
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr)
        volume *= 1.0f + (GetAttenuation() - 1.0f) * m_SpatializerData->spatialBlend;
    channel.m_Volume = volume;
    channel.UpdateVolume();
}

void AudioSource::Update3D(SoundChannel& handle)
{
    SoundChannelInstance* channel = handle.Get();
    if (channel == nullptr)
        return;
    bool playing = false;
    // Only a handle that FMOD no longer recognizes ends the refresh; other errors let it go on.
    if (channel->isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const Vector3f position = GetPosition();
    Vector3f velocity;
    Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
    if (body != nullptr)
        velocity = body->GetVelocity();
    else if (const TimeManager* time = GetTimeManagerPtr())
        velocity = (position - m_LastPosition) * time->GetInvDeltaTime();
    FMOD_VECTOR at{position.x, position.y, position.z}, moving{velocity.x, velocity.y, velocity.z};
    channel->set3DAttributes(&at, &moving);
    const float distance = GetDistanceToListener(position);
    AudioSource* self = const_cast<AudioSource*>(this);
    const float spatialBlend = std::clamp(EvaluateCurve(self->m_PanLevelCustomCurve, distance), 0.0f, 1.0f);
    const float spreadLevel = EvaluateCurve(self->m_SpreadCustomCurve, distance);
    // The curve holds 0 to 1 for 0 to 360 degrees, so 0.25 becomes 90. The limit is applied to the
    // result because CheckConsistency bounds only curves with a single key.
    const float spread = spreadLevel < 0.0f ? 0.0f : spreadLevel > 1.0f ? 360.0f : spreadLevel * 360.0f;
    const float stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // The plug-in does the positioning, so FMOD's own panning is held at fixed values and the real
    // blend, spread and pan go into the plug-in's data block below.
    if (m_SpatializerDSP != nullptr)
    {
        AUDIO_SOURCE_REPORT(channel->set3DPanLevel(1.0f), "channel->set3DPanLevel (1.0f)");
        AUDIO_SOURCE_REPORT(channel->set3DSpread(180.0f), "channel->set3DSpread (180.0f)");
        AUDIO_SOURCE_REPORT(channel->setPan(0.0f), "channel->setPan (0.0f)");
    }
    else
    {
        AUDIO_SOURCE_REPORT(channel->set3DPanLevel(spatialBlend),
                            "channel->set3DPanLevel (spatialBlendLevel)");
        AUDIO_SOURCE_REPORT(channel->set3DSpread(spread), "channel->set3DSpread (spread * 360.0f)");
        AUDIO_SOURCE_REPORT(channel->setPan(stereoPan), "channel->setPan (stereoPan)");
    }
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = spatialBlend;
        m_SpatializerData->spread = spread;
        m_SpatializerData->stereoPan = stereoPan;
    }
    // Bypassing the zones is expressed as a mix of 0, which ReverbRoomLevel turns into -10000.
    const float mix = m_BypassReverbZones
                          ? 0.0f
                          : std::clamp(EvaluateCurve(self->m_ReverbZoneMixCustomCurve, distance), 0.0f, 1.1f);
    FMOD_REVERB_CHANNELPROPERTIES properties{};
    // Read before it is written, so only Room changes and the other reverb properties keep their
    // values.
    AUDIO_SOURCE_REPORT(channel->getReverbProperties(&properties), "channel->getReverbProperties (&props)");
    properties.Room = ReverbRoomLevel(mix);
    AUDIO_SOURCE_REPORT(channel->setReverbProperties(&properties), "channel->setReverbProperties(&props)");
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->reverbZoneMix = mix;
        if (m_SpatializerDSP != nullptr && gameObject != nullptr)
            if (Transform* transform = gameObject->FindTransform())
            {
                const Matrix4x4f world = transform->GetLocalToWorldMatrix();
                std::memcpy(m_SpatializerData->sourceMatrix, world.GetPtr(), sizeof(float) * 16);
                AudioManager* audio = GetAudioManagerPtr();
                AudioManagedListener* active = audio != nullptr ? audio->GetActiveListener() : nullptr;
                const Matrix4x4f listener =
                    active != nullptr ? static_cast<AudioListener*>(active)->GetListenerMatrix() : world;
                std::memcpy(m_SpatializerData->listenerMatrix, listener.GetPtr(), sizeof(float) * 16);
            }
    }
    // GetAttenuation measures from m_LastPosition, so this must precede ApplyVolume; it must also
    // follow the velocity step, which needs the old position.
    m_LastPosition = position;
    ApplyVolume(*channel);
}

void AudioSource::UpdateChannels3D()
{
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr;)
    {
        AudioListNode<OneShot>* next = m_OneShots.Next(node);
        Update3D(node->GetData()->channel);
        node = next;
    }
    Update3D(m_Channel);
}

void AudioSource::Update3D()
{
    UpdateChannels3D();
}

float AudioSource::GetAttenuation() const
{
    float distance = GetDistanceToListener(m_LastPosition);
    const float minimum = m_MinDistance, maximum = m_MaxDistance;
    AudioManager* audio = GetAudioManagerPtr();
    const float scale = audio != nullptr ? audio->m_RolloffScale : 1.0f;
    float gain;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
        // The global scale stretches only the part beyond the minimum: with minimum 1 and scale 2,
        // distance 11 becomes 21, so the gain drops from 1/11 to 1/21.
        if (scale != 1.0f && distance > minimum)
            distance = minimum + scale * (distance - minimum);
        // With minimum 1, distance 4 gives 0.25. Inside the minimum the ratio exceeds 1 and is cut
        // to 1 below, and the small bound prevents a division by zero.
        gain = minimum / std::max(distance, 1e-6f);
        break;
    case kRolloffLinear:
        // SetMaxDistance lets the two be equal, hence the test before dividing. With 1 and 500,
        // distance 250.5 lies halfway and gives 0.5.
        gain = maximum - minimum <= 0.0f ? 1.0f : (maximum - distance) / (maximum - minimum);
        break;
    case kRolloffCustom:
        gain = maximum <= 0.0f
                   ? 1.0f
                   : const_cast<AudioSource*>(this)->m_RolloffCustomCurve.Evaluate(distance / maximum);
        break;
    default:
        gain = 1.0f;
        break;
    }
    gain = std::clamp(FiniteOr(gain, 1.0f), 0.0f, 1.0f);
    // A plug-in with its own fall-off callback receives the gain computed so far and may replace
    // it; its result is taken only when the callback returns 0.
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr && m_SpatializerData->distanceAttenuation)
    {
        AudioEffectState* state = nullptr;
        m_SpatializerDSP->getUserData(reinterpret_cast<void**>(&state));
        float out = gain;
        if (state != nullptr && m_SpatializerData->distanceAttenuation(state, distance, gain, &out) == 0)
            gain = out;
    }
    return gain;
}

void AudioSource::ResolveUpdateMode()
{
    // The answer overwrites the automatic mode, so the choice is kept even if the object's
    // components change later.
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
}

void AudioSource::Update()
{
    ResolveUpdateMode();
    // FixedUpdate handles the fixed mode, so a source is refreshed from one of the two loops only
    // and its movement is measured between steps of the same kind.
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic && IsAddedToManager())
        UpdateChannels3D();
}

void AudioSource::FixedUpdate()
{
    ResolveUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateFixed && IsAddedToManager())
        UpdateChannels3D();
}

// ---- setters --------------------------------------------------------------------

void AudioSource::ApplyAll()
{
    // Sends the stored settings to the live channels through their setters, which limit them
    // again. The minimum distance goes before the maximum, which it bounds, and the 3-D refresh
    // goes before the volume, which reads the blend that refresh writes.
    ApplyRouting();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    UpdateChannels3D();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    // This may call SetupGroups, which refreshes routing and 3-D state but does not call ApplyAll,
    // so the two cannot loop.
    SetSpatialize(m_Spatialize);
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip;
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Setting the same clip again must not interrupt it, so the IDs are compared first, with 0
    // standing for no clip. A real change stops the one-shots too.
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_AudioClip = clip;
}

void AudioSource::SetVolume(float volume)
{
    // A NaN or infinite argument keeps the present value; the Doppler, distance and pan setters do
    // the same.
    m_Volume = std::clamp(FiniteOr(volume, m_Volume), 0.0f, 1.0f);
    ForEachChannel([&](SoundChannelInstance& channel) { ApplyVolume(channel); });
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                            GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                            GetInstanceID());
        return;
    }
    AudioClip* clip = m_AudioClip;
    // A negative pitch plays backwards, which needs decoded samples in memory. Other clips keep
    // their old pitch and a warning is given.
    if (pitch < 0.0f && clip != nullptr && clip->m_CompressionFormat != 0 &&
        clip->m_LoadType != AudioClip::kDecompressOnLoad)
    {
        WarningStringObject(
            "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
            "supported for AudioClips which are stored in an uncompressed format or will be "
            "decompressed at load time.",
            GetInstanceID());
        return;
    }
    // A queue-fed clip cannot run backwards: a request for -1 becomes 0.
    if (clip != nullptr && clip->IsQueueFed())
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    ForEachChannel(
        [&](SoundChannelInstance& channel)
        {
            channel.m_Pitch = m_Pitch;
            channel.UpdatePitch();
        });
}

void AudioSource::SetPriority(int priority)
{
    // FMOD treats 0 as the most important and 256 as the least, so channels with low values keep a
    // real voice longest.
    m_Priority = std::clamp(priority, 0, 256);
    ForEachChannel([&](SoundChannelInstance& channel) { channel.setPriority(m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(FiniteOr(level, m_DopplerLevel), 0.0f, 5.0f);
    ForEachChannel([&](SoundChannelInstance& channel) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(FiniteOr(distance, m_MinDistance), 0.0f);
    // FMOD takes both distances in one call, so either setter sends the pair.
    ForEachChannel([&](SoundChannelInstance& channel)
                   { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetMaxDistance(float distance)
{
    // The maximum cannot fall below the minimum: with a minimum of 10, a request for 5 gives 10.
    m_MaxDistance = std::max(FiniteOr(distance, m_MaxDistance), m_MinDistance);
    ForEachChannel([&](SoundChannelInstance& channel)
                   { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

void AudioSource::SetPan(float pan)
{
    m_Pan2D = std::clamp(FiniteOr(pan, m_Pan2D), -1.0f, 1.0f);
    // Pan goes out through the full 3-D refresh, because with a spatializer it belongs in the
    // plug-in's data and not on the channel.
    UpdateChannels3D();
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetLoop(loop);
    for (AudioListNode<OneShot>* node = m_OneShots.First(); node != nullptr; node = m_OneShots.Next(node))
        if (SoundChannelInstance* channel = node->GetData()->channel.Get())
            channel->SetLoop(false);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([&](SoundChannelInstance& channel) { channel.setMute(m_Mute); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // Acts only when the wish differs from whether a DSP exists. Switching on may create the
    // groups, while switching off without groups has nothing to release.
    if (spatialize != (m_SpatializerDSP != nullptr) && !IsAudioDisabled() &&
        (spatialize || m_DryGroup != nullptr))
        SetupGroups();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (m_IgnoreListenerVolume == ignore)
        return;
    m_IgnoreListenerVolume = ignore;
    ApplyRouting();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    if (m_IgnoreListenerPause == ignore)
        return;
    m_IgnoreListenerPause = ignore;
    // The manager's pause may now start or cease to apply to this source, so its channels must
    // follow at once.
    UpdatePauseState();
}

float AudioSource::GetSpatialBlend() const
{
    return m_PanLevelCustomCurve.GetKeyCount() > 0 ? m_PanLevelCustomCurve.GetKey(0).value : 0.0f;
}

void AudioSource::SetSpatialBlend(float blend)
{
    // Replaces the whole curve, so a shape that varied with distance is lost. Live channels take
    // the new blend at their next 3-D refresh.
    SetSingleKey(m_PanLevelCustomCurve, std::clamp(FiniteOr(blend, 0.0f), 0.0f, 1.0f));
}

float AudioSource::GetSpread() const
{
    return m_SpreadCustomCurve.GetKeyCount() > 0 ? m_SpreadCustomCurve.GetKey(0).value * 360.0f : 0.0f;
}

void AudioSource::SetSpread(float degrees)
{
    // Stored as a fraction of a full circle: 90 degrees is kept as 0.25, and GetSpread multiplies
    // it back.
    SetSingleKey(m_SpreadCustomCurve, std::clamp(FiniteOr(degrees, 0.0f), 0.0f, 360.0f) / 360.0f);
}

float AudioSource::GetTime() const
{
    AudioClip* clip = m_AudioClip;
    if (clip == nullptr)
        return 0.0f;
    const int frequency = clip->GetFrequency();
    // A clip that cannot tell its rate has no time to give.
    if (frequency <= 0)
        return 0.0f;
    // Divided as doubles because a float holds whole numbers exactly only up to 16777216, less
    // than six minutes of samples at 48000 Hz.
    return float(double(GetTimeSamples()) / double(frequency));
}

void AudioSource::SetTime(float seconds)
{
    AudioClip* clip = m_AudioClip;
    if (clip == nullptr || !std::isfinite(seconds))
        return;
    const double samples = double(seconds) * double(clip->GetFrequency());
    // At 44100 Hz, 1.5 seconds is sample 66150. A negative time, or one past the 32-bit range,
    // goes to the start, since such a value has no defined conversion to unsigned.
    SetTimeSamples(samples > 0.0 && samples < 4294967295.0 ? unsigned(samples) : 0u);
}

unsigned AudioSource::GetTimeSamples() const
{
    // A live channel knows the real position; m_TimeSamples is only the last one set and serves
    // when there is no channel or the query fails.
    if (SoundChannelInstance* main = m_Channel.Get())
    {
        unsigned position = 0;
        if (main->GetPositionPCM(&position) == FMOD_OK)
            return position;
    }
    return m_TimeSamples;
}

void AudioSource::SetTimeSamples(unsigned samples)
{
    m_TimeSamples = samples;
    if (SoundChannelInstance* main = m_Channel.Get())
        main->SetPositionPCM(samples);
}

void AudioSource::GetOutputData(float* samples, int count, int channelOffset)
{
    if (samples == nullptr || count <= 0)
        return;
    // Without a group, or when the read fails, the buffer is filled with silence, so the caller
    // does not work on old contents.
    if (m_DryGroup == nullptr || m_DryGroup->getWaveData(samples, count, channelOffset) != FMOD_OK)
        std::fill(samples, samples + count, 0.0f);
}

void AudioSource::GetSpectrumData(float* samples, int count, int channelOffset, int window)
{
    if (samples == nullptr || count <= 0)
        return;
    // FMOD accepts only powers of two from 64 to 8192 as the count; another size fails and yields
    // zeros.
    if (m_DryGroup == nullptr ||
        m_DryGroup->getSpectrum(samples, count, channelOffset, FMOD_DSP_FFT_WINDOW(window)) != FMOD_OK)
        std::fill(samples, samples + count, 0.0f);
}

// ---- life cycle -----------------------------------------------------------------

void AudioSource::Release()
{
    // Comes first because it ends the channels and detaches the filters that still use the groups
    // freed below.
    Stop(true);
    if (GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (PravikBehaviour* behaviour = DynamicCastToScriptBehaviour(gameObject->GetComponentAt(i)))
                if (AudioCustomFilter* filter = GetExistingCustomFilter(*behaviour))
                    if (filter->m_Listener == nullptr)
                        filter->Release();
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
    {
        m_SpatializerDSP->release();
        m_SpatializerDSP = nullptr;
    }
    // The dry group goes before the wet group, its usual parent. Both pointers return to null,
    // which tells SetupGroups to create new groups on the next play.
    if (m_DryGroup != nullptr)
    {
        AUDIO_SOURCE_REPORT(m_DryGroup->release(), "m_dryGroup->release()");
        m_DryGroup = nullptr;
    }
    if (m_WetGroup != nullptr)
    {
        AUDIO_SOURCE_REPORT(m_WetGroup->release(), "m_wetGroup->release()");
        m_WetGroup = nullptr;
    }
}

void AudioSource::ReleaseForRebuild()
{
    Release();
}

void AudioSource::RebuildAfterReinitialize()
{
    // Runs the normal load path again, which checks the settings and, for a registered source,
    // applies them. Freed groups come back when SetupGroups next runs.
    OnLoaded(kAwakeFromLoadCreatedByCode);
}

void AudioSource::OnLoaded(int awakeMode)
{
    CheckConsistency();
    if (IsAddedToManager())
        ApplyAll();
    if ((awakeMode & 0xd) != 0)
        m_LastPosition = GetPosition();
    Super::OnLoaded(awakeMode);
}

void AudioSource::AddToManager()
{
    // Without this the first 3-D refresh would measure movement from an outdated position and
    // report a speed the source never had.
    m_LastPosition = GetPosition();
    if (m_PlayOnAwake)
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    // Leaving the manager frees groups, filters and spatializer as well as the channels; a later
    // Play builds what it needs again.
    Release();
}
