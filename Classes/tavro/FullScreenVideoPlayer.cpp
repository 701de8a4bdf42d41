/*
 * Plays a video full screen in front of the game, either in a presented player view controller fed
 * by a VideoPlayer or in a movie player whose view is added to the game's root view. Constructing
 * a playback pauses the game and leaves the real start to a callback on the main run loop. From
 * then on player events, notifications and touches drive it, and they end it through Finish, which
 * takes the player down, clears the active pointer and resumes the game. Finish can run from
 * inside an event of the very object it removes, so it hands the player and the touch view to the
 * run loop for deletion.
 */
#include "Classes/tavro/FullScreenVideoPlayer.h"

#include "Classes/TavroAppController.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitRunLoop.h"

// AVFoundation's own names for the layer gravities. They go to the player view controller as they
// are, so the spelling must stay.
const char* const kVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const kVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

namespace
{
// Neither pointer owns its playback. SetActive stores them and Finish clears them; the touch
// callbacks find their playback through them.
AVKitVideoPlayback* g_ActiveAVKitPlayback = nullptr;
MPVideoPlayback* g_ActiveMPPlayback = nullptr;
// Set once the framework is loaded and its orientation method replaced, so that InitClass does
// both only once. A failure is not remembered, and the next call tries again.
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

// The app controller's view comes first, and the key window's root is used when there is no app
// controller or it has no view yet. The result can still be null, so callers check it.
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

UIKitViewController* VideoPlaybackTopMostController()
{
    if (TavroAppController* app = GetAppController(); app != nullptr && app->TopMostController() != nullptr)
        return app->TopMostController();
    UIKitViewController* controller = KeyWindowRoot();
    // Follows the chain of presented controllers to its end: if the root presents A and A presents
    // B, the result is B. With no key window the loop does not run and the result is null.
    while (controller != nullptr && controller->PresentedViewController() != nullptr)
        controller = controller->PresentedViewController();
    return controller;
}

// Without a root view the frame starts as an empty rectangle, and a later layout update gives it
// the root's size.
CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch)
    : UIKitView(VideoPlaybackRootView() != nullptr ? VideoPlaybackRootView()->Bounds() : UIKitRect{}),
      m_OnTouch(std::move(onTouch))
{
}

void CancelOnTouchView::TouchesEnded()
{
    // An empty std::function must not be called. The callbacks installed below run Finish, which
    // removes this very view while its touch is still being handled.
    if (m_OnTouch)
        m_OnTouch();
}

void CancelOnTouchView::OnTavroUpdateViewLayout()
{
    UIKitView* root = VideoPlaybackRootView();
    if (root == nullptr)
        return;
    SetFrame(root->Bounds());
    // In the movie player case the movie view is a child of this view, so it has to be resized
    // along with it.
    for (UIKitView* subview : Subviews())
        subview->SetFrame(root->Bounds());
}

bool AVKitVideoPlayback::InitClass()
{
    if (g_PlayerViewControllerClassFound)
        return true;
    // Loading the bundle is not enough: the class must be present too, because its method is
    // replaced next. If either check fails, the bundle is unloaded again.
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
    // Resets the flag alone. The bundle stays loaded and the method stays replaced until InitClass
    // goes through its steps again.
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
    // The callback holds a weak pointer to a cell containing this playback's address. If the
    // playback is destroyed before the callback runs, the lock fails or the cell holds null, and
    // no movie starts. The url is captured by value because the caller's string may be gone by
    // then.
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

// Builds the controller and starts loading, but shows nothing yet: OnPlayerReady presents the
// controller once the video can play.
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
                // Goes through the active pointer instead of capturing this, so a touch that
                // arrives after Finish has cleared it does nothing.
                if (AVKitVideoPlayback* active = Active())
                    active->Finish();
            });
        m_VideoViewController->View()->AddSubview(m_CancelOnTouchView.get());
    }
    m_VideoPlayer = std::make_unique<VideoPlayer>();
    // Set before LoadVideo so that events raised from the start of loading already have a
    // receiver.
    m_VideoPlayer->delegate = this;
    m_VideoPlayer->LoadVideo(url);
}

