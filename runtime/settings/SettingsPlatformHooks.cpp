#include "runtime/settings/SettingsPlatformHooks.h"

namespace
{
SettingsPlatformHooks g_BaseHooks;
SettingsPlatformHooks* g_Hooks = &g_BaseHooks;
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

SettingsPlatformHooks& GetSettingsPlatformHooks()
{
    return *g_Hooks;
}

void SetSettingsPlatformHooks(SettingsPlatformHooks* hooks)
{
    g_Hooks = hooks != nullptr ? hooks : &g_BaseHooks;
}
