/*
 * Keeps the player's options in static fields and mirrors each change to the preferences store.
 * Load reads the store once, repairs missing or mistyped integers and volumes through the helpers
 * below, and hands the sound options to GameSound. GameSound holds the live mute states and
 * volumes, so those have no field here. Setters update the field first and the store right after,
 * while ResetForNewRun clears only the fields and so lets the next Load read the store again.
 */
#include "game/player/PlayerOptions.h"

#include <cmath>
#include <limits>
#include <string>

#include "game/audio/GameSound.h"
#include "game/effects/DungeonDecorator.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/PlayerPrefs.h"

namespace game
{

// These starting values hold until Load runs. ResetForNewRun repeats them, so a changed default
// has to be changed there as well.
bool PlayerOptions::loaded = false;
bool PlayerOptions::runFlag = true;
int32_t PlayerOptions::goreLevel = 2;
bool PlayerOptions::trayHint = true;
bool PlayerOptions::highFrameRate = true;
bool PlayerOptions::displayFlagA = true;
bool PlayerOptions::displayFlagB = true;
KeyBindingSet* PlayerOptions::keyBindings = nullptr;

namespace
{
using System::String;
using TavroEngine::PlayerPrefs;

String* PlayerOptionsKey(const char* key)
{
    return String::New(key);
}

// Writes exactly 1 or 0, because the readers accept only 1 as true.
void StoreFlag(const char* key, bool on)
{
    PlayerPrefs::SetInt(PlayerOptionsKey(key), on ? 1 : 0);
}

// Unlike ReadFlagOrStore, this writes nothing: a missing key yields the default and stays missing.
bool ReadFlag(const char* key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(PlayerOptionsKey(key), defaultValue) == 1;
}

void ReportDamaged(const char* key)
{
    TavroEngine::Debug::LogWarning(String::New(std::string("The stored option \"") + key +
                                               "\" is not of its kind; its default replaces it"));
}

// The stored integer, its default written first when it is missing or when
// what is stored under the key is no integer.
int32_t ReadIntOrStore(const char* key, int32_t defaultValue)
{
    // The smallest int32 serves as the "no integer here" answer of GetInt. A stored option can
    // therefore never hold that value: it would be reported as damaged and replaced.
    constexpr int32_t kNotAnInteger = std::numeric_limits<int32_t>::min();
    if (!PlayerPrefs::HasKey(PlayerOptionsKey(key)))
        PlayerPrefs::SetInt(PlayerOptionsKey(key), defaultValue);
    // The key exists by now, so getting the fallback back means that its content is not an
    // integer.
    int32_t value = PlayerPrefs::GetInt(PlayerOptionsKey(key), kNotAnInteger);
    if (value == kNotAnInteger)
    {
        ReportDamaged(key);
        PlayerPrefs::SetInt(PlayerOptionsKey(key), defaultValue);
        value = defaultValue;
    }
    return value;
}

// A stored 2 reads as false and is left in the store, since only a missing key or a non-integer is
// rewritten.
bool ReadFlagOrStore(const char* key, int32_t defaultValue)
{
    return ReadIntOrStore(key, defaultValue) == 1;
}

// The same for a volume: 1.0 when missing or no number.
float ReadVolumeOrStore(const char* key)
{
    if (!PlayerPrefs::HasKey(PlayerOptionsKey(key)))
        PlayerPrefs::SetFloat(PlayerOptionsKey(key), 1.0f);
    // NaN is the fallback because no usable volume equals it. It has to be tested with isnan, as
    // NaN compares unequal even to itself.
    float volume = PlayerPrefs::GetFloat(PlayerOptionsKey(key), std::numeric_limits<float>::quiet_NaN());
    if (std::isnan(volume))
    {
        ReportDamaged(key);
        PlayerPrefs::SetFloat(PlayerOptionsKey(key), 1.0f);
        volume = 1.0f;
    }
    return volume;
}

// Makes the default set on first use, so key lookups work before Load and after ResetForNewRun.
// The set made here is not stored.
KeyBindingSet* Bindings()
{
    if (PlayerOptions::keyBindings == nullptr)
        PlayerOptions::keyBindings = pravik::New<KeyBindingSet>();
    return PlayerOptions::keyBindings;
}

pravik::FieldInfo kPlayerOptionsFields[] = {
    PRAVIK_STATIC_FIELD(PlayerOptions, loaded, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlayerOptions, runFlag, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlayerOptions, goreLevel, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlayerOptions, trayHint, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlayerOptions, highFrameRate, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlayerOptions, displayFlagA, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlayerOptions, displayFlagB, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(PlayerOptions, keyBindings, pravik::kFieldPrivate),
};
pravik::MethodInfo kPlayerOptionsMethods[] = {
    PRAVIK_METHOD(PlayerOptions, Load, kStaticMethod),
    PRAVIK_METHOD(PlayerOptions, GetGoreLevel, kStaticMethod),
    PRAVIK_METHOD(PlayerOptions, SetGoreLevel, kStaticMethod),
    PRAVIK_METHOD(PlayerOptions, GetDisplayFlagA, kStaticMethod),
    PRAVIK_METHOD(PlayerOptions, GetDisplayFlagB, kStaticMethod),
    PRAVIK_METHOD(PlayerOptions, GetBoundKey, kStaticMethod),
};
} // namespace

// Abstract and sealed together mark a static class in .NET-style metadata: it can be neither
// instantiated nor derived from.
PRAVIK_DEFINE_CLASS(PlayerOptions,
                    {.image = kGameImage,
                     .name = "PlayerOptions",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kPlayerOptionsFields,
                     .methods = kPlayerOptionsMethods});

void PlayerOptions::Load()
{
    if (loaded)
        return;
    // Set before the work starts, so a call that arrives while the options are being read returns
    // at once.
    loaded = true;
    // Each sound option makes a round trip: it is read, or its default stored, then passed to
    // GameSound, and what GameSound reports is written back.
    ApplyMusicMuted(ReadFlagOrStore(kMusicMutedKey, 0));
    ApplyMusicVolume(ReadVolumeOrStore(kMusicVolumeKey));
    ApplySfxMuted(ReadFlagOrStore(kSfxMutedKey, 0));
    ApplySfxVolume(ReadVolumeOrStore(kSfxVolumeKey));
    runFlag = false;
    goreLevel = ReadIntOrStore(kGoreKey, 2);
    trayHint = ReadFlagOrStore(kTrayHintKey, 1);
    TavroEngine::Application::set_targetFrameRate(60);
    // The display flags are read without storing a default: with no key they come out true, and
    // the key appears only once a setter runs.
    displayFlagA = ReadFlag(kDisplayFlagAKey, 1);
    displayFlagB = ReadFlag(kDisplayFlagBKey, 1);

    // A missing set is first written as default JSON, so a first start and a later one both go
    // through FromJson.
    if (!PlayerPrefs::HasKey(PlayerOptionsKey(kKeyBindingsKey)))
        PlayerPrefs::SetString(PlayerOptionsKey(kKeyBindingsKey), pravik::New<KeyBindingSet>()->ToJson());
    KeyBindingSet* stored =
        KeyBindingSet::FromJson(PlayerPrefs::GetString(PlayerOptionsKey(kKeyBindingsKey)));
    if (stored == nullptr)
    {
        // A damaged text would stop every scene that loads the options: the
        // run goes on with the default keys, and they replace the damage.
        TavroEngine::Debug::LogWarning(String::New("The default key bindings replace the stored ones"));
        stored = pravik::New<KeyBindingSet>();
        PlayerPrefs::SetString(PlayerOptionsKey(kKeyBindingsKey), stored->ToJson());
    }
    keyBindings = stored;
}

bool PlayerOptions::IsMusicMuted()
{
    return GameSound::IsMusicMuted();
}

bool PlayerOptions::IsSfxMuted()
{
    return GameSound::IsSfxMuted();
}

// Reads the store, not GameSound, and may write to it: a missing or non-numeric volume is replaced
// by 1.0 on the way.
float PlayerOptions::GetStoredMusicVolume()
{
    return ReadVolumeOrStore(kMusicVolumeKey);
}

float PlayerOptions::GetStoredSfxVolume()
{
    return ReadVolumeOrStore(kSfxVolumeKey);
}

// GameSound offers a toggle here, so it is called only when the wanted state differs; an
// unconditional call would unmute music that should stay muted. The state stored is the one
// GameSound reports afterwards.
void PlayerOptions::ApplyMusicMuted(bool muted)
{
    if (muted != GameSound::IsMusicMuted())
        GameSound::ToggleMusicMute();
    StoreFlag(kMusicMutedKey, GameSound::IsMusicMuted());
}

void PlayerOptions::ApplySfxMuted(bool muted)
{
    if (muted != GameSound::IsSfxMuted())
        GameSound::ToggleSfxMute();
    StoreFlag(kSfxMutedKey, GameSound::IsSfxMuted());
}

// The volume is read back from GameSound before it is stored, so the store matches what the sound
// really uses, even if that differs from the argument.
void PlayerOptions::ApplyMusicVolume(float volume)
{
    GameSound::SetMusicVolume(volume);
    PlayerPrefs::SetFloat(PlayerOptionsKey(kMusicVolumeKey), GameSound::GetMusicVolume());
}

void PlayerOptions::ApplySfxVolume(float volume)
{
    GameSound::SetSfxVolume(volume);
    PlayerPrefs::SetFloat(PlayerOptionsKey(kSfxVolumeKey), GameSound::GetSfxVolume());
}

// The level is kept and stored as given. A decorator is told directly only if one exists at this
// moment.
void PlayerOptions::SetGoreLevel(int32_t level)
{
    goreLevel = level;
    PlayerPrefs::SetInt(PlayerOptionsKey(kGoreKey), level);
    // A stage's effects follow the switch from their next spawn on.
    if (TavroEngine::Object::op_Implicit(DungeonDecorator::Instance))
        DungeonDecorator::Instance->set_GoreLevel(level);
}

void PlayerOptions::SetShowTrayHint(bool show)
{
    trayHint = show;
    StoreFlag(kTrayHintKey, show);
}

void PlayerOptions::SetHighFrameRate(bool high)
{
    highFrameRate = high;
    TavroEngine::Application::set_targetFrameRate(high ? 60 : -1);
    StoreFlag(kHighFrameRateKey, high);
}

void PlayerOptions::SetDisplayFlagA(bool on)
{
    displayFlagA = on;
    StoreFlag(kDisplayFlagAKey, on);
}

void PlayerOptions::SetDisplayFlagB(bool on)
{
    displayFlagB = on;
    StoreFlag(kDisplayFlagBKey, on);
}

void PlayerOptions::SetRunFlag(bool on)
{
    runFlag = on;
    StoreFlag(kRunFlagKey, on);
}

int32_t PlayerOptions::GetBoundKey(int32_t kind, int32_t index)
{
    return Bindings()->GetKey(kind, index);
}

// The caller gets a clone, so edits stay without effect until they are passed to SetKeyBindings.
KeyBindingSet* PlayerOptions::GetKeyBindings()
{
    return Bindings()->Clone();
}

void PlayerOptions::SetKeyBindings(KeyBindingSet* set)
{
    // The set itself becomes current, not a copy. If the caller goes on changing it, lookups see
    // the change but the store does not.
    keyBindings = pravik::NotNull(set);
    PlayerPrefs::SetString(PlayerOptionsKey(kKeyBindingsKey), set->ToJson());
}

void PlayerOptions::ResetForNewRun()
{
    // Clearing this flag is what allows Load to run again. The stored preferences and GameSound
    // are left alone.
    loaded = false;
    runFlag = true;
    goreLevel = 2;
    trayHint = true;
    highFrameRate = true;
    displayFlagA = displayFlagB = true;
    keyBindings = nullptr;
}

} // namespace game