void AVKitVideoPlayback::OnPlayerReady()
{
    // Finish leaves both pointers null, so a ready event after it has nothing to show.
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    m_VideoViewController->SetPlayer(m_VideoPlayer->Player());
    double width = 0.0, height = 0.0;
    m_VideoPlayer->VideoSize(width, height);
    // Switches to aspect fill only if the video's size passes the check against the root view and
    // the gravity is still plain aspect. Any other gravity chosen by the caller is kept.
    if (UIKitView* root = VideoPlaybackRootView();
        root != nullptr &&
        VideoPlayer::CheckScalingModeAspectFill(width, height, root->Bounds().width, root->Bounds().height) &&
        m_VideoViewController->VideoGravity() == kVideoGravityResizeAspect)
        m_VideoViewController->SetVideoGravity(kVideoGravityResizeAspectFill);
    m_VideoPlayer->PlayVideoPlayer();
    UIKitViewController* top = VideoPlaybackTopMostController();
    // Keeps a repeated ready event from presenting the controller a second time.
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

// May be called again, and also before the movie has started: each step checks its own pointer, so
// a repeated call finds nothing left to take down.
void AVKitVideoPlayback::Finish()
{
    // Finish also runs from a dismissal the controller began itself, so it dismisses only a
    // controller that is on top and not already on its way out.
    if (m_VideoViewController != nullptr && VideoPlaybackTopMostController() == m_VideoViewController.get() &&
        !m_VideoViewController->IsBeingDismissed())
        m_VideoViewController->Dismiss();
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->RemoveFromSuperview();
    if (m_VideoPlayer != nullptr)
    {
        m_VideoPlayer->UnloadPlayer();
        // The player lives on until the queued deletion, and without a delegate it can no longer
        // call into this playback.
        m_VideoPlayer->delegate = nullptr;
    }
    // The player's own event or the view's touch may be what is running:
    // both go at the next turn.
    CancelOnTouchView* view = m_CancelOnTouchView.release();
    VideoPlayer* player = m_VideoPlayer.release();
    // The callback takes over both raw pointers and uses nothing of this playback, which may
    // itself be destroyed before the callback runs, as when the destructor called Finish.
    if (view != nullptr || player != nullptr)
        UIKitRunLoop::Main().DispatchAsync(
            [view, player]
            {
                delete view;
                delete player;
            });
    m_VideoViewController.reset();
    // Another playback may have become active in the meantime, and its pointer must survive.
    if (g_ActiveAVKitPlayback == this)
        g_ActiveAVKitPlayback = nullptr;
    if (TavroIsPlayerPaused())
        TavroSetPlayerPaused(0);
}

MPVideoPlayback* MPVideoPlayback::Active()
{
    return g_ActiveMPPlayback;
}

void MPVideoPlayback::SetActive(MPVideoPlayback* playback)
{
    g_ActiveMPPlayback = playback;
}

MPVideoPlayback::MPVideoPlayback(const std::string& url, const UIKitColor& backgroundColor,
                                 int64_t controlMode, int64_t scalingMode, bool cancelOnTouch)
    : m_BgColor(backgroundColor), m_ControlMode(controlMode), m_ScalingMode(scalingMode),
      m_CancelOnTouch(cancelOnTouch), m_Self(std::make_shared<MPVideoPlayback*>(this))
{
    TavroSetPlayerPaused(1);
    // Layout notifications can arrive from here on, before the movie player exists, which is why
    // LayoutMovieView checks for it. m_Listening records the registration so that it is undone
    // once.
    TavroAddViewControllerListener(this);
    m_Listening = true;
    std::weak_ptr<MPVideoPlayback*> self = m_Self;
    UIKitRunLoop::Main().PerformAfterDelay(0.0,
                                           [self, url]
                                           {
                                               auto alive = self.lock();
                                               if (alive != nullptr && *alive != nullptr)
                                                   (*alive)->ActuallyStartTheMovie(url);
                                           });
}

MPVideoPlayback::~MPVideoPlayback()
{
    *m_Self = nullptr;
    Finish();
    if (m_Listening)
        TavroRemoveViewControllerListener(this);
}

unsigned MPVideoPlayback::RespondsTo() const
{
    return 1u; // the first name: the view laid out its subviews
}

void MPVideoPlayback::OnViewControllerNotification(const char* name)
{
    // Compares the text, not the pointers. The name must not be null, since a std::string is built
    // from it.
    if (std::string(name) == kViewControllerNotificationNames[0])
        LayoutMovieView();
}

void MPVideoPlayback::LayoutMovieView()
{
    UIKitView* root = VideoPlaybackRootView();
    // A frame is given in the parent's coordinates, so the root's bounds, not its frame, make the
    // movie view fill it.
    if (m_MoviePlayer != nullptr && root != nullptr)
        m_MoviePlayer->View()->SetFrame(root->Bounds());
}

void MPVideoPlayback::ActuallyStartTheMovie(const std::string& url)
{
    m_MoviePlayer = std::make_unique<UIKitMPMoviePlayerController>(url);
    UIKitMPMoviePlayerController* player = m_MoviePlayer.get();
    player->SetBackgroundViewColor(m_BgColor);
    player->PrepareToPlay();
    player->SetControlStyle(m_ControlMode);
    player->SetScalingMode(m_ScalingMode);

    UIKitNotificationCenter& center = UIKitNotificationCenter::Default();
    // Turns a member function into a notification handler that runs only for this movie player.
    // The centre is shared, so another player's notification of the same name arrives here too and
    // is dropped. The inner lambda copies what it needs because it outlives this function.
    auto fromPlayer = [this, player](void (MPVideoPlayback::*handler)())
    {
        return [this, player, handler](const UIKitNotification& notification)
        {
            if (notification.object == player)
                (this->*handler)();
        };
    };
    center.AddObserver(this, kMPMoviePlayerPlaybackDidFinishNotification,
                       fromPlayer(&MPVideoPlayback::Finish));
    center.AddObserver(this, kMPMoviePlayerDidExitFullscreenNotification,
                       fromPlayer(&MPVideoPlayback::Finish));
    // A source type of 0 ends the playback as soon as it is reported; any other value lets it go
    // on. The media types below are treated the same way.
    center.AddObserver(this, kMPMovieSourceTypeAvailableNotification,
                       [this, player](const UIKitNotification& notification)
                       {
                           if (notification.object == player && player->SourceType() == 0)
                               Finish();
                       });
    center.AddObserver(this, kMPMovieMediaTypesAvailableNotification,
                       [this, player](const UIKitNotification& notification)
                       {
                           if (notification.object == player && player->MediaTypes() == 0)
                               Finish();
                       });
    center.AddObserver(this, kMPMovieNaturalSizeAvailableNotification,
                       fromPlayer(&MPVideoPlayback::MoviePlayBackNaturalSizeAvailable));
    // This one comes from the audio session, not from the movie player, so the sender is not
    // compared. A route change such as unplugged headphones can pause playback, and Play sets it
    // going again.
    center.AddObserver(this, kAVAudioSessionRouteChangeNotification,
                       [this](const UIKitNotification&)
                       {
                           if (m_MoviePlayer != nullptr)
                               m_MoviePlayer->Play();
                       });

    UIKitView* root = VideoPlaybackRootView();
    if (root != nullptr)
        player->View()->SetFrame(root->Bounds());
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = std::make_unique<CancelOnTouchView>(
            []
            {
                if (MPVideoPlayback* active = Active())
                    active->Finish();
            });
        // Here the movie view sits inside the touch view and only the touch view is added to the
        // root; otherwise the movie view goes directly under the root.
        m_CancelOnTouchView->AddSubview(player->View());
        if (root != nullptr)
            root->AddSubview(m_CancelOnTouchView.get());
    }
    else if (root != nullptr)
        root->AddSubview(player->View());
}

