/*
 * Pins down the values GraphicsCapabilities starts with, the rules that derive results from it,
 * and the memory and counter bookkeeping of GfxDeviceStats. The capability tests fill a local
 * structure and hand it to CheckRequiredGraphicsApi, which returns a message, or to
 * CompleteGraphicsCapabilities, which changes the structure in place. The statistics tests feed a
 * local GfxDeviceStats and read its totals back. No graphics device is created, so the cases do
 * not depend on each other.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/GfxDeviceStats.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

TEST(GraphicsCaps, ConstructorDefaults)
{
    GraphicsCapabilities caps;
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.requiredVertexChannels, 4u);
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
    EXPECT_EQ(caps.maxTextureUnits, 8);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxCubeMapSize, 64);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_EQ(caps.maxMRTs, 1);
    EXPECT_TRUE(caps.reportsRenderToTexture);
    EXPECT_TRUE(caps.hasClearWithoutQuad);
    EXPECT_TRUE(caps.hasShadowCollectorPass);
    EXPECT_TRUE(caps.hasRenderTargetArrays);
    EXPECT_TRUE(caps.hasES3Features);
    EXPECT_TRUE(caps.immediateUsesDynamicVBO);
    EXPECT_FALSE(caps.hasNativeQuads);
    EXPECT_FALSE(caps.hasInstancing);
    EXPECT_FALSE(caps.usesOpenGLClipSpace);
    // Formats 0 to 21 start as supported and the slots from 22 up start as unsupported.
    for (int format = 0; format < kTextureFormatSlotCount; ++format)
        EXPECT_EQ(caps.supportsTextureFormat[format], format <= 21 ? 1 : 0) << format;
    for (int format = 0; format < kRenderTextureFormatSlotCount; ++format)
    {
        // Slots 7 and 9 are the two render texture formats that start enabled. No format starts
        // with random write support.
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], format == 7 || format == 9 ? 1 : 0) << format;
        EXPECT_EQ(caps.supportsRandomWriteFormat[format], 0);
    }
    // Here -1 is the starting value, which keeps an unfilled entry distinct from a stored 0.
    for (int32_t info : caps.renderTextureFormatInfo)
        EXPECT_EQ(info, -1);
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_EQ(caps.gles.glesLevel, 0);
}

TEST(GraphicsCaps, RequiredApiCheckMessages)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int level, major, minor;
        // The expected text is empty when the requirement is met. Level 2 asks for ES 3.0, so
        // version 2.0 yields the "is required" message and 3.0 yields nothing. A major version of
        // 0 gets a separate message that names no found version, and level 7 yields nothing even
        // with version 0.0.
        const char* message;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 2, 2, 0,
         "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 2, 0, 0, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 3, 3, 0,
         "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 4, 3, 1, ""},
        {kGfxRendererOpenGLES20, 1, 1, 9,
         "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES20, 1, 2, 0, ""},
        {kGfxRendererOpenGLES3x, 7, 0, 0, ""},
        // Only OpenGL ES devices are checked.
        {kGfxRendererMetal, 2, 0, 0, ""},
        {kGfxRendererOpenGLCore, 2, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        GraphicsCapabilities caps;
        // The renderer string is copied into the message between the parentheses, so it needs a
        // known value here.
        caps.rendererString = "TestGPU";
        caps.gles.glesLevel = c.level;
        caps.gles.glMajorVersion = c.major;
        caps.gles.glMinorVersion = c.minor;
        EXPECT_EQ(CheckRequiredGraphicsApi(caps, c.renderer), c.message)
            << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
    }
}

TEST(GraphicsCaps, DeferredShadingNeedsEveryFeatureAndEnoughMemory)
{
    // Builds a structure that qualifies for deferred shading. Each check starts from a new one,
    // because CompleteGraphicsCapabilities modifies its argument.
    auto capable = []
    {
        GraphicsCapabilities caps;
        caps.shaderLevel = 30;
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = 1;
        caps.hasNativeDepthTextureCube = true;
        caps.hasStencil = true;
        caps.hasPrePassLighting = true;
        return caps;
    };
    struct Case
    {
        int memory;
        // 450 is enough and 300 is not, so the limit lies between them. A memory size of 0 does
        // not rule deferred shading out.
        bool expected;
    } memoryCases[] = {{512, true}, {450, true}, {300, false}, {0, true}};
    for (const Case& c : memoryCases)
    {
        GraphicsCapabilities caps = capable();
        CompleteGraphicsCapabilities(caps, c.memory);
        EXPECT_EQ(caps.hasDeferredShading, c.expected) << c.memory;
        // The flag was set to true by capable, so completing the structure must have cleared it,
        // whatever the memory size.
        EXPECT_FALSE(caps.hasPrePassLighting);
    }
    GraphicsCapabilities low = capable();
    low.shaderLevel = 20;
    // With 1024 for memory, well above the sizes that passed, a failure here can come only from
    // the one feature that was taken away.
    CompleteGraphicsCapabilities(low, 1024);
    EXPECT_FALSE(low.hasDeferredShading);
    GraphicsCapabilities noStencil = capable();
    noStencil.hasStencil = false;
    CompleteGraphicsCapabilities(noStencil, 1024);
    EXPECT_FALSE(noStencil.hasDeferredShading);
}

TEST(GfxDeviceStats, ScreenMemoryFollowsTheScreenParameters)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.GetScreenWidth(), 64);
    // Width times height times bytes per pixel, where one part is counted once and two parts are
    // multiplied by the sample count. The defaults give 4096 * (4 + 8) = 49152.
    EXPECT_EQ(stats.GetScreenBytes(), 64 * 64 * (4 + 1 * (4 + 4)));
    stats.SetScreenParams(1024, 768, -1, -1, -1, 4);
    // The -1 arguments leave the three sizes at 4 bytes, and 4 samples multiply two of them: 4 + 4
    // * 8 = 36 bytes per pixel.
    EXPECT_EQ(stats.GetScreenBytes(), int64_t(1024) * 768 * (4 + 4 * 8));
    // Distinct sizes show which argument goes where: the fourth (3) is counted once, while the
    // third (2) and fifth (1) are multiplied. A sample count of 0 counts as 1, which gives 6 bytes
    // per pixel and 6000 in total.
    stats.SetScreenParams(100, 10, 2, 3, 1, 0);
    EXPECT_EQ(stats.GetScreenBytes(), int64_t(100) * 10 * (3 + 1 * (2 + 1)));
}

TEST(GfxDeviceStats, ResetClearsCountersButKeepsScreenFigures)
{
    GfxDeviceStats stats;
    // A width other than the default 64 lets the check after the reset tell a kept value from a
    // restored default.
    stats.SetScreenParams(10, 10, -1, -1, -1, -1);
    stats.AddDraw(2, 5, 9);
    stats.AddShadowCasters(3);
    stats.AddRenderTextureBytes(4096);
    stats.ResetFrame();
    EXPECT_EQ(stats.GetCounters().drawCalls, 0);
    EXPECT_EQ(stats.GetCounters().drawRanges, 0);
    EXPECT_EQ(stats.GetShadowCasters(), 0);
    EXPECT_EQ(stats.GetScreenWidth(), 10);
    // Render texture bytes describe memory that outlives a frame, so the reset leaves them, unlike
    // the draw and shadow caster counts.
    EXPECT_EQ(stats.GetRenderTextureBytes(), 4096);
}
