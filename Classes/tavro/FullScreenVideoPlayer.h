#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/VideoPlayer.h"
#include "platform/uikit/UIKitAVKit.h"
#include "platform/uikit/UIKitMediaPlayer.h"
#include "platform/uikit/UIKitWebView.h"

// A movie over the game in full screen, through the system's player view
// controller: the game is paused from the start of playback and resumed at
// its end if it is still paused then. Main thread only.

// A transparent view over the movie that ends playback when a touch ends.
class CancelOnTouchView : public UIKitView
{
public:
    explicit CancelOnTouchView(std::function<void()> onTouch);

    void TouchesBegan() {}
    void TouchesMoved() {}
    void TouchesEnded();
    void TouchesCancelled() {}
    // The game view laid out: this view and its subviews take its bounds.
    void OnTavroUpdateViewLayout();

    const UIKitColor& BackgroundColor() const { return m_Background; }

private:
    std::function<void()> m_OnTouch;
    UIKitColor m_Background = UIKitColor::Clear();
};

// The player-layer gravities.
extern const char* const kVideoGravityResizeAspect;     // "AVLayerVideoGravityResizeAspect"
extern const char* const kVideoGravityResizeAspectFill; // "AVLayerVideoGravityResizeAspectFill"

class AVKitVideoPlayback : public VideoPlayerDelegate
{
public:
    // Finds the player view controller class once the framework is there;
    // tries again on every call until it is.
    static bool InitClass();
    static bool IsSupported();
    // Forgets the class found (tests).
    static void ResetClassForTesting();

    // Pauses the engine; the movie starts at the run loop's next turn.
    AVKitVideoPlayback(const std::string& url, const UIKitColor& backgroundColor, bool showControls,
                       const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    void Finish();
    // A gesture's state; 3 is ended.
    void HandleTap(int state);
    // The controller's dismissal: playback is over.
    void AnimationControllerForDismissedController(UIKitViewController* controller);

    void OnPlayerReady() override;
    void OnPlayerDidFinishPlayingVideo() override { Finish(); }
    void OnPlayerError(const char*) override { Finish(); }

    UIKitPlayerViewController* ViewController() const { return m_VideoViewController.get(); }
    VideoPlayer* Player() const { return m_VideoPlayer.get(); }
    CancelOnTouchView* CancelView() const { return m_CancelOnTouchView.get(); }

    // The playback the finishing actions end (set by whoever starts one).
    static AVKitVideoPlayback* Active();
    static void SetActive(AVKitVideoPlayback* playback);

private:
    void ActuallyStartTheMovie(const std::string& url);

    std::unique_ptr<UIKitPlayerViewController> m_VideoViewController;
    std::unique_ptr<VideoPlayer> m_VideoPlayer;
    std::unique_ptr<CancelOnTouchView> m_CancelOnTouchView;
    UIKitColor m_BgColor;
    std::string m_VideoGravity;
    bool m_ShowControls;
    bool m_CancelOnTouch;
    std::shared_ptr<AVKitVideoPlayback*> m_Self; // what the queued start finds, null once gone
};

// The movie player's control styles and scaling modes.
constexpr int64_t kMovieControlStyleNone = 0;
constexpr int64_t kMovieControlStyleFullscreen = 2;
constexpr int64_t kMovieScalingModeAspectFit = 1;
constexpr int64_t kMovieScalingModeAspectFill = 2;

// A movie over the game in full screen through the media-player framework's
// movie player, for systems without the AVKit player. It listens to the
// view controller to follow the game view's layout.
class MPVideoPlayback : public TavroViewControllerListener
{
public:
    // Pauses the engine; the movie starts at the run loop's next turn.
    MPVideoPlayback(const std::string& url, const UIKitColor& backgroundColor, int64_t controlMode,
                    int64_t scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback() override;
    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;

    void Finish();

    unsigned RespondsTo() const override;
    void OnViewControllerNotification(const char* name) override;

    UIKitMPMoviePlayerController* MoviePlayer() const { return m_MoviePlayer.get(); }
    CancelOnTouchView* CancelView() const { return m_CancelOnTouchView.get(); }

    // The playback the finishing actions end (set by whoever starts one).
    static MPVideoPlayback* Active();
    static void SetActive(MPVideoPlayback* playback);

private:
    void ActuallyStartTheMovie(const std::string& url);
    void MoviePlayBackNaturalSizeAvailable();
    void LayoutMovieView();

    std::unique_ptr<UIKitMPMoviePlayerController> m_MoviePlayer;
    std::unique_ptr<CancelOnTouchView> m_CancelOnTouchView;
    UIKitColor m_BgColor;
    int64_t m_ControlMode;
    int64_t m_ScalingMode;
    bool m_CancelOnTouch;
    bool m_Listening = false;
    std::shared_ptr<MPVideoPlayback*> m_Self; // what the queued start finds, null once gone
};

// The hosts of full-screen playback: the application controller's root view,
// root view controller and top-most controller, or, before it has them, the
// key window's root view controller and its view.
UIKitView* VideoPlaybackRootView();
UIKitViewController* VideoPlaybackRootViewController();
UIKitViewController* VideoPlaybackTopMostController();
