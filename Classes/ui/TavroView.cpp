/*
 * Gives the game a view backed by an OpenGL ES or Metal layer and keeps the drawable, the engine's
 * surface size and the content orientation in step with it. The API is chosen through
 * InitializeForAPI before a view is made, because the constructor creates the layer from it.
 * Layout passes the new size on at once but only flags the render surface as stale. DidRotate or
 * RecreateGLESSurfaceIfNeeded later does the rebuild through the display connection.
 */
#include "Classes/ui/TavroView.h"

#include <vector>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "Classes/tavro/MetalHelper.h"
#include "Classes/ui/OrientationSupport.h"
#include "platform-ios/TavroEngine.h"
#include "platform/eagl/EAGLLayer.h"
#include "platform/uikit/UIKitHostWindow.h"
#include "platform/uikit/UIKitScreen.h"

namespace
{
// The API for views still to be made. Each view copies it on construction.
int g_LayerAPI = 0;

// Any other API value gives no layer, so users of Layer() have to test for null.
void* CreateLayerFor(int api)
{
    if (api == kApiOpenGLES2 || api == kApiOpenGLES3)
        return EAGLLayerCreate();
    if (api == kApiMetal)
        return CreateMetalLayerForView();
    return nullptr;
}

// Each frame the main view presents is copied out to the host window (read in
// the presenting context, which is current while the layer presents).
void ShowInHostWindow(void*, EAGLLayer* layer)
{
    // Kept between calls so that frames of the same size reuse one buffer, at 4 bytes a pixel:
    // 100x50 takes 20000 bytes.
    static std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    EAGLLayerGetDrawableSize(layer, &width, &height);
    if (width <= 0 || height <= 0)
        return;
    pixels.resize(size_t(width) * size_t(height) * 4);
    if (EAGLLayerReadPixels(layer, pixels.data(), width, height))
        UIKitHostWindowShow(pixels.data(), width, height);
}

void DestroyLayer(int api, void* layer)
{
    if (api == kApiOpenGLES2 || api == kApiOpenGLES3)
        EAGLLayerDestroy(static_cast<EAGLLayer*>(layer));
    else if (api == kApiMetal)
        DestroyMetalLayerForView(layer);
}
} // namespace

TavroRenderingView::TavroRenderingView(const UIKitRect& frame) : UIKitView(frame), m_LayerAPI(g_LayerAPI)
{
    SetLayer(CreateLayerFor(m_LayerAPI));
}

TavroRenderingView::~TavroRenderingView()
{
    // Uses the view's own copy of the API, so the layer is destroyed by the counterpart of the
    // call that made it even if InitializeForAPI has since chosen another.
    DestroyLayer(m_LayerAPI, Layer());
}

void TavroRenderingView::InitializeForAPI(int api)
{
    g_LayerAPI = api;
}

int TavroRenderingView::LayerAPI()
{
    return g_LayerAPI;
}

TavroView* TavroView::CreateFromMainScreen()
{
    UIKitScreen* screen = UIKitMainScreen();
    return new TavroView(UIKitRect{0.0, 0.0, screen->width, screen->height}, ScreenPixelScale(*screen));
}

// The base constructor has already made the layer. The scale factor must be set before
// OnUpdateSurfaceSize, which multiplies by it to get pixels.
TavroView::TavroView(const UIKitRect& frame, float scaleFactor) : TavroRenderingView(frame)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    SetContentScaleFactor(scaleFactor);
    if (LayerAPI() == kApiMetal)
        SetMetalLayerFramebufferOnly(Layer(), false);
    else if (Layer() != nullptr && UIKitHostWindowIsOpen())
        EAGLLayerSetPresentCallback(static_cast<EAGLLayer*>(Layer()), &ShowInHostWindow, nullptr);
    OnUpdateSurfaceSize(frame.width, frame.height);
}

// Takes points and hands on pixels, with fractions cut off: 375x667 at scale 2 becomes 750x1334.
// The engine is told the size even if there is no layer, and the orientation it returns replaces
// the stored one.
void TavroView::OnUpdateSurfaceSize(double width, double height)
{
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    const uint32_t pixelWidth = uint32_t(width * ContentScaleFactor());
    const uint32_t pixelHeight = uint32_t(height * ContentScaleFactor());
    m_CurOrientation = TavroSetSurfaceSize(pixelWidth, pixelHeight, m_CurOrientation);
    if (Layer() == nullptr)
        return;
    if (LayerAPI() == kApiMetal)
        SetMetalLayerDrawableSize(Layer(), pixelWidth, pixelHeight);
    else
        EAGLLayerSetDrawableSize(static_cast<EAGLLayer*>(Layer()), int32_t(pixelWidth), int32_t(pixelHeight));
}

