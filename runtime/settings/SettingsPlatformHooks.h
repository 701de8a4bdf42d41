#pragma once

#include <cstdint>

class Object;
class ScreenManager;

// What the settings ask of the platform layer far above them: the stored
// preferences (the quality level a player chose last), the platform's screen
// manager, its present step's blit texture and the shell's interface rotation. The player's platform hooks
// carry this part, so installing them installs it too; until then the base
// answers every preference with its default, makes no screen manager and
// has nothing to rotate.
class SettingsPlatformHooks
{
public:
    virtual ~SettingsPlatformHooks();

    virtual int32_t GetPreferenceInt(const char* key, int32_t defaultValue);
    // A new screen manager of the platform's kind, made with TavroNew under
    // kMemManager (ReleaseScreenManager frees it so), or null.
    virtual ScreenManager* CreateScreenManager();
    // The allowed orientations changed: the shell re-evaluates its interface rotation.
    virtual void AttemptRotationToDeviceOrientation();
    // A new texture object (not yet registered) through which the present
    // step blits the back buffer, made with TavroNew under kMemTexture, or
    // null when the platform presents without one.
    virtual Object* CreateLowerResBlitTexture();
};

// The installed hooks (the base implementation when none is).
SettingsPlatformHooks& GetSettingsPlatformHooks();
// Installs hooks; null restores the base. The caller keeps ownership and must
// uninstall before destroying them.
void SetSettingsPlatformHooks(SettingsPlatformHooks* hooks);
