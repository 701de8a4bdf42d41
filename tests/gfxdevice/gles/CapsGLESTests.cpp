/*
 * Runs capability detection against drivers whose strings, integers and extension lists are set by
 * the test, then reads the resulting caps. Detection happens while RecordedLayer is constructed,
 * so driver edits and command-line switches must come first. The requested level is an upper bound
 * that the driver's version can lower, and the caps follow the level actually reached. Some tests
 * also look at the console text or at the GL calls that detection made.
 */
#include <gtest/gtest.h>

#include "tests/gfxdevice/gles/RecordedDevice.h"
#include "tests/support/ReportCapture.h"

// Capability detection over scripted drivers.

TEST(CapsGLES, DesktopRequestsClampToWhatTheVersionAllows)
{
    struct Case
    {
        int major, minor;
        int level, shaderLevel;
    };
    // Every row requests level 13, and the version decides how much of it is granted: 4.1 gives
    // level 9 and shader level 41, while 4.5 gives the full 13 and 50. A version above the known
    // ones, 5.0, is treated like 4.5.
    const Case cases[] = {
        {4, 1, 9, 41}, {3, 3, 7, 40}, {3, 1, 6, 40}, {4, 5, 13, 50}, {4, 3, 11, 50}, {5, 0, 13, 50},
    };
    for (const Case& c : cases)
    {
        RecordedLayer recorded(GLRecorder::DesktopDriver(c.major, c.minor), 13);
        EXPECT_EQ(recorded.level, c.level) << c.major << "." << c.minor;
        EXPECT_EQ(recorded.Caps().gles.glesLevel, c.level);
        EXPECT_EQ(recorded.Caps().shaderLevel, c.shaderLevel);
        EXPECT_TRUE(recorded.Caps().gles.hasPolygonMode);
    }
}

TEST(CapsGLES, VersionStringGivesTheGLESVersionDriverAndApiName)
{
    struct Case
    {
        const char* version;
        int glesVersion;
        const char* driver;
        const char* apiName;
    };
    // The driver part is what follows the version number, or "n/a" when nothing does. Runs of
    // blanks before the number are accepted, and the API name keeps them. A string that does not
    // start with "OpenGL ES" gives version 0, and its API name gets "OpenGL " put in front.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, "Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"},
        {"OpenGL ES 3.0 V@415.0 (GIT@abc)  Date:06/01", 3, "V@415.0 (GIT@abc)  Date:06/01",
         "OpenGL ES 3.0 V@415.0 (GIT@abc)  Date:06/01"},
        {"OpenGL  ES   2.0", 2, "n/a", "OpenGL  ES   2.0"},
        {"4.5 (Core Profile) Mesa 22.3.6", 0, "n/a", "OpenGL 4.5 (Core Profile) Mesa 22.3.6"},
        {"", 0, "n/a", "OpenGL "},
    };
    for (const Case& c : cases)
    {
        // The driver is an ES 3 one in each row, so the differences in the caps come from the
        // version string alone.
        GLRecorder::Driver driver = GLRecorder::ES3Driver();
        driver.version = c.version;
        RecordedLayer recorded(driver, 2);
        EXPECT_EQ(recorded.Caps().gles.glesVersionFromString, c.glesVersion) << c.version;
        EXPECT_STREQ(recorded.Caps().driverVersionString.c_str(), c.driver) << c.version;
        EXPECT_STREQ(recorded.Caps().apiName.c_str(), c.apiName) << c.version;
    }
}

TEST(CapsGLES, IdentificationAndExtensionsGoToTheConsole)
{
    ReportCapture capture;
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    driver.extensions = {"GL_EXT_debug_label"};
    RecordedLayer recorded(driver, 2);
    EXPECT_TRUE(capture.ConsoleContains("Renderer: Recorder\n"));
    EXPECT_TRUE(capture.ConsoleContains("Vendor:   Tavro\n"));
    EXPECT_TRUE(capture.ConsoleContains("Version:  OpenGL ES 3.2 Recorder\n"));
    EXPECT_TRUE(capture.ConsoleContains("GLES:     3\n"));
    EXPECT_TRUE(capture.ConsoleContains(" GL_EXT_debug_label"));
    EXPECT_TRUE(recorded.Caps().gles.hasDebugLabel);

    // Clearing first means the failure message can come only from the second layer, whose ES 2
    // driver is used without an extension list being set.
    capture.Clear();
    RecordedLayer empty(GLRecorder::ES2Driver(), 1);
    EXPECT_TRUE(capture.ConsoleContains("glGetString(GL_EXTENSIONS) - failure"));
}

