#include <gtest/gtest.h>

#include "tests/support/gfx/LiveDevice.h"

// Run with MESA_GL_VERSION_OVERRIDE=4.1 (its own test entry): a desktop
// request for level 13 ends at what a 4.1 driver allows.
TEST(GfxDeviceGLESClamp, Desktop41RequestedAs13EndsAtLevel9)
{
    HeadlessGLES::Options options;
    options.api = 17;
    LiveDevice live(options);
    ASSERT_LIVE(live);
    EXPECT_EQ(GetGraphicsCapabilities().gles.glMajorVersion, 4);
    EXPECT_EQ(GetGraphicsCapabilities().gles.glMinorVersion, 1);
    EXPECT_EQ(live.device->GetApiLevel(), 9);
    EXPECT_EQ(GetGraphicsCapabilities().shaderLevel, 41);
    EXPECT_EQ(live.device->GetRenderer(), kGfxRendererOpenGLCore);
}
