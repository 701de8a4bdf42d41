/*
 * Keeps the game's sound settings and a record of sound requests in static fields, so every caller
 * shares one state. PlaySfx is the gate: it accepts or drops an effect and notes it, but starts no
 * audio. PlayOn passes that gate first and then asks the sound manager for a source, which
 * StopSound later hands back to the manager.
 */
#include "game/audio/GameSound.h"

#include <algorithm>

#include "game/plugins/sound/SoundManager.h"
#include "managed/engine/core/Object.h"

namespace game
{

bool GameSound::musicMuted = false;
bool GameSound::sfxMuted = false;
float GameSound::musicVolume = 1.0f;
float GameSound::sfxVolume = 1.0f;
float GameSound::pitch = 1.0f;
System::String* GameSound::musicTrack = nullptr;
System::String* GameSound::lastSfx = nullptr;
System::String* GameSound::loopingSfx = nullptr;
int32_t GameSound::sfxCount = 0;
int32_t GameSound::stopAllCount = 0;
int32_t GameSound::resumeCount = 0;

namespace
{
// The three counters are absent from this table, so the class metadata doesn't list them.
pravik::FieldInfo kSoundFields[] = {
    PRAVIK_STATIC_FIELD(GameSound, musicMuted, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameSound, sfxMuted, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameSound, musicVolume, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameSound, sfxVolume, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameSound, pitch, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameSound, musicTrack, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameSound, lastSfx, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameSound, loopingSfx, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameSound, {.image = kGameImage,
                                .name = "GameSound",
                                .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                                .fields = kSoundFields});

void GameSound::SetMusicVolume(float volume)
{
    // Out-of-range input is pulled to the nearest bound: 1.4 is stored as 1, -0.2 as 0.
    musicVolume = std::clamp(volume, 0.0f, 1.0f);
}

void GameSound::SetSfxVolume(float volume)
{
    sfxVolume = std::clamp(volume, 0.0f, 1.0f);
}

bool GameSound::PlaySfx(System::String* name, float volume, float effectPitch)
{
    (void)volume;
    (void)effectPitch;
    if (sfxMuted || System::String::IsNullOrEmpty(name))
        return false;
    lastSfx = name;
    ++sfxCount;
    return true;
}

TavroEngine::AudioSource* GameSound::PlayOn(System::String* name, TavroEngine::GameObject* on, bool loop)
{
    if (!PlaySfx(name, sfxVolume, pitch))
        return nullptr;
    // Noted before the manager check, so the loop is recorded even when null is returned below. A
    // one-shot leaves an earlier note alone.
    if (loop)
        loopingSfx = name;
    using SoundDeck::SoundManager;
    if (!TavroEngine::Object::op_Implicit(SoundManager::Instance) || !TavroEngine::Object::op_Implicit(on))
        return nullptr;
    return SoundManager::PlaySfxOn(on, name, loop);
}

void GameSound::StopSound(TavroEngine::AudioSource* source)
{
    // Cleared whatever the source is, null included.
    loopingSfx = nullptr;
    if (TavroEngine::Object::op_Implicit(source) &&
        TavroEngine::Object::op_Implicit(SoundDeck::SoundManager::Instance))
        SoundDeck::SoundManager::StopSfx(source);
}

// Resets the records only; sources that are already playing are not stopped.
void GameSound::Reset()
{
    musicMuted = sfxMuted = false;
    musicVolume = sfxVolume = pitch = 1.0f;
    musicTrack = lastSfx = loopingSfx = nullptr;
    sfxCount = stopAllCount = resumeCount = 0;
}

} // namespace game