TEST(CapsGLES, EveryGPUCountsAsTileBasedAndFamiliesComeFromTheStrings)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // Renderer and vendor deliberately name different makers. Each family flag is decided by
    // itself, so isAdreno and isNVIDIA are both true here, and code that reads them must not take
    // them as exclusive.
    driver.renderer = "Adreno (TM) 640";
    driver.vendor = "NVIDIA Corporation";
    RecordedLayer recorded(driver, 2);
    const GraphicsCapsGLES& gles = recorded.Caps().gles;
    EXPECT_TRUE(gles.isPowerVR) << "forced on, so pass-end clears run everywhere";
    EXPECT_TRUE(gles.clearOnRenderPassEnd);
    EXPECT_TRUE(gles.isAdreno);
    EXPECT_TRUE(gles.invalidateOnRenderPassEnd);
    EXPECT_TRUE(gles.isNVIDIA);
    EXPECT_FALSE(gles.isMali);
    EXPECT_FALSE(gles.usesUniformBuffers) << "uniform buffers are not used on Adreno";
    EXPECT_TRUE(gles.reservedI);
}

TEST(CapsGLES, ForceClampedKeepsThePackFeaturesOnLevel4Only)
{
    ScopedCommandLine commandLine({"-force-clamped"});
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // The driver reports each of these extensions at both levels, so a cap that is off was turned
    // off by the switch or the level, not by a lacking extension.
    driver.extensions = {"GL_EXT_tessellation_shader",      "GL_EXT_geometry_shader",
                         "GL_KHR_blend_equation_advanced",  "GL_KHR_texture_compression_astc_ldr",
                         "GL_EXT_texture_compression_s3tc", "GL_IMG_texture_compression_pvrtc",
                         "GL_AMD_compressed_ATC_texture"};
    for (int level : {4, 3})
    {
        RecordedLayer recorded(driver, level);
        const GraphicsCapabilities& caps = recorded.Caps();
        // On level 4 tessellation, geometry shaders, advanced blending and ASTC stay on; on level
        // 3 they go. DXT5, PVRTC and ATC are off at both levels although their extensions are
        // reported.
        bool pack = level == 4;
        EXPECT_TRUE(caps.gles.isForceClamped);
        EXPECT_EQ(caps.gles.hasTessellation, pack) << level;
        EXPECT_EQ(caps.gles.hasGeometryShaders, pack) << level;
        EXPECT_EQ(caps.hasBlendAdvanced, pack) << level;
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatASTC_RGB_4x4] != 0, pack) << level;
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatDXT5], 0) << level;
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatPVRTC_RGB4], 0) << level;
        EXPECT_EQ(caps.supportsTextureFormat[kTexFormatATC_RGB4], 0) << level;
    }
}

TEST(CapsGLES, OldRadeonOnAMDHasNoSwizzleAndNoETC2)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // Only the renderer string differs from the plain ES 3 driver. It is enough to mark the GPU as
    // AMD and to take away swizzling, ETC2 and BGRA32.
    driver.renderer = "AMD Radeon HD 4800";
    RecordedLayer recorded(driver, 2);
    EXPECT_EQ(recorded.Caps().gles.textureSwizzleSupport, 0);
    EXPECT_TRUE(recorded.Caps().gles.isAMD);
    EXPECT_EQ(recorded.Caps().supportsTextureFormat[kTexFormatETC2_RGB], 0);
    EXPECT_EQ(recorded.Caps().supportsTextureFormat[kTexFormatBGRA32], 0);
}