// The natural size is not known when the movie is set up, so the choice of aspect fill waits for
// this notification. Only a player still in aspect fit is changed.
void MPVideoPlayback::MoviePlayBackNaturalSizeAvailable()
{
    UIKitView* root = VideoPlaybackRootView();
    if (m_MoviePlayer == nullptr || root == nullptr)
        return;
    if (VideoPlayer::CheckScalingModeAspectFill(m_MoviePlayer->NaturalWidth(), m_MoviePlayer->NaturalHeight(),
                                                root->Bounds().width, root->Bounds().height) &&
        m_MoviePlayer->ScalingMode() == kMovieScalingModeAspectFit)
        m_MoviePlayer->SetScalingMode(kMovieScalingModeAspectFill);
}

void MPVideoPlayback::Finish()
{
    // Skipped when the movie never started or has already been taken down. The steps after the
    // block still run, so a playback ended early also stops listening and resumes the game.
    if (m_MoviePlayer != nullptr)
    {
        // Must come before Pause and Stop: a notification they cause would otherwise enter Finish
        // again while m_MoviePlayer is still set. One call drops all the observers registered
        // under this playback.
        UIKitNotificationCenter::Default().RemoveObserver(this);
        m_MoviePlayer->View()->RemoveFromSuperview();
        if (m_CancelOnTouchView != nullptr)
            m_CancelOnTouchView->RemoveFromSuperview();
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
        // The movie player's notification or the view's touch may be what is
        // running: both go at the next turn.
        UIKitMPMoviePlayerController* player = m_MoviePlayer.release();
        CancelOnTouchView* view = m_CancelOnTouchView.release();
        UIKitRunLoop::Main().DispatchAsync(
            [player, view]
            {
                delete player;
                delete view;
            });
    }
    if (g_ActiveMPPlayback == this)
        g_ActiveMPPlayback = nullptr;
    if (m_Listening)
    {
        TavroRemoveViewControllerListener(this);
        m_Listening = false;
    }
    if (TavroIsPlayerPaused())
        TavroSetPlayerPaused(0);
}
