#pragma once

#include <cstdint>

// What the settings ask of the platform layer far above them: the stored
// preferences (the quality level a player chose last). The player's platform
// hooks carry this part, so installing them installs it too; until then the
// base answers every preference with its default.
class SettingsPlatformHooks
{
public:
    virtual ~SettingsPlatformHooks();

    virtual int32_t GetPreferenceInt(const char* key, int32_t defaultValue);
};

// The installed hooks (the base implementation when none is).
SettingsPlatformHooks& GetSettingsPlatformHooks();
// Installs hooks; null restores the base. The caller keeps ownership and must
// uninstall before destroying them.
void SetSettingsPlatformHooks(SettingsPlatformHooks* hooks);