TEST(CapsGLES, BackBufferFormatAndSamplesFromTheFramebuffer)
{
    GLRecorder::Driver driver = GLRecorder::ES2Driver();
    // The format is worked out from the channel sizes: 5, 6 and 5 bits give 4, while the default
    // sizes of the ES 3 driver below give 0.
    driver.integers[GL_RED_BITS] = 5;
    driver.integers[GL_GREEN_BITS] = 6;
    driver.integers[GL_BLUE_BITS] = 5;
    RecordedLayer rgb565(driver, 1);
    EXPECT_EQ(rgb565.Caps().gles.backBufferFormat, 4);

    GLRecorder::Driver noSamples = GLRecorder::ES3Driver();
    // A driver limit of zero samples becomes a maximum of 1, the count of a surface without
    // multisampling, so the cap is never 0 here.
    noSamples.integers[GL_MAX_SAMPLES] = 0;
    RecordedLayer recorded(noSamples, 2);
    EXPECT_FALSE(recorded.Caps().hasMultiSample);
    EXPECT_FALSE(recorded.Caps().hasMultiSampleAutoResolve);
    EXPECT_EQ(recorded.Caps().gles.maxAntiAliasingSamples, 1);
    EXPECT_EQ(recorded.Caps().gles.backBufferFormat, 0);
}

TEST(CapsGLES, LimitsAreClampedToTheCacheSizes)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // Each value is above what the device keeps: 96 texture units become 32, 32 attributes become
    // 11, 90 uniform buffer bindings become 64 and 16 colour attachments become 8.
    driver.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 96;
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 32;
    driver.integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 90;
    driver.integers[GL_MAX_COLOR_ATTACHMENTS] = 16;
    RecordedLayer recorded(driver, 3);
    const GraphicsCapabilities& caps = recorded.Caps();
    EXPECT_EQ(caps.maxTextureUnits, 32);
    EXPECT_EQ(caps.gles.maxVertexAttributes, 11);
    EXPECT_EQ(caps.gles.maxUniformBufferBindings, 64);
    EXPECT_EQ(caps.maxMRTs, 8);
    EXPECT_TRUE(caps.hasComputeShaders);
    EXPECT_EQ(caps.gles.maxShaderStorageBufferBindings, 8);
    EXPECT_EQ(caps.supportsRandomWriteFormat[0], 1);
    EXPECT_EQ(caps.supportsRandomWriteFormat[8], 0) << "desktop levels only";
}

TEST(CapsGLES, RenderTextureFormatsAreTriedByFramebufferCompleteness)
{
    GLRecorder::Driver driver = GLRecorder::ES3Driver();
    // With this status each trial framebuffer is incomplete, so a format that is tried counts as
    // unsupported. The plain colour format still reads 1, because it is assumed and not tried.
    driver.framebufferStatus = GL_FRAMEBUFFER_UNSUPPORTED;
    RecordedLayer incomplete(driver, 2);
    EXPECT_EQ(incomplete.Caps().supportsRenderTextureFormat[kRTFormatColor], 1) << "never tried";
    EXPECT_EQ(incomplete.Caps().supportsRenderTextureFormat[kRTFormatHalfColor], 0);
    EXPECT_EQ(incomplete.Caps().supportsRenderTextureFormat[kRTFormatColor565], 0);

    RecordedLayer complete(GLRecorder::ES3Driver(), 2);
    EXPECT_EQ(complete.Caps().supportsRenderTextureFormat[kRTFormatHalfColor], 1);
    EXPECT_EQ(complete.Caps().supportsRenderTextureFormat[kRTFormatFloat4], 1);
    // Format 10 stays unsupported even though framebuffers are complete, so completeness alone
    // does not turn a format on.
    EXPECT_EQ(complete.Caps().supportsRenderTextureFormat[10], 0);
    // Each try deletes what it made.
    EXPECT_EQ(complete.recorder.Count("glGenFramebuffers"), complete.recorder.Count("glDeleteFramebuffers"));
    // Equal counts mean that no trial object outlives detection; a path that returns early without
    // deleting would make them differ.
    EXPECT_EQ(complete.recorder.Count("glGenTextures"), complete.recorder.Count("glDeleteTextures"));
}
