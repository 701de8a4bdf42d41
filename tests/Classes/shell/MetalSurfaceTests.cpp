/*
 * Runs the Metal back end without a real GPU and checks which textures a surface holds, where the
 * engine draws and that nothing is left behind. SetUp goes from making Metal available through the
 * device, the shell and the back end to a connection; TearDown undoes this and compares the count
 * of live objects. Build gives the connection's surface new settings, and StartFrame and EndFrame
 * bracket a frame, during which the surface holds a drawable. Device, shell, back end and call log
 * are global, so a test must leave them as it found them.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "Classes/tavro/MetalHelper.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TavroShell.h"
#include "platform/metal/MetalDevice.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitView.h"

// The Metal back end on the recording stand-in: which textures a surface
// gets and what the engine draws into, frame by frame.
namespace
{
MetalDevice* g_Device = nullptr;

// A view whose layer is a Metal layer of the stand-in.
class MetalView : public UIKitView
{
public:
    explicit MetalView(const UIKitRect& frame) : UIKitView(frame)
    {
        // The view owns this layer and destroys it in its destructor, so a connection drawing into
        // it has to be gone by then. The drawable size is the frame's, cut to whole pixels: 320 x
        // 480 in the fixture.
        m_Layer = MetalLayerCreate();
        MetalLayerSetDrawableSize(m_Layer, uint32_t(frame.width), uint32_t(frame.height));
        SetLayer(m_Layer);
    }
    ~MetalView() override { MetalLayerDestroy(m_Layer); }
    MetalLayer* GetMetalLayer() const { return m_Layer; }

private:
    MetalLayer* m_Layer;
};

// A shell that chose Metal at launch.
class MetalShell final : public ITavroShell
{
public:
    int SelectedRenderingAPI() override { return int(kApiMetal); }
};

class MetalSurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the load: with the second flag off, LoadMetalAndCreateDevice returns
        // null.
        MetalSetSystemAvailability(true, true);
        g_Device = LoadMetalAndCreateDevice();
        ASSERT_NE(g_Device, nullptr);
        TavroAdoptMetalSelection(g_Device);
        m_SavedShell = &TavroGetShell();
        TavroSetShell(&m_Shell);
        SetDisplaySurfaceBackendOverride(&GetMetalDisplaySurfaceBackend());
        InitMetalSurfaceSupport();
        // Counted after the device and the surface support are set up and before the connection
        // exists, so a difference in TearDown comes from the connection and its surface.
        m_Live = MetalLiveObjectCount();
        m_Connection = new DisplayConnection(UIKitMainScreen());
        m_Connection->CreateWithWindowAndView(&m_Window, &m_View);
    }
    void TearDown() override
    {
        // The connection is held by pointer so that it can go here, ahead of the count and while
        // the device still lives. The device is then deselected before it is released, and the
        // bundle is unloaded last of the three.
        delete m_Connection;
        EXPECT_EQ(MetalLiveObjectCount(), m_Live); // every texture, drawable and queue went
        SetDisplaySurfaceBackendOverride(nullptr);
        TavroSetShell(m_SavedShell);
        TavroAdoptMetalSelection(nullptr);
        ReleaseMetalDevice(g_Device);
        MetalBundleUnload();
        MetalSetSystemAvailability(false, false);
        MetalClearCallLog();
    }

    // A width and height of -1 ask for the screen's own size. The returned reference is to the
    // connection's surface, so don't rely on one from an earlier Build after a later one.
    TavroDisplaySurfaceMTL& Build(int samples, int width, int height, int srgb = 0, int noDepth = 0)
    {
        RenderingSurfaceParams params;
        params.sampleCount = samples;
        params.renderWidth = width;
        params.renderHeight = height;
        params.srgbEnabled = srgb;
        params.noDepthAndStencil = noDepth;
        m_Connection->RecreateSurface(params);
        return *m_Connection->SurfaceMTL();
    }
    MetalShell m_Shell;
    ITavroShell* m_SavedShell = nullptr;
    void StartFrame() { GetMetalDisplaySurfaceBackend().startFrame(m_Connection->Surface()); }
    void EndFrame() { GetMetalDisplaySurfaceBackend().endFrame(m_Connection->Surface()); }

    int m_Live = 0;
    UIKitWindow m_Window{UIKitRect{0.0, 0.0, 320.0, 480.0}};
    MetalView m_View{UIKitRect{0.0, 0.0, 320.0, 480.0}};
    DisplayConnection* m_Connection = nullptr;
};
} // namespace

TEST_F(MetalSurface, AtTheScreensSizeWithoutMultisamplingTheEngineDrawsIntoTheDrawable)
{
    TavroDisplaySurfaceMTL& s = Build(0, -1, -1);
    EXPECT_EQ(s.targetColorRT, nullptr);
    EXPECT_EQ(s.systemColorBuffer, nullptr);
    // The drawable belongs to a frame, so the engine's colour buffer is compared with it after
    // this call. Without a target texture the engine draws straight into the drawable.
    StartFrame();
    ASSERT_NE(s.drawable, nullptr);
    EXPECT_EQ(TavroSurfaceTextureMTL(s.engineColorBuffer), MetalDrawableGetTexture(s.drawable));
    // Present, the engine's end of frame and the back end's end of frame follow in this order.
    // Afterwards the surface has let go of the drawable, and the log shows a commit that carried
    // one present.
    m_Connection->Present();
    TavroEndFrame();
    EndFrame();
    EXPECT_EQ(s.drawable, nullptr);
    const std::vector<std::string>& log = MetalGetCallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "present drawable 320x480"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "commit (1 presents)"), log.end());
}

TEST_F(MetalSurface, MultisamplingResolvesIntoTheDrawableOrIntoTheTarget)
{
    TavroDisplaySurfaceMTL& direct = Build(4, -1, -1);
    ASSERT_NE(direct.targetAAColorRT, nullptr);
    EXPECT_EQ(MetalTextureGetDescriptor(direct.targetAAColorRT).textureType,
              uint32_t(kMTLTextureType2DMultisample));
    EXPECT_EQ(MetalTextureGetLabel(direct.targetAAColorRT), "targetAAColorRT");
    StartFrame();
    // The multisampled texture is the one drawn into; the second texture receives the resolved
    // samples. At the screen's size that is the drawable's texture, at 160 x 240 it is
    // targetColorRT.
    EXPECT_EQ(TavroSurfaceTextureMTL(direct.engineColorBuffer), direct.targetAAColorRT);
    EXPECT_EQ(TavroSurfaceSecondTextureMTL(direct.engineColorBuffer),
              MetalDrawableGetTexture(direct.drawable));
    EndFrame();

    TavroDisplaySurfaceMTL& target = Build(4, 160, 240);
    ASSERT_NE(target.targetColorRT, nullptr);
    EXPECT_EQ(MetalTextureGetLabel(target.targetColorRT), "targetColorRT");
    EXPECT_EQ(TavroSurfaceSecondTextureMTL(target.engineColorBuffer), target.targetColorRT);
    // With a target of its own size the surface also needs a buffer for the drawable; at the
    // screen's size without multisampling this was null.
    EXPECT_NE(target.systemColorBuffer, nullptr);
    EXPECT_EQ(MetalTextureGetDescriptor(target.depthTexture).sampleCount, 4u);
}

TEST_F(MetalSurface, SRGBPicksTheSRGBFormatAndDepthIsMadeWhateverTheDepthSetting)
{
    // The last two arguments ask for sRGB and for no depth. The format must change on the layer as
    // well as on the target, while the depth and stencil textures are made all the same.
    TavroDisplaySurfaceMTL& s = Build(0, 160, 240, 1, 1);
    EXPECT_EQ(MetalLayerGetPixelFormat(m_View.GetMetalLayer()), uint32_t(kMTLPixelFormatBGRA8Unorm_sRGB));
    EXPECT_EQ(MetalTextureGetDescriptor(s.targetColorRT).pixelFormat,
              uint32_t(kMTLPixelFormatBGRA8Unorm_sRGB));
    ASSERT_NE(s.depthTexture, nullptr);
    EXPECT_EQ(MetalTextureGetDescriptor(s.depthTexture).pixelFormat, uint32_t(kMTLPixelFormatDepth32Float));
    EXPECT_EQ(MetalTextureGetDescriptor(s.stencilTexture).pixelFormat, uint32_t(kMTLPixelFormatStencil8));
    // With framebufferOnly off, Metal allows the drawable's texture to be used as more than a
    // render target.
    EXPECT_FALSE(MetalLayerGetFramebufferOnly(m_View.GetMetalLayer()));
}

TEST(MetalSelection, WithoutADeviceTheBundleIsUnloadedAndNothingIsSelected)
{
    MetalSetSystemAvailability(false, false);
    EXPECT_EQ(LoadMetalAndCreateDevice(), nullptr);
    EXPECT_FALSE(MetalBundleIsLoaded());
    // The first flag on its own still yields no device, and a bundle loaded on the way must not
    // stay loaded.
    MetalSetSystemAvailability(true, false);
    EXPECT_EQ(LoadMetalAndCreateDevice(), nullptr);
    EXPECT_FALSE(MetalBundleIsLoaded());
    // No fixture cleans up here, so the global flags and the call log are reset by hand.
    MetalSetSystemAvailability(false, false);
    MetalClearCallLog();
}
