// The view-handling half of the application controller: window content, the
// root view controller, the game UI and interface reorientation.
#include <string>

#include "Classes/TavroAppController.h"
#include "Classes/ui/KeyboardDelegate.h"
#include "Classes/ui/OrientationSupport.h"
#include "Classes/ui/SplashScreen.h"
#include "Classes/ui/TavroView.h"
#include "Classes/ui/TavroViewControllerBaseIos.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitView.h"

TavroView* TavroAppController::CreateTavroView()
{
    return TavroView::CreateFromMainScreen();
}

TavroViewControllerBase* TavroAppController::CreateAutorotatingTavroViewController()
{
    return new TavroDefaultViewController();
}

// Rejects numbers outside 1 to 4 with an assertion and returns null, so callers have to cope with
// a null result if the assertion returns.
TavroViewControllerBase* TavroAppController::CreateTavroViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        UIKitAssertionFailure("bad UIInterfaceOrientation provided");
        return nullptr;
    }
    return new TavroFixedOrientationViewController(orientation);
}

TavroViewControllerBase* TavroAppController::CreateRootViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        UIKitAssertionFailure("Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    // A reference into the array, so the assignment below stores the new controller for later
    // calls. Slots 1 to 4 hold the fixed controllers, and slot 0 is kept for the autorotating one.
    TavroViewControllerBase*& slot = m_ViewControllerForOrientation[orientation];
    if (slot == nullptr)
        slot = CreateTavroViewControllerForOrientation(orientation);
    return slot;
}

// Picks the controller by the engine's mode: the shared autorotating one, or the fixed one for the
// requested orientation, with an out-of-range request taken as 1.
TavroViewControllerBase* TavroAppController::CreateRootViewController()
{
    TavroViewControllerBase* controller = nullptr;
    if (TavroIsAutorotating())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0] = CreateAutorotatingTavroViewController();
        controller = m_ViewControllerForOrientation[0];
    }
    else
        controller =
            CreateRootViewControllerForOrientation(ClampInterfaceOrientation(TavroGetRequestedOrientation()));
    // 0 means no orientation has been set yet, so the first controller supplies the starting one.
    // This path uses m_TavroView, which must therefore exist already.
    if (m_CurOrientation == 0 && controller != nullptr)
        UpdateAppOrientation(CurrentControllerOrientation(*controller));
    return controller;
}

// Makes the game view the root view and hands it to the controller. The window is not touched
// here; it receives this controller in ShowGameUI or TransitionToViewController.
void TavroAppController::WillStartWithViewController(UIKitViewController* controller)
{
    m_TavroView->SetContentScaleFactor(ScreenPixelScale(*UIKitMainScreen()));
    m_TavroView->SetAutoresizingMask(18);
    m_RootView = m_TavroView;
    controller->SetView(m_RootView);
    controller->SetWantsFullScreenLayout(true);
}

void TavroAppController::TransitionToViewController(UIKitViewController* controller)
{
    // The outgoing controller gives up the view before the new one takes it, so the two don't hold
    // it together. If both are the same controller, its view is left in place.
    if (m_RootController != nullptr && m_RootController != controller)
        m_RootController->SetView(nullptr);
    controller->SetView(m_RootView);
    m_RootController = controller;
    m_Window->SetRootViewController(controller);
    // This layout pass lets the game view notice a changed size and mark its surface for
    // rebuilding, which DidRotate then acts on.
    m_RootView->LayoutSubviews();
}

void TavroAppController::UpdateAppOrientation(int orientation)
{
    m_CurOrientation = orientation;
    // A previous orientation of 0 makes the view adopt the new one outright instead of turning its
    // content from an old one.
    m_TavroView->WillRotateToOrientation(orientation, 0);
    m_TavroView->DidRotate();
}

void TavroAppController::InterfaceWillChangeOrientationTo(int orientation)
{
    // The old value must be read before it is overwritten, since the view works out its turn from
    // the pair.
    const int old = int(m_CurOrientation);
    m_CurOrientation = orientation;
    m_TavroView->WillRotateToOrientation(orientation, old);
}

