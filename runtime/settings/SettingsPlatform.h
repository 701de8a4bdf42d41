#pragma once

#include <cstdint>

class Object;
class ScreenManager;

// What the settings ask of the platform layer far above them: the stored
// preferences (the quality level a player chose last), the platform's screen
// manager, its present step's blit texture and the shell's interface
// rotation. The player's platform interface carries this part, so installing
// it installs this too; until then the interface's own answers hold: every
// preference at its default, no screen manager and nothing to rotate.
class ISettingsPlatform
{
public:
    virtual ~ISettingsPlatform();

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

// The installed implementation (the interface's own when none is).
ISettingsPlatform& GetSettingsPlatform();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership and must uninstall before destroying it.
void SetSettingsPlatform(ISettingsPlatform* settingsPlatform);
