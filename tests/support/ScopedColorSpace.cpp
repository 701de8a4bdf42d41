#include "tests/support/ScopedColorSpace.h"

#include "runtime/foundation/color/ColorSpace.h"

namespace
{
int g_TestColorSpace = 0;
} // namespace

ScopedColorSpace::ScopedColorSpace(int space)
{
    g_TestColorSpace = space;
    ColorSpaceSource source;
    source.playerSettingsLoaded = [] { return true; };
    source.activeColorSpaceSetting = [] { return g_TestColorSpace; };
    source.deviceRendersLinear = [] { return true; };
    SetColorSpaceSource(source);
}

ScopedColorSpace::~ScopedColorSpace()
{
    SetColorSpaceSource(ColorSpaceSource());
}
