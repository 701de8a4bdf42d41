// Loudness, muting, pitch and pausing of everything the manager plays.
#include <cmath>

#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/math/Mathf.h"

namespace SoundDeck
{

namespace
{
using TavroEngine::AudioSource;
using TavroEngine::GameObject;
using TavroEngine::Mathf;
using TavroEngine::Object;

// A quotient of volumes, or `otherwise` where a zero volume made it unusable.
float Ratio(float over, float under, float otherwise)
{
    // Dividing a float by zero yields infinity or NaN: 0.4 / 0 is infinite, 0 / 0 is NaN, and both
    // fail the test below.
    float ratio = over / under;
    return std::isfinite(ratio) ? ratio : otherwise;
}

// Null when the object or its source fails the engine's validity test, so callers can skip such
// entries with one null check.
AudioSource* LiveSourceOf(GameObject* gameObject)
{
    if (!Object::op_Implicit(gameObject))
        return nullptr;
    AudioSource* source = gameObject->GetComponent<AudioSource>();
    return Object::op_Implicit(source) ? source : nullptr;
}

SoundManager* SoundManagerVolumeSelf()
{
    return pravik::NotNull(SoundManager::get_Instance());
}
} // namespace

// The clamped master must be stored first, because both calls below multiply by it. They are given
// the settings, not the effective volumes, so the master is never multiplied in twice: a music
// setting of 0.8 under a master of 0.5 gives 0.4, and a master of 1 brings back 0.8.
void SoundManager::SetMasterVolume(float volume)
{
    SoundManager* self = SoundManagerVolumeSelf();
    self->masterVolume = Mathf::Clamp01(volume);
    // The user's settings are kept apart, so a master of 0 loses neither.
    SetMusicVolume(self->musicSetting);
    SetSfxVolume(self->sfxSetting);
}

float SoundManager::GetMasterVolume()
{
    return SoundManagerVolumeSelf()->masterVolume;
}

// Rescales both music sources without losing a fade in progress, as each keeps its share of the
// old effective volume. If that was 0.8 and a source stands at 0.4, its share is 0.5, so a new
// effective volume of 0.6 puts it at 0.3.
void SoundManager::SetMusicVolume(float volume)
{
    SoundManager* self = SoundManagerVolumeSelf();
    volume = Mathf::Clamp01(volume);
    self->musicSetting = volume;
    // Must be read before the next line overwrites it, since the shares are measured against the
    // old volume.
    float old = self->musicVolume;
    self->musicVolume = volume * self->masterVolume;
    if (self->musicSources == nullptr)
        return;
    AudioSource* first = self->musicSources->Data()[0];
    AudioSource* second = self->musicSources->Data()[1];
    // After an effective volume of 0 no share can be computed, so a playing source counts as full
    // and a stopped one as silent.
    float level0 = Ratio(first->get_volume(), old, first->get_isPlaying() ? 1.0f : 0.0f);
    float level1 = Ratio(second->get_volume(), old, second->get_isPlaying() ? 1.0f : 0.0f);
    first->set_volume(level0 * self->musicVolume);
    second->set_volume(level1 * self->musicVolume);
}

float SoundManager::GetMusicVolume()
{
    return SoundManagerVolumeSelf()->musicVolume;
}

float SoundManager::GetMusicSetting()
{
    return SoundManagerVolumeSelf()->musicSetting;
}

// Effects have one common level, the last applied volume over the effective one. With 0.2 applied
// out of 0.8 the level is 0.25, so a new effective volume of 0.4 applies 0.1. From an effective
// volume of 0 the level restarts at 1.
void SoundManager::SetSfxVolume(float volume)
{
    SoundManager* self = SoundManagerVolumeSelf();
    volume = Mathf::Clamp01(volume);
    self->sfxSetting = volume;
    float level = Ratio(self->appliedSfxVolume, self->sfxVolume, 1.0f);
    self->sfxVolume = volume * self->masterVolume;
    self->ApplySfxVolume(level * self->sfxVolume);
}

float SoundManager::GetSfxVolume()
{
    return SoundManagerVolumeSelf()->sfxVolume;
}

float SoundManager::GetSfxSetting()
{
    return SoundManagerVolumeSelf()->sfxSetting;
}

// Expects the final volume, with setting and master already multiplied in. While ducking is on,
// duckSource keeps the volume it has.
void SoundManager::ApplySfxVolume(float volume)
{
    ForEachEffectObject(
        [this, volume](GameObject* gameObject)
        {
            AudioSource* source = LiveSourceOf(gameObject);
            if (source == nullptr || (ducking && Object::op_Equality(source, duckSource)))
                return;
            source->set_volume(volume);
        });
    // The next SetSfxVolume divides this by sfxVolume to recover the level, so it must match what
    // the sources were given.
    appliedSfxVolume = volume;
}

// Because sfxVolume already contains the master, ignoring it bypasses the master as well: with an
// sfxVolume of 0.4, a volume of 0.5 sets 0.2, or 0.5 when ignored. Null entries are not skipped,
// so the caller must pass none.
void SoundManager::SetSourcesVolume(bool ignoreSfxVolume, pravik::Array<AudioSource*>* sources, float volume)
{
    volume = Mathf::Clamp01(volume);
    if (!ignoreSfxVolume)
        volume = volume * SoundManagerVolumeSelf()->sfxVolume;
    for (uint32_t i = 0; i < pravik::NotNull(sources)->Length(); ++i)
        pravik::NotNull(sources->Data()[i])->set_volume(volume);
}

// Scales as the overload above does; each object must carry an AudioSource.
void SoundManager::SetSourcesVolume(bool ignoreSfxVolume, pravik::Array<GameObject*>* objects, float volume)
{
    volume = Mathf::Clamp01(volume);
    if (!ignoreSfxVolume)
        volume = volume * SoundManagerVolumeSelf()->sfxVolume;
    for (uint32_t i = 0; i < pravik::NotNull(objects)->Length(); ++i)
        pravik::NotNull(pravik::NotNull(objects->Data()[i])->GetComponent<AudioSource>())->set_volume(volume);
}

bool SoundManager::SetMusicMute(bool mute)
{
    SoundManager* self = SoundManagerVolumeSelf();
    if (self->musicSources != nullptr)
    {
        self->musicSources->Data()[1]->set_mute(mute);
        self->musicSources->Data()[0]->set_mute(mute);
    }
    self->musicMuted = mute;
    return mute;
}

bool SoundManager::ToggleMusicMute()
{
    return SetMusicMute(!SoundManagerVolumeSelf()->musicMuted);
}

bool SoundManager::IsMusicMuted()
{
    return SoundManagerVolumeSelf()->musicMuted;
}

bool SoundManager::SetSfxMute(bool mute)
{
    SoundManager* self = SoundManagerVolumeSelf();
    self->ForEachEffectObject(
        [self, mute](GameObject* gameObject)
        {
            AudioSource* source = LiveSourceOf(gameObject);
            if (source == nullptr)
                return;
            // While sfxOff is set, unmuting leaves the sources as they are. The sfxMuted flag
            // still changes, so it can be false while sources stay muted.
            if (mute)
                source->set_mute(true);
            else if (!self->sfxOff)
                source->set_mute(false);
        });
    self->sfxMuted = mute;
    return mute;
}

bool SoundManager::ToggleSfxMute()
{
    return SetSfxMute(!SoundManagerVolumeSelf()->sfxMuted);
}

bool SoundManager::IsSfxMuted()
{
    return SoundManagerVolumeSelf()->sfxMuted;
}

void SoundManager::SetMute(bool mute)
{
    SetMusicMute(SetSfxMute(mute));
}

// The music decides: its flag is flipped and the effects take the result. With only the music
// muted, both flags end up false; with only the effects muted, both end up true.
void SoundManager::ToggleMute()
{
    SetSfxMute(ToggleMusicMute());
}

bool SoundManager::IsMuted()
{
    SoundManager* self = SoundManagerVolumeSelf();
    return self->musicMuted || self->sfxMuted;
}

void SoundManager::SetMusicPitch(float pitch)
{
    SoundManager* self = SoundManagerVolumeSelf();
    if (self->musicSources == nullptr)
        return;
    self->musicSources->Data()[1]->set_pitch(pitch);
    self->musicSources->Data()[0]->set_pitch(pitch);
}

// The pitch is read back from the first source, which suffices because SetMusicPitch gives both
// the same value. Without sources the answer is the normal pitch, 1.
float SoundManager::GetMusicPitch()
{
    SoundManager* self = SoundManagerVolumeSelf();
    return self->musicSources != nullptr ? self->musicSources->Data()[0]->get_pitch() : 1.0f;
}

void SoundManager::SetSfxPitch(float pitch)
{
    SoundManagerVolumeSelf()->ApplySfxPitch(pitch);
}

void SoundManager::SetPitch(float pitch)
{
    SetMusicPitch(pitch);
    SetSfxPitch(pitch);
}

// A repeated call must return early: a second pass would empty pausedEffectSources and find the
// paused effects no longer playing, leaving Resume nothing to restart.
void SoundManager::Pause()
{
    SoundManager* self = SoundManagerVolumeSelf();
    if (self->paused)
        return;
    self->paused = true;
    if (self->musicSources != nullptr)
        for (uint32_t i = 0; i < 2; ++i)
        {
            // The playing state has to be read before Pause() changes it. The flag is only set
            // here; Resume clears it.
            AudioSource* source = self->musicSources->Data()[i];
            if (source->get_isPlaying())
                self->resumeOnUnpause->Data()[i] = true;
            source->Pause();
        }
    // Only what plays now is resumed later: an ended effect stays ended.
    self->pausedEffectSources->Clear();
    self->ForEachEffectObject(
        [self](GameObject* gameObject)
        {
            AudioSource* source = LiveSourceOf(gameObject);
            if (source == nullptr || !gameObject->get_activeSelf())
                return;
            if (source->get_isPlaying())
                self->pausedEffectSources->Add(source);
            source->Pause();
        });
}

void SoundManager::Resume()
{
    SoundManager* self = SoundManagerVolumeSelf();
    if (!self->paused)
        return;
    if (self->musicSources != nullptr)
    {
        if (self->resumeOnUnpause->Data()[0])
            self->musicSources->Data()[0]->Play();
        if (self->resumeOnUnpause->Data()[1])
            self->musicSources->Data()[1]->Play();
        self->resumeOnUnpause->Data()[0] = false;
        self->resumeOnUnpause->Data()[1] = false;
    }
    for (int32_t i = 0; i < self->pausedEffectSources->get_Count(); ++i)
    {
        // The effect may have been destroyed or deactivated during the pause, so both are checked
        // again before it plays.
        AudioSource* source = self->pausedEffectSources->get_Item(i);
        if (Object::op_Implicit(source) && source->get_gameObject()->get_activeSelf())
            source->Play();
    }
    self->pausedEffectSources->Clear();
    self->paused = false;
}

void SoundManager::TogglePause()
{
    if (SoundManagerVolumeSelf()->paused)
        Resume();
    else
        Pause();
}

bool SoundManager::IsPaused()
{
    return SoundManagerVolumeSelf()->paused;
}

} // namespace SoundDeck