void TavroView::LayoutSubviews()
{
    // The comparison has to come before OnUpdateSurfaceSize, which overwrites the remembered size.
    // The drawable is resized on each pass, while the costlier surface rebuild is only requested.
    if (m_SurfaceWidth != Bounds().width || m_SurfaceHeight != Bounds().height)
        m_RecreateView = true;
    OnUpdateSurfaceSize(Bounds().width, Bounds().height);
    for (UIKitView* view : Subviews())
        view->LayoutSubviews();
}

void TavroView::WillRotateToOrientation(int orientation, int fromOrientation)
{
    // With no previous orientation the new one is adopted, clamped to 1 to 4. Otherwise the
    // content is turned by the difference: content at 1 with the interface going from 1 to 3 turns
    // +90 degrees and ends at 3.
    if (fromOrientation == 0)
        m_CurOrientation = ClampInterfaceOrientation(orientation);
    else
        m_CurOrientation = OrientationAfterTransform(
            m_CurOrientation, RotationBetweenOrientations(fromOrientation, orientation));
}

// Does nothing unless a layout flagged a new size. The frame that RecreateGLESSurface runs is not
// presented, so another follows here with presenting allowed.
void TavroView::DidRotate()
{
    if (!m_RecreateView)
        return;
    RecreateGLESSurface();
    if (TavroAppController::EngineReady() && !TavroIsPlayerPaused())
        TavroRunFrame();
}

// Besides the flag, compares the existing surface with the engine's present settings, so a changed
// resolution, depth, MSAA or colour-space setting also leads to a rebuild. Without a surface the
// flag alone decides.
void TavroView::RecreateGLESSurfaceIfNeeded()
{
    DisplayConnection* main = DisplayManager::Instance()->MainDisplay();
    TavroDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr;
    bool needed = m_RecreateView;
    if (surface != nullptr && !needed)
    {
        int32_t width = 0, height = 0;
        TavroGetRenderingResolution(&width, &height);
        needed = surface->targetWidth != uint32_t(width) || surface->targetHeight != uint32_t(height) ||
                 (surface->noDepthAndStencil != 0) != TavroGetDisableDepthAndStencil() ||
                 (g_MsaaSupported && surface->sampleCount != TavroGetMSAASampleCount(0)) ||
                 (surface->srgbEnabled != 0) != TavroUsesLinearColorSpace();
    }
    if (needed)
        RecreateGLESSurface();
}

void TavroView::RecreateGLESSurface()
{
    TavroAppController* controller = GetAppController();
    // Before graphics are ready there is nothing to rebuild, and the request is dropped rather
    // than kept for later.
    if (!TavroAppController::GraphicsReady() || controller == nullptr)
    {
        m_RecreateView = false;
        return;
    }
    RenderingSurfaceParams params;
    params.sampleCount = TavroGetMSAASampleCount(0);
    TavroGetRenderingResolution(&params.renderWidth, &params.renderHeight);
    params.srgbEnabled = TavroUsesLinearColorSpace() ? 1 : 0;
    params.noDepthAndStencil = TavroGetDisableDepthAndStencil() ? 1 : 0;
    params.useTextureCache = 0;
    RenderPluginDelegate* delegate = controller->GetRenderDelegate();
    // The delegate is called on both sides of the rebuild, first with the parameters about to be
    // used and again after the engine has been given the new buffers.
    if (delegate != nullptr)
        delegate->OnBeforeMainDisplaySurfaceRecreate(params);
    DisplayConnection* main = controller->MainDisplay();
    main->RecreateSurface(params);
    if (TavroDisplaySurfaceBase* surface = main->Surface())
        TavroOnGLESSurfaceRecreated(surface->engineColorBuffer, surface->engineDepthBuffer);
    if (delegate != nullptr)
        delegate->OnAfterMainDisplaySurfaceRecreate();
    // Draws into the new surface with presenting suppressed. This is skipped until the engine is
    // ready and while the player is paused.
    if (TavroAppController::EngineReady())
    {
        TavroAppController::SetSuppressPresent(true);
        if (!TavroIsPlayerPaused())
            TavroRunFrame();
        TavroAppController::SetSuppressPresent(false);
    }
    m_RecreateView = false;
}
