/*
 * Holds the pointer through which settings code reaches the platform layer, with a do-nothing
 * object behind it, so callers get a usable reference even before an installation.
 */
#include "runtime/settings/SettingsPlatform.h"

namespace
{
// Constant initialization lets other static initializers use both variables.
constinit ISettingsPlatform g_NoSettingsPlatform;
constinit ISettingsPlatform* g_SettingsPlatform = &g_NoSettingsPlatform;
} // namespace

ISettingsPlatform::~ISettingsPlatform() = default;

int32_t ISettingsPlatform::GetPreferenceInt(const char*, int32_t defaultValue)
{
    return defaultValue;
}

ScreenManager* ISettingsPlatform::CreateScreenManager()
{
    return nullptr;
}

void ISettingsPlatform::AttemptRotationToDeviceOrientation() {}

Object* ISettingsPlatform::CreateLowerResBlitTexture()
{
    return nullptr;
}

ISettingsPlatform& GetSettingsPlatform()
{
    return *g_SettingsPlatform;
}

void SetSettingsPlatform(ISettingsPlatform* settingsPlatform)
{
    g_SettingsPlatform = settingsPlatform != nullptr ? settingsPlatform : &g_NoSettingsPlatform;
}
