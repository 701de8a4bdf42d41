/*
 * Reports the active colour space by asking the installed settings object, and remembers the last
 * computed answer. A default object stands in for null, so the query needs no null test.
 */
#include "runtime/foundation/color/ColorSpace.h"

namespace
{
IColorSpaceSettings g_NoColorSpaceSettings;
IColorSpaceSettings* g_Settings = &g_NoColorSpaceSettings;
ActiveColorSpace g_CachedColorSpace = ActiveColorSpace::kUnknown;
} // namespace

void SetColorSpaceSettings(IColorSpaceSettings* settings)
{
    g_Settings = settings != nullptr ? settings : &g_NoColorSpaceSettings;
}

ActiveColorSpace GetActiveColorSpace()
{
    // Returns before the cache is written, so GetCachedColorSpace keeps its earlier value.
    if (!g_Settings->PlayerSettingsLoaded())
        return ActiveColorSpace::kUnknown;
    bool linear = g_Settings->DeviceRendersLinear();
    int setting = g_Settings->ActiveColorSpaceSetting();
    g_CachedColorSpace = linear ? ActiveColorSpace(setting) : ActiveColorSpace::kGamma;
    return g_CachedColorSpace;
}

ActiveColorSpace GetCachedColorSpace()
{
    return g_CachedColorSpace;
}
