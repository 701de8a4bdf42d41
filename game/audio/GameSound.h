#pragma once
// GameSound: what the game's scripts ask of the sound: the two mute states
// and volumes the options keep, the pitch the game speed follows, the music
// track of the scene and the effects played by name. The values are kept
// here, so the options, the speed and the effects read back what they set;
// the volumes clamp to 0..1 and a toggle inverts its state. An effect is
// dropped while effects are muted or when its name is empty.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{
class AudioSource;
class GameObject;
} // namespace TavroEngine

namespace game
{

class GameSound final : public pravik::Object
{
    PRAVIK_OBJECT(GameSound, pravik::Object)
public:
    static bool IsMusicMuted() { return musicMuted; }
    static void ToggleMusicMute() { musicMuted = !musicMuted; }
    static bool IsSfxMuted() { return sfxMuted; }
    static void ToggleSfxMute() { sfxMuted = !sfxMuted; }
    static void SetMusicVolume(float volume);
    static float GetMusicVolume() { return musicVolume; }
    static void SetSfxVolume(float volume);
    static float GetSfxVolume() { return sfxVolume; }
    static void SetPitch(float value) { pitch = value; }
    static float GetPitch() { return pitch; }

    // Plays a named effect; false when it is dropped.
    static bool PlaySfx(System::String* name, float volume, float pitch);
    // Plays a named effect on the object, looping while the flag is set,
    // through the scene's sound manager when there is one: its source (none
    // without a manager, or when the effect is dropped). A loop is noted
    // until it is stopped.
    static TavroEngine::AudioSource* PlayOn(System::String* name, TavroEngine::GameObject* on, bool loop);
    // Stops a source PlayOn started (none: nothing but the note).
    static void StopSound(TavroEngine::AudioSource* source);
    static void PlayMusic(System::String* track) { musicTrack = track; }
    static void StopAllSfx() { ++stopAllCount; }
    static void ResumeMusic() { ++resumeCount; }

    // Back to a fresh run: nothing muted, full volumes, pitch 1, no track.
    static void Reset();

    static bool musicMuted;
    static bool sfxMuted;
    static float musicVolume;
    static float sfxVolume;
    static float pitch;
    static System::String* musicTrack;
    static System::String* lastSfx;
    static System::String* loopingSfx; // the loop PlayOn started, until stopped
    static int32_t sfxCount;
    static int32_t stopAllCount;
    static int32_t resumeCount;
};

} // namespace game
