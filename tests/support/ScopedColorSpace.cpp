/*
 * Answers the engine's colour space questions from a static settings object, which reports loaded
 * player settings, a device that renders linear and the space last given to a ScopedColorSpace.
 * All scopes share that one value.
 */
#include "tests/support/ScopedColorSpace.h"

#include "runtime/foundation/color/ColorSpace.h"

namespace
{
int g_TestColorSpace = 0;

class TestColorSpaceSettings final : public IColorSpaceSettings
{
public:
    bool PlayerSettingsLoaded() override { return true; }
    int ActiveColorSpaceSetting() override { return g_TestColorSpace; }
    bool DeviceRendersLinear() override { return true; }
};
TestColorSpaceSettings g_TestSettings;
} // namespace

ScopedColorSpace::ScopedColorSpace(int space)
{
    g_TestColorSpace = space;
    SetColorSpaceSettings(&g_TestSettings);
}

ScopedColorSpace::~ScopedColorSpace()
{
    SetColorSpaceSettings(nullptr);
}
