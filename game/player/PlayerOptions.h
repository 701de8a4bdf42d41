#pragma once
// PlayerOptions: the player's options for the whole run, kept in the
// preferences store: the sound mute states and volumes (held by the game's
// sound, stored here), the gore level, the tray hint, two in-stage display
// flags, the frame-rate flag, a run flag and the key bindings. Load fills
// them once per run and writes the default of each missing option; the
// setters write through at once. A stored flag is true only when it is 1.
#include <cstdint>

#include "game/player/KeyBindingSet.h"
#include "game/plugins/GameMetadata.h"

namespace game
{

class PlayerOptions final : public pravik::Object
{
    PRAVIK_OBJECT(PlayerOptions, pravik::Object)
public:
    // The preference keys, one per stored option.
    static constexpr const char* kMusicMutedKey = "options.musicMuted";
    static constexpr const char* kMusicVolumeKey = "options.musicVolume";
    static constexpr const char* kSfxMutedKey = "options.sfxMuted";
    static constexpr const char* kSfxVolumeKey = "options.sfxVolume";
    static constexpr const char* kGoreKey = "options.gore";
    static constexpr const char* kTrayHintKey = "options.trayHint";
    static constexpr const char* kDisplayFlagAKey = "options.displayA";
    static constexpr const char* kDisplayFlagBKey = "options.displayB";
    static constexpr const char* kKeyBindingsKey = "options.keyBindings";
    static constexpr const char* kHighFrameRateKey = "options.highFrameRate";
    static constexpr const char* kRunFlagKey = "options.runFlag";

    // Once per run; later calls do nothing. Stored key bindings that do not
    // read are logged and replaced by the defaults, stored anew.
    static void Load();

    static bool IsMusicMuted();
    static bool IsSfxMuted();
    static float GetStoredMusicVolume();
    static float GetStoredSfxVolume();
    static void ApplyMusicMuted(bool muted);
    static void ApplySfxMuted(bool muted);
    static void ApplyMusicVolume(float volume);
    static void ApplySfxVolume(float volume);

    static int32_t GetGoreLevel() { return goreLevel; }
    static void SetGoreLevel(int32_t level);
    static bool GetShowTrayHint() { return trayHint; }
    static void SetShowTrayHint(bool show);
    static bool GetHighFrameRate() { return highFrameRate; }
    static void SetHighFrameRate(bool high);
    static bool GetDisplayFlagA() { return displayFlagA; }
    static void SetDisplayFlagA(bool on);
    static bool GetDisplayFlagB() { return displayFlagB; }
    static void SetDisplayFlagB(bool on);
    static bool GetRunFlag() { return runFlag; }
    static void SetRunFlag(bool on);

    static int32_t GetBoundKey(int32_t kind, int32_t index);
    // A copy to edit; SetKeyBindings makes a set current and stores it.
    static KeyBindingSet* GetKeyBindings();
    static void SetKeyBindings(KeyBindingSet* set);

    // Back to the state before the first Load (a new run).
    static void ResetForNewRun();

    static bool loaded;
    static bool runFlag;
    static int32_t goreLevel;
    static bool trayHint;
    static bool highFrameRate;
    static bool displayFlagA;
    static bool displayFlagB;
    static KeyBindingSet* keyBindings;
};

} // namespace game
