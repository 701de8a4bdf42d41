/*
 * Records which buffer steps a display connection asks for when its surface is rebuilt, and in
 * what order. The fixture installs a back end whose steps append their names to a global list;
 * Rebuild empties the list, runs one rebuild and returns what was noted. Tests compare that list
 * with the change they made and then read the sizes and settings from the one global surface. What
 * a rebuild does depends on the rebuild before it, so the order of calls within a test matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/tavro/DisplayManager.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitView.h"

// Which buffers of a display surface a rebuild makes again, on a recording
// back end: the rules decide, the back end only notes.
namespace
{
std::vector<std::string> g_Calls;
// Static storage, so the tests can read the fields directly; createSurface resets it, and values
// from an earlier test don't linger.
TavroDisplaySurfaceBase g_Surface;
bool g_HasSystem = false;

void Note(const char* what)
{
    g_Calls.push_back(what);
}

DisplaySurfaceBackend RecordingBackend()
{
    DisplaySurfaceBackend backend;
    backend.createSystemBuffers = [](TavroDisplaySurfaceBase*)
    {
        Note("system");
        // hasSystemBuffer answers false until this step has run, so the first rebuild finds no
        // system buffer and later ones may keep it.
        g_HasSystem = true;
    };
    backend.createTarget = [](TavroDisplaySurfaceBase*) { Note("target"); };
    backend.createDepth = [](TavroDisplaySurfaceBase*) { Note("depth"); };
    backend.createEngineBuffers = [](TavroDisplaySurfaceBase*) { Note("engine"); };
    backend.present = [](TavroDisplaySurfaceBase*) { Note("present"); };
    backend.hasSystemBuffer = [](const TavroDisplaySurfaceBase*) { return g_HasSystem; };
    backend.createSurface = [](void*) -> TavroDisplaySurfaceBase*
    {
        g_Surface = TavroDisplaySurfaceBase();
        return &g_Surface;
    };
    return backend;
}

class DisplaySurfaceRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Backend = RecordingBackend();
        // The override points at a member of the fixture, so it is set before the connection is
        // set up and withdrawn in TearDown, before the member is gone.
        SetDisplaySurfaceBackendOverride(&m_Backend);
        g_Calls.clear();
        g_HasSystem = false;
        // A global that one of the tests turns off, so it is set anew here.
        g_MsaaSupported = true;
        m_Connection.CreateWithWindowAndView(&m_Window, &m_View);
    }
    void TearDown() override { SetDisplaySurfaceBackendOverride(nullptr); }

    // The calls of one rebuild.
    std::vector<std::string> Rebuild(const RenderingSurfaceParams& params)
    {
        g_Calls.clear();
        m_Connection.RecreateSurface(params);
        return g_Calls;
    }

    DisplaySurfaceBackend m_Backend;
    UIKitWindow m_Window{UIKitRect{0.0, 0.0, 320.0, 480.0}};
    UIKitView m_View{UIKitRect{0.0, 0.0, 320.0, 480.0}};
    DisplayConnection m_Connection{UIKitMainScreen()};
};

using Calls = std::vector<std::string>;
} // namespace

TEST_F(DisplaySurfaceRules, EachChangeRebuildsOnlyTheBuffersThatDependOnIt)
{
    RenderingSurfaceParams params;
    EXPECT_EQ(Rebuild(params), (Calls{"system", "target", "depth", "engine"}));
    EXPECT_EQ(g_Surface.targetWidth, 320u);
    EXPECT_EQ(g_Surface.systemHeight, 480u);
    // The same parameters and an unchanged layer rebuild nothing.
    EXPECT_EQ(Rebuild(params), Calls{});

    struct Row
    {
        const char* change;
        RenderingSurfaceParams params;
        Calls calls;
    };
    // Each set is the previous one plus a single change, and the rows run in that order. Moved
    // around, a row would differ from the surface in several settings and its list would no longer
    // fit.
    RenderingSurfaceParams samples = params;
    samples.sampleCount = 4;
    RenderingSurfaceParams depth = samples;
    depth.noDepthAndStencil = 1;
    RenderingSurfaceParams size = depth;
    size.renderWidth = 160;
    size.renderHeight = 240;
    RenderingSurfaceParams srgb = size;
    srgb.srgbEnabled = 1;
    RenderingSurfaceParams cache = srgb;
    cache.useTextureCache = 1;
    const Row rows[] = {
        {"sample count", samples, {"target", "depth", "engine"}}, {"depth setting", depth, {"depth"}},
        {"rendering size", size, {"target", "depth", "engine"}},  {"sRGB alone", srgb, {}},
        {"texture cache", cache, {"target", "engine"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Rebuild(row.params), row.calls) << row.change;
    // The target has the requested 160 while the system buffer keeps the layer's 320. sRGB caused
    // no step, yet the surface took the value over.
    EXPECT_EQ(g_Surface.targetWidth, 160u);
    EXPECT_EQ(g_Surface.systemWidth, 320u);
    EXPECT_EQ(g_Surface.srgbEnabled, 1);
}

TEST_F(DisplaySurfaceRules, ALayerOfAnotherSizeRebuildsTheSystemBuffersAndWhatDrawsIntoThem)
{
    Rebuild(RenderingSurfaceParams());
    // The parameters stay the same; the new size of the layer alone, 320 to 480 wide, sets off the
    // full rebuild.
    m_View.SetBounds(UIKitRect{0.0, 0.0, 480.0, 320.0});
    EXPECT_EQ(Rebuild(RenderingSurfaceParams()), (Calls{"system", "target", "depth", "engine"}));
    EXPECT_EQ(g_Surface.targetWidth, 480u);
}

TEST_F(DisplaySurfaceRules, WithoutMultisamplingTheSampleCountIsZeroAndItsChangeRebuildsNothing)
{
    g_MsaaSupported = false;
    Rebuild(RenderingSurfaceParams());
    RenderingSurfaceParams samples;
    samples.sampleCount = 4;
    // The 4 asked for becomes 0 without multisampling, which equals the count already in place, so
    // there is nothing to make again.
    EXPECT_EQ(Rebuild(samples), Calls{});
    EXPECT_EQ(g_Surface.sampleCount, 0);
}

TEST_F(DisplaySurfaceRules, ARequestedResolutionTakesEffectAfterThePresentAndKeepsTheOtherSettings)
{
    RenderingSurfaceParams params;
    params.sampleCount = 2;
    params.srgbEnabled = 1;
    params.noDepthAndStencil = 1;
    Rebuild(params);
    m_Connection.RequestRenderingResolution(100.0, 150.0);
    // The request is merely remembered so far; the current target stays in use until the frame is
    // presented.
    EXPECT_EQ(g_Surface.targetWidth, 320u);
    g_Calls.clear();
    m_Connection.Present();
    // Present comes first, so the finished frame goes out before its target is replaced. The depth
    // step is called although noDepthAndStencil is 1, because the size changed.
    EXPECT_EQ(g_Calls, (Calls{"present", "target", "depth", "engine"}));
    EXPECT_EQ(g_Surface.targetWidth, 100u);
    EXPECT_EQ(g_Surface.targetHeight, 150u);
    EXPECT_EQ(g_Surface.sampleCount, 2);
    EXPECT_EQ(g_Surface.srgbEnabled, 1);
    EXPECT_EQ(g_Surface.noDepthAndStencil, 1);
    EXPECT_FALSE(m_Connection.NeedsRecreateSurface());
}