void TavroAppController::InterfaceDidChangeOrientationFrom(int)
{
    m_TavroView->DidRotate();
}

void TavroAppController::OrientInterface(int orientation)
{
    const bool autorotatingRoot =
        m_RootController != nullptr && m_RootController == m_ViewControllerForOrientation[0];
    // An autorotating root has to be replaced even if the orientation is unchanged: a request for
    // 3 while it already shows 3 still swaps slot 0 for slot 3.
    if (orientation == m_CurOrientation && !autorotatingRoot)
        return;
    if (EngineReady())
        TavroFinishRendering();
    KeyboardDelegate::StartReorientation();
    UIKitTransactionBegin();
    const int old = int(m_CurOrientation);
    // The order matters: the view first learns its new content orientation, the transition then
    // lays it out, and the final call rebuilds the surface if that layout found a new size.
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(old);
    UIKitSetStatusBarOrientation(orientation);
    UIKitTransactionCommit();
    KeyboardDelegate::FinishReorientation();
}

void TavroAppController::CheckOrientationRequest()
{
    if (TavroIsAutorotating())
    {
        // Before any controller exists both pointers are null and compare equal, hence the
        // separate null test. Once the autorotating controller is the root, repeated calls do
        // nothing.
        if (m_RootController != m_ViewControllerForOrientation[0] || m_RootController == nullptr)
        {
            TransitionToViewController(CreateRootViewController());
            TavroAttemptRotationToDeviceOrientation();
        }
        return;
    }
    OrientTavro(ClampInterfaceOrientation(TavroGetRequestedOrientation()));
}

// Follows the chain of presented controllers to its end. The result is null if there is no window
// or the window has no root controller.
UIKitViewController* TavroAppController::TopMostController() const
{
    UIKitViewController* controller = m_Window != nullptr ? m_Window->RootViewController() : nullptr;
    while (controller != nullptr && controller->PresentedViewController() != nullptr)
        controller = controller->PresentedViewController();
    return controller;
}

void TavroAppController::CreateUI()
{
    if (m_TavroView == nullptr)
        UIKitAssertionFailure("_tavroView should be inited at this point");
    if (m_Window == nullptr)
        UIKitAssertionFailure("_window should be inited at this point");
    // Building the root controller and its view needs both objects, so the method stops here even
    // if the assertions above return.
    if (m_TavroView == nullptr || m_Window == nullptr)
        return;
    m_RootController = CreateRootViewController();
    if (m_RootController != nullptr)
        WillStartWithViewController(m_RootController);
    if (m_RootView == nullptr)
        UIKitAssertionFailure("_rootView  should be inited at this point");
    if (m_RootController == nullptr)
        UIKitAssertionFailure("_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    UIKitSetAnimationsEnabled(false);
    // The splash must exist before the indicator, which takes SplashScreen::Instance() as its
    // parent.
    ShowSplashScreen(m_Window);
    // -1 means no indicator: if the lookup leaves it untouched, ShowActivityIndicator returns at
    // once.
    int64_t indicatorStyle = -1;
    UIKitInfoPlistGetInteger("Tavro_LoadingActivityIndicatorStyle", indicatorStyle);
    ShowActivityIndicator(SplashScreen::Instance(), int(indicatorStyle));
}

// Swaps the splash for the game view. The indicator goes first, as it is a child of the splash and
// points to it; animations, switched off in CreateUI, come back on at the end.
void TavroAppController::ShowGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    m_TavroView->RecreateGLESSurface();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView);
    MarkEngineReady();
    // The first frame runs with presenting suppressed, and Repaint follows once presenting is
    // allowed again. A paused player skips that frame.
    SetSuppressPresent(true);
    if (!TavroIsPlayerPaused())
        TavroRunFrame();
    SetSuppressPresent(false);
    Repaint();
    UIKitSetAnimationsEnabled(true);
}
