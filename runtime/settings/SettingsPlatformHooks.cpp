/*
 * Routes the settings' platform requests through one replaceable pointer that falls back to a base
 * object. That object returns the caller's default, null or nothing, so code using the getter
 * needs no check for an installation.
 */
#include "runtime/settings/SettingsPlatformHooks.h"

namespace
{
SettingsPlatformHooks g_PlatformBaseHooks;
SettingsPlatformHooks* g_PlatformHooks = &g_PlatformBaseHooks;
} // namespace

SettingsPlatformHooks::~SettingsPlatformHooks() = default;

int32_t SettingsPlatformHooks::GetPreferenceInt(const char*, int32_t defaultValue)
{
    return defaultValue;
}

ScreenManager* SettingsPlatformHooks::CreateScreenManager()
{
    return nullptr;
}

void SettingsPlatformHooks::AttemptRotationToDeviceOrientation() {}

Object* SettingsPlatformHooks::CreateLowerResBlitTexture()
{
    return nullptr;
}

SettingsPlatformHooks& GetSettingsPlatformHooks()
{
    return *g_PlatformHooks;
}

void SetSettingsPlatformHooks(SettingsPlatformHooks* hooks)
{
    g_PlatformHooks = hooks != nullptr ? hooks : &g_PlatformBaseHooks;
}
