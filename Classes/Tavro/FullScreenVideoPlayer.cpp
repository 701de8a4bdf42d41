/*
 * Plays one full-screen video over the game and holds the player paused meanwhile. Constructing a
 * playback pauses the game and queues the start for a later run loop turn; the start builds the
 * view controller and loads the video, and OnPlayerReady presents and plays it. Dismissal, a tap,
 * a touch on the cancel view and destruction all lead to Finish, which tears everything down and
 * resumes the game. The VideoPlayback functions find the views to use, asking the application
 * controller first and the key window second.
 */
#include "Classes/Tavro/FullScreenVideoPlayer.h"

#include "Classes/TavroAppController.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitRunLoop.h"

const char* const kVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const kVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

namespace
{
// Not owned. Finish clears it when the playback that ends is the one registered here.
AVKitVideoPlayback* g_ActiveAVKitPlayback = nullptr;
bool g_PlayerViewControllerClassFound = false;

UIKitViewController* KeyWindowRoot()
{
    UIKitWindow* window = UIKitKeyWindow();
    return window != nullptr ? window->RootViewController() : nullptr;
}

// The player view controller turns as the game's root controller allows.
unsigned RootControllerOrientations(UIKitViewController*)
{
    UIKitViewController* root = VideoPlaybackRootViewController();
    return root != nullptr ? root->SupportedInterfaceOrientations() : 30;
}
} // namespace

// Falls back to the key window when there is no application controller or it has no root view yet.
// The result can be null, which callers must check.
UIKitView* VideoPlaybackRootView()
{
    if (TavroAppController* app = GetAppController(); app != nullptr && app->RootView() != nullptr)
        return app->RootView();
    UIKitViewController* root = KeyWindowRoot();
    return root != nullptr ? root->View() : nullptr;
}

UIKitViewController* VideoPlaybackRootViewController()
{
    if (TavroAppController* app = GetAppController(); app != nullptr && app->RootViewController() != nullptr)
        return app->RootViewController();
    return KeyWindowRoot();
}

// In the fallback, follows the chain of presented controllers from the key window's root to the
// last one, which presents nothing itself.
UIKitViewController* VideoPlaybackTopMostController()
{
    if (TavroAppController* app = GetAppController(); app != nullptr && app->TopMostController() != nullptr)
        return app->TopMostController();
    UIKitViewController* controller = KeyWindowRoot();
    while (controller != nullptr && controller->PresentedViewController() != nullptr)
        controller = controller->PresentedViewController();
    return controller;
}

// Covers the root view's bounds, or starts with an empty rectangle when there is no root view.
CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch)
    : UIKitView(VideoPlaybackRootView() != nullptr ? VideoPlaybackRootView()->Bounds() : UIKitRect{}),
      m_OnTouch(std::move(onTouch))
{
}

void CancelOnTouchView::TouchesEnded()
{
    if (m_OnTouch)
        m_OnTouch();
}

// Subviews are given the root's bounds too, so they fill this view after a rotation. Without a
// root view the old frames stay.
void CancelOnTouchView::OnTavroUpdateViewLayout()
{
    UIKitView* root = VideoPlaybackRootView();
    if (root == nullptr)
        return;
    SetFrame(root->Bounds());
    for (UIKitView* subview : Subviews())
        subview->SetFrame(root->Bounds());
}

// Remembers success only: after a failure the bundle is unloaded and the next call tries again.
// The flag also keeps the orientation method from being replaced a second time.
bool AVKitVideoPlayback::InitClass()
{
    if (g_PlayerViewControllerClassFound)
        return true;
    if (UIKitLoadFrameworkBundle(kUIKitAVKitBundlePath) &&
        UIKitIsFrameworkClassLoaded(kUIKitPlayerViewControllerClass))
    {
        g_PlayerViewControllerClassFound = true;
        UIKitClassReplaceMethod(kUIKitPlayerViewControllerClass, kUIKitSelectorSupportedInterfaceOrientations,
                                reinterpret_cast<UIKitMethod>(&RootControllerOrientations));
        return true;
    }
    UIKitUnloadFrameworkBundle(kUIKitAVKitBundlePath);
    return false;
}

void AVKitVideoPlayback::ResetClassForTesting()
{
    g_PlayerViewControllerClassFound = false;
}

bool AVKitVideoPlayback::IsSupported()
{
    return InitClass();
}

AVKitVideoPlayback* AVKitVideoPlayback::Active()
{
    return g_ActiveAVKitPlayback;
}

// The constructor does not register the playback. The cancel view's touch ends whatever is
// registered here, so without this call the touch has no effect.
void AVKitVideoPlayback::SetActive(AVKitVideoPlayback* playback)
{
    g_ActiveAVKitPlayback = playback;
}

