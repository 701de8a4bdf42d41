/*
 * Checks the creation, sharing, lookup and destruction of GL contexts on a machine that need not
 * have a display. The fixture selects software rendering, hooks the report function and starts the
 * platform before each test, then drops the current context and the hook afterwards. GL functions
 * are fetched through EAGLGetProcAddress and called only while a context is current. Reports
 * gather in one global string, which the assertions print when a step fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <GLES3/gl3.h>

#include "platform/eagl/EAGLContext.h"

namespace
{
std::string g_Reports;

// The report hook is a plain function pointer with no user data, so the text has to go to a
// global. SetUp clears it, which keeps one test's reports out of the next.
void CollectReport(const char* message)
{
    g_Reports += message;
    g_Reports += "\n";
}

class EAGLContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This has to precede EAGLStart, since Mesa takes the variable from the environment when
        // it picks a driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        g_Reports.clear();
        EAGLSetReportFunction(&CollectReport);
        // CI has no display: the surfaceless platform must start regardless.
        ASSERT_TRUE(EAGLStart()) << g_Reports;
    }
    void TearDown() override
    {
        EAGLSetCurrentContext(nullptr);
        EAGLSetReportFunction(nullptr);
    }
};

using GetStringFunction = const GLubyte* (*)(GLenum);
using GetIntegerFunction = void (*)(GLenum, GLint*);

std::string CurrentVersion()
{
    // Needs a current context, because glGetString answers for that one. Both the lookup and the
    // query are checked for null, as building a std::string from a null pointer is undefined.
    auto getString = reinterpret_cast<GetStringFunction>(EAGLGetProcAddress("glGetString"));
    const GLubyte* version = getString != nullptr ? getString(GL_VERSION) : nullptr;
    return version != nullptr ? reinterpret_cast<const char*>(version) : "";
}
} // namespace

TEST_F(EAGLContextTest, ContextsOfEachApiReportTheirVersion)
{
    struct Case
    {
        int api;
        const char* versionStart;
        int minimumMajor;
    };
    const Case cases[] = {
        {kEAGLRenderingAPIOpenGLES2, "OpenGL ES ", 2}, // Mesa gives a compatible 3.2
        {kEAGLRenderingAPIOpenGLES3, "OpenGL ES 3", 3},
        {kEAGLRenderingAPIOpenGLCore, "", 3},
    };
    for (const Case& c : cases)
    {
        EAGLContextDesc desc;
        desc.api = c.api;
        desc.drawableWidth = desc.drawableHeight = 16;
        EAGLContext* context = EAGLContextCreate(desc, nullptr);
        ASSERT_NE(context, nullptr) << c.api << ": " << g_Reports;
        ASSERT_TRUE(EAGLSetCurrentContext(context));
        EXPECT_EQ(EAGLGetCurrentContext(), context);
        // rfind with position 0 can match only at the very start, so this is a prefix test:
        // "OpenGL ES 3.2" passes for "OpenGL ES 3".
        EXPECT_EQ(CurrentVersion().rfind(c.versionStart, 0), 0u) << CurrentVersion();
        int32_t major = 0, minor = 0;
        EAGLContextGetVersion(context, &major, &minor);
        // The major version is a lower bound, since a driver may return a newer compatible version
        // than the one asked for.
        EXPECT_GE(major, c.minimumMajor) << c.api;
        EXPECT_EQ(EAGLGetCurrentContext(), context) << "the version query restores the current context";
        // The context is destroyed while still current, and the platform must then report none
        // instead of a dangling pointer.
        EAGLContextDestroy(context);
        EXPECT_EQ(EAGLGetCurrentContext(), nullptr);
    }
}

TEST_F(EAGLContextTest, DrawableIsFramebufferZeroAndAtMost64Square)
{
    EAGLContextDesc desc;
    desc.drawableWidth = 200;
    desc.drawableHeight = 8;
    EAGLContext* context = EAGLContextCreate(desc, nullptr);
    ASSERT_NE(context, nullptr) << g_Reports;
    int32_t width = 0, height = 0;
    EAGLContextGetDrawableSize(context, &width, &height);
    // Each side is limited by itself: 200 becomes 64, while 8 is under the limit and stays.
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 8);
    ASSERT_TRUE(EAGLSetCurrentContext(context));
    auto getInteger = reinterpret_cast<GetIntegerFunction>(EAGLGetProcAddress("glGetIntegerv"));
    GLint bits[3] = {};
    // With no framebuffer object bound, these queries describe framebuffer zero, the context's own
    // drawable.
    getInteger(GL_RED_BITS, &bits[0]);
    getInteger(GL_DEPTH_BITS, &bits[1]);
    getInteger(GL_STENCIL_BITS, &bits[2]);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 24);
    EXPECT_EQ(bits[2], 8);
    EAGLContextDestroy(context);
}

TEST_F(EAGLContextTest, RGB565ConfigurationHasFiveSixFiveBits)
{
    EAGLContextDesc desc;
    desc.colorRGB565 = true;
    desc.drawableWidth = desc.drawableHeight = 4;
    EAGLContext* context = EAGLContextCreate(desc, nullptr);
    ASSERT_NE(context, nullptr) << g_Reports;
    ASSERT_TRUE(EAGLSetCurrentContext(context));
    auto getInteger = reinterpret_cast<GetIntegerFunction>(EAGLGetProcAddress("glGetIntegerv"));
    GLint red = 0, green = 0, blue = 0;
    getInteger(GL_RED_BITS, &red);
    getInteger(GL_GREEN_BITS, &green);
    getInteger(GL_BLUE_BITS, &blue);
    EXPECT_EQ(red, 5);
    EXPECT_EQ(green, 6);
    EXPECT_EQ(blue, 5);
    EAGLContextDestroy(context);
}

TEST_F(EAGLContextTest, SharedContextsSeeEachOthersObjects)
{
    EAGLContextDesc desc;
    EAGLContext* first = EAGLContextCreate(desc, nullptr);
    ASSERT_NE(first, nullptr) << g_Reports;
    EAGLContext* second = EAGLContextCreate(desc, first);
    ASSERT_NE(second, nullptr) << g_Reports;
    using GenTextures = void (*)(GLsizei, GLuint*);
    using IsTexture = GLboolean (*)(GLuint);
    using BindTexture = void (*)(GLenum, GLuint);
    auto genTextures = reinterpret_cast<GenTextures>(EAGLGetProcAddress("glGenTextures"));
    auto isTexture = reinterpret_cast<IsTexture>(EAGLGetProcAddress("glIsTexture"));
    auto bindTexture = reinterpret_cast<BindTexture>(EAGLGetProcAddress("glBindTexture"));
    ASSERT_TRUE(EAGLSetCurrentContext(first));
    GLuint texture = 0;
    genTextures(1, &texture);
    // glGenTextures only reserves a name. The texture object comes into being at the first bind,
    // and glIsTexture would answer false in both contexts without it.
    bindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(EAGLSetCurrentContext(second));
    EXPECT_EQ(isTexture(texture), GL_TRUE);
    EAGLContextDestroy(second);
    EAGLContextDestroy(first);
}

TEST_F(EAGLContextTest, RefusesWhatItCannotMake)
{
    EAGLContextDesc desc;
    desc.api = 7;
    EXPECT_EQ(EAGLContextCreate(desc, nullptr), nullptr);
    // A refusal must also be explained: the report has to name the rejected value.
    EXPECT_NE(g_Reports.find("unknown rendering API 7"), std::string::npos) << g_Reports;

    EAGLContextDesc es;
    EAGLContext* context = EAGLContextCreate(es, nullptr);
    ASSERT_NE(context, nullptr);
    EAGLContextDesc core;
    core.api = kEAGLRenderingAPIOpenGLCore;
    EXPECT_EQ(EAGLContextCreate(core, context), nullptr) << "objects are shared only within one API";
    EAGLContextDestroy(context);
}

TEST_F(EAGLContextTest, LookupFindsCoreFunctionsAndNullForNothing)
{
    EXPECT_NE(EAGLGetProcAddress("glClear"), nullptr);
    // A null name must come back as null without being read.
    EXPECT_EQ(EAGLGetProcAddress(nullptr), nullptr);
}
