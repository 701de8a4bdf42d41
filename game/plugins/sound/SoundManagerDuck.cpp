// Ducking: an effect lowers the effects, the music or everything while it
// plays, on real time. Overlapping ducks do not stack: the newest takes
// over, and the values saved before the first are what the last restores.
#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Mathf.h"

namespace SoundDeck
{

namespace
{
using TavroEngine::AudioSource;
using TavroEngine::Mathf;

float SoundManagerDuckNow()
{
    return TavroEngine::Time::get_realtimeSinceStartup();
}

// The group a mode lowers: how to read and set its volume and pitch, and
// where its pre-duck values are kept.
struct DuckedGroup
{
    SoundManager* self;
    DuckMode mode;

    // In the setter's own units: the user's effects or music setting (the
    // master is applied by the setter), or the master itself. Read as the
    // stored product, the master would be applied twice and every duck under
    // a master below 1 would lower the group for good.
    float Volume() const
    {
        switch (mode)
        {
        case DuckMode::Effects:
            return self->sfxSetting;
        case DuckMode::Music:
            return self->musicSetting;
        default:
            return self->masterVolume;
        }
    }
    float Pitch() const
    {
        return mode == DuckMode::Effects ? SoundManager::GetSfxPitch() : SoundManager::GetMusicPitch();
    }
    void SetVolume(float volume) const
    {
        switch (mode)
        {
        case DuckMode::Effects:
            SoundManager::SetSfxVolume(volume);
            break;
        case DuckMode::Music:
            SoundManager::SetMusicVolume(volume);
            break;
        default:
            SoundManager::SetMasterVolume(volume);
            break;
        }
    }
    void SetPitch(float pitch) const
    {
        switch (mode)
        {
        case DuckMode::Effects:
            SoundManager::SetSfxPitch(pitch);
            break;
        case DuckMode::Music:
            SoundManager::SetMusicPitch(pitch);
            break;
        default:
            SoundManager::SetPitch(pitch);
            break;
        }
    }
    float SavedVolume() const
    {
        switch (mode)
        {
        case DuckMode::Effects:
            return self->savedSfxVolume;
        case DuckMode::Music:
            return self->savedMusicVolume;
        default:
            return self->savedMasterVolume;
        }
    }
    float SavedPitch() const
    {
        switch (mode)
        {
        case DuckMode::Effects:
            return self->savedSfxPitch;
        case DuckMode::Music:
            return self->savedMusicPitch;
        default:
            return self->savedPitch;
        }
    }
};
} // namespace

void SoundManager::StartDuck(int32_t duckMode, pravik::Array<AudioSource*>* sources, float duckVolume,
                             float duckPitch, float ownVolume, float ownPitch)
{
    if (duckMode == int32_t(DuckMode::None) || sources == nullptr || sources->Length() == 0)
        return;
    if (ducking)
    {
        ++duckId;
    }
    else
    {
        ducking = true;
        // The music and effects levels are saved as the user's settings, the
        // values their setters take back at the release.
        savedMasterVolume = masterVolume;
        savedMusicVolume = musicSetting;
        savedSfxVolume = sfxSetting;
        savedPitch = GetPitch();
        savedMusicPitch = GetMusicPitch();
        savedSfxPitch = appliedSfxPitch;
    }
    duckSource = sources->Data()[0];
    StartCoroutine(Duck(duckMode, sources, duckVolume, duckPitch, ownVolume, ownPitch));
}

pravik::Routine SoundManager::Duck(int32_t duckMode, pravik::Array<AudioSource*>* sources, float duckVolume,
                                   float duckPitch, float ownVolume, float ownPitch)
{
    if (duckMode < int32_t(DuckMode::Effects) || duckMode > int32_t(DuckMode::Master))
        co_return;
    const DuckedGroup group{this, DuckMode(duckMode)};
    const int32_t id = duckId;

    // Attack.
    float start = SoundManagerDuckNow();
    float end = start + duckAttack;
    const float v0 = group.Volume();
    const float p0 = group.Pitch();
    // What others did to the group's volume since the attack began: the
    // level found at a step over the level this duck left at the step
    // before. Measured against the start instead, the duck's own lowering
    // would compound and dive below the target; and a volume ratio never
    // moves a pitch.
    float r = 1.0f;
    float left = v0;
    while (SoundManagerDuckNow() < end)
    {
        if (id != duckId)
            co_return;
        float now = SoundManagerDuckNow();
        if (left != 0.0f)
            r *= group.Volume() / left;
        if (end - now > duckAttack)
        {
            start = now;
            end = now + duckAttack;
        }
        float p = (now - start) / duckAttack;
        group.SetVolume(Mathf::Clamp01((v0 - p * (v0 - duckVolume)) * r));
        left = group.Volume();
        group.SetPitch(Mathf::Clamp01(p0 - p * (p0 - duckPitch)));
        SetSourcesVolume(true, sources, Mathf::Clamp01(p * v0 * r));
        SetSourcesPitch(sources, Mathf::Clamp01(1.0f + p * (p0 - 1.0f)));
        co_yield nullptr;
    }
    group.SetVolume(duckVolume);
    group.SetPitch(duckPitch);
    SetSourcesVolume(true, sources, ownVolume);
    SetSourcesPitch(sources, ownPitch);

    // Hold while the ducking effect plays.
    AudioSource* first = sources->Data()[0];
    while (TavroEngine::Object::op_Implicit(first) && first->get_isPlaying())
    {
        if (id != duckId)
            co_return;
        co_yield nullptr;
    }

    // Release.
    start = SoundManagerDuckNow();
    end = start + duckRelease;
    const float vs = group.SavedVolume();
    const float vc = group.Volume();
    const float pc = group.Pitch();
    const float ps = group.SavedPitch();
    while (SoundManagerDuckNow() < end)
    {
        if (id != duckId)
            co_return;
        float now = SoundManagerDuckNow();
        float r = vs == 0.0f ? 1.0f : group.SavedVolume() / vs;
        if (end - now > duckRelease)
        {
            start = now;
            end = now + duckRelease;
        }
        float p = (now - start) / duckRelease;
        group.SetVolume(Mathf::Clamp01((vc + p * (vs - vc)) * r));
        group.SetPitch(Mathf::Clamp01(pc + p * (ps - pc)));
        co_yield nullptr;
    }
    group.SetVolume(group.SavedVolume());
    group.SetPitch(group.SavedPitch());
    if (id == duckId)
    {
        duckId = 0;
        ducking = false;
    }
}

} // namespace SoundDeck