AVKitVideoPlayback::AVKitVideoPlayback(const std::string& url, const UIKitColor& backgroundColor,
                                       bool showControls, const std::string& videoGravity, bool cancelOnTouch)
    : m_BgColor(backgroundColor), m_VideoGravity(videoGravity), m_ShowControls(showControls),
      m_CancelOnTouch(cancelOnTouch), m_Self(std::make_shared<AVKitVideoPlayback*>(this))
{
    TavroSetPlayerPaused(1);
    // The queued start holds a weak pointer, so a playback destroyed before that turn is not
    // touched: the lock fails or the stored pointer is already null.
    std::weak_ptr<AVKitVideoPlayback*> self = m_Self;
    UIKitRunLoop::Main().PerformAfterDelay(0.0,
                                           [self, url]
                                           {
                                               auto alive = self.lock();
                                               if (alive != nullptr && *alive != nullptr)
                                                   (*alive)->ActuallyStartTheMovie(url);
                                           });
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    *m_Self = nullptr;
    Finish();
}

// The delegate is set before LoadVideo, so that a ready event raised by the load reaches
// OnPlayerReady.
void AVKitVideoPlayback::ActuallyStartTheMovie(const std::string& url)
{
    InitClass();
    m_VideoViewController = std::make_unique<UIKitPlayerViewController>();
    m_VideoViewController->SetShowsPlaybackControls(m_ShowControls);
    m_VideoViewController->SetVideoGravity(m_VideoGravity);
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = std::make_unique<CancelOnTouchView>(
            []
            {
                if (AVKitVideoPlayback* active = Active())
                    active->Finish();
            });
        m_VideoViewController->View()->AddSubview(m_CancelOnTouchView.get());
    }
    m_VideoPlayer = std::make_unique<VideoPlayer>();
    m_VideoPlayer->delegate = this;
    m_VideoPlayer->LoadVideo(url);
}

void AVKitVideoPlayback::OnPlayerReady()
{
    // A ready event can arrive after Finish has released the controller and the player; it is then
    // ignored.
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    m_VideoViewController->SetPlayer(m_VideoPlayer->Player());
    double width = 0.0, height = 0.0;
    m_VideoPlayer->VideoSize(width, height);
    // The video's size is known only now. Plain aspect gravity is raised to aspect fill when
    // CheckScalingModeAspectFill accepts the video and root view sizes; another gravity chosen by
    // the caller is kept.
    if (UIKitView* root = VideoPlaybackRootView();
        root != nullptr &&
        VideoPlayer::CheckScalingModeAspectFill(width, height, root->Bounds().width, root->Bounds().height) &&
        m_VideoViewController->VideoGravity() == kVideoGravityResizeAspect)
        m_VideoViewController->SetVideoGravity(kVideoGravityResizeAspectFill);
    m_VideoPlayer->PlayVideoPlayer();
    UIKitViewController* top = VideoPlaybackTopMostController();
    if (top != m_VideoViewController.get() && !m_VideoViewController->IsBeingPresented())
        m_VideoViewController->PresentFrom(top);
}

void AVKitVideoPlayback::AnimationControllerForDismissedController(UIKitViewController*)
{
    Finish();
}

void AVKitVideoPlayback::HandleTap(int state)
{
    if (m_CancelOnTouch && state == 3)
        Finish();
}

// May run more than once for a playback, for example on dismissal and again from the destructor.
// The pointers are null after the first pass, so later passes skip the teardown, but they still
// resume a paused player.
void AVKitVideoPlayback::Finish()
{
    // Dismisses only when this controller is on top and not already on its way out. This has to
    // come before the reset below, while the controller can still be compared.
    if (m_VideoViewController != nullptr && VideoPlaybackTopMostController() == m_VideoViewController.get() &&
        !m_VideoViewController->IsBeingDismissed())
        m_VideoViewController->Dismiss();
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->RemoveFromSuperview();
    if (m_VideoPlayer != nullptr)
    {
        m_VideoPlayer->UnloadPlayer();
        m_VideoPlayer->delegate = nullptr;
    }
    // The player's own event or the view's touch may be what is running:
    // both go at the next turn.
    CancelOnTouchView* view = m_CancelOnTouchView.release();
    // Ownership moves to the queued block through raw pointers, which leaves both members null at
    // once and lets the current call return through objects that still exist.
    VideoPlayer* player = m_VideoPlayer.release();
    if (view != nullptr || player != nullptr)
        UIKitRunLoop::Main().DispatchAsync(
            [view, player]
            {
                delete view;
                delete player;
            });
    m_VideoViewController.reset();
    if (g_ActiveAVKitPlayback == this)
        g_ActiveAVKitPlayback = nullptr;
    if (TavroIsPlayerPaused())
        TavroSetPlayerPaused(0);
}
