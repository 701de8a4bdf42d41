/*
 * Plays small generated movies through the two full-screen players, AVKitVideoPlayback and
 * MPVideoPlayback, and checks how they are shown, how they end and what they do to the game's
 * pause state. Both pause the game in the constructor but start at the next turn of the main run
 * loop; the AVKit one needs a further turn to load its movie, so tests turn the loop before
 * looking. At its end a playback drops its player and views, and resumes the game if it is still
 * paused. Time comes from a stepped clock, so no test waits for real playback.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/tavro/FullScreenVideoPlayer.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/settings/BuildSettings.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// A duration of 2 at a timescale of 1 makes a movie of two seconds, which is why advancing the
// clock by 2.5 passes its end. The payload is a constant byte, as these tests look at size and
// timing, not at the picture.
std::string Movie(uint32_t width, uint32_t height)
{
    UIKitMovieHeader header;
    header.width = width;
    header.height = height;
    header.timescale = 1;
    header.duration = 2;
    const std::vector<uint8_t> bytes =
        UIKitMovieEncode(header, {0, 1}, [](uint32_t, size_t) { return uint8_t(9); });
    return std::string(bytes.begin(), bytes.end());
}

class Controller : public UIKitViewController
{
public:
    unsigned SupportedInterfaceOrientations() override { return 2; } // portrait only
};

// A 16:9 game in the key window, the engine running, movies of 16:9 and 4:3.
class FullScreenVideoTest : public ::testing::Test
{
protected:
    // The window has its root controller and is key before a test body runs. The AVKit movie is
    // later expected on m_Root as a presented controller, the MediaPlayer one as a subview of
    // m_RootView.
    void SetUp() override
    {
        SetManagerPtrInTable(kManagerBuildSettings, &m_Settings);
        SetPlayerPause(PlayerPauseState::kRunning, false);
        m_Root.SetView(&m_RootView);
        m_Window.SetRootViewController(&m_Root);
        m_Window.MakeKeyAndVisible();
        WriteTestFile(m_Folder / "wide.mov", Movie(16, 9));
        WriteTestFile(m_Folder / "square.mov", Movie(4, 3));
    }
    void TearDown() override
    {
        // Work still queued runs while the window, the views and the folder exist; the pause state
        // is reset after it, so a late change cannot reach the next test.
        Turn();
        SetPlayerPause(PlayerPauseState::kRunning, false);
        SetManagerPtrInTable(kManagerBuildSettings, nullptr);
        // Put back here too, in case the first test ends early with AVKit marked as missing.
        UIKitSetAVKitInstalled(true);
    }
    static void Turn() { UIKitRunLoop::Main().RunOnce(0.0); }
    // RunOnce may return before the given time, so it is called until the clock gets there. The
    // loop ends only because running the loop moves the stepped clock on. The last Turn runs work
    // that is due at the final time.
    static void Advance(double seconds)
    {
        const double until = UIKitNow() + seconds;
        while (UIKitNow() < until)
            UIKitRunLoop::Main().RunOnce(until);
        Turn();
    }
    std::string URL(const char* name) const { return "file://" + (m_Folder / name); }

    // Declared first, so the stepped time is in place before the window and views are built and
    // goes away after them.
    UIKitSteppedClock m_Clock{50.0};
    BuildSettings m_Settings{kMemBaseObject, kCreateObjectFromNonMainThread};
    UIKitWindow m_Window{UIKitRect{0.0, 0.0, 1280.0, 720.0}};
    UIKitView m_RootView{UIKitRect{0.0, 0.0, 1280.0, 720.0}};
    Controller m_Root;
    TemporaryFolder m_Folder;
};

TEST_F(FullScreenVideoTest, ThePlayerClassIsTriedAgainUntilTheFrameworkIsThere)
{
    // The class found is cached for the whole process; without this reset an earlier lookup would
    // hide the loads counted below.
    AVKitVideoPlayback::ResetClassForTesting();
    UIKitSetAVKitInstalled(false);
    const int loads = UIKitFrameworkLoadCount();
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    // A failed lookup is not cached: two calls make two loads. Once installed, the third call
    // loads and caches, and the fourth adds nothing, which gives the total of 3 below.
    EXPECT_EQ(UIKitFrameworkLoadCount(), loads + 2);
    UIKitSetAVKitInstalled(true);
    EXPECT_TRUE(AVKitVideoPlayback::IsSupported());
    EXPECT_TRUE(AVKitVideoPlayback::IsSupported());
    EXPECT_EQ(UIKitFrameworkLoadCount(), loads + 3) << "found once, never looked up again";
    UIKitPlayerViewController controller;
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 2u) << "as the game's root controller";
}

TEST_F(FullScreenVideoTest, AMoviePausesTheGameUntilItEnds)
{
    AVKitVideoPlayback playback(URL("wide.mov"), UIKitColor::Clear(), false, kVideoGravityResizeAspect,
                                false);
    EXPECT_TRUE(TavroIsPlayerPaused());
    EXPECT_EQ(playback.ViewController(), nullptr) << "starts at the next turn";
    Turn();
    ASSERT_NE(playback.ViewController(), nullptr);
    EXPECT_FALSE(playback.ViewController()->ShowsPlaybackControls());
    Turn(); // the movie loaded
    UIKitPlayerViewController* controller = playback.ViewController();
    EXPECT_EQ(m_Root.PresentedViewController(), controller);
    // Aspect fit was asked for, but 1280 / 720 equals 16 / 9, so filling the screen crops nothing
    // and the playback switches to it.
    EXPECT_EQ(controller->VideoGravity(), kVideoGravityResizeAspectFill) << "16:9 on a 16:9 screen";
    ASSERT_NE(playback.Player(), nullptr);
    EXPECT_TRUE(playback.Player()->IsPlaying());

    Advance(2.5);
    EXPECT_EQ(playback.ViewController(), nullptr);
    EXPECT_EQ(m_Root.PresentedViewController(), nullptr);
    EXPECT_FALSE(TavroIsPlayerPaused());
}

TEST_F(FullScreenVideoTest, ATouchEndsACancellableMovieAndOtherAspectRatiosKeepAspectFit)
{
    // The last argument makes the movie cancellable by touch. 4 / 3 differs from the screen's 16 /
    // 9, so filling would crop and the gravity asked for stays.
    AVKitVideoPlayback playback(URL("square.mov"), UIKitColor::White(), true, kVideoGravityResizeAspect,
                                true);
    AVKitVideoPlayback::SetActive(&playback);
    // The first turn creates the controller, the second handles the loaded movie.
    Turn();
    Turn();
    ASSERT_NE(playback.ViewController(), nullptr);
    EXPECT_EQ(playback.ViewController()->VideoGravity(), kVideoGravityResizeAspect);
    CancelOnTouchView* cancel = playback.CancelView();
    ASSERT_NE(cancel, nullptr);
    // The cancel view lies inside the player's own view at full width, so it takes the touches
    // there.
    EXPECT_EQ(cancel->Superview(), playback.ViewController()->View());
    EXPECT_EQ(cancel->Frame().width, 1280.0);

    cancel->TouchesBegan();
    cancel->TouchesMoved();
    cancel->TouchesCancelled();
    EXPECT_NE(playback.ViewController(), nullptr) << "only an ended touch counts";
    cancel->TouchesEnded();
    EXPECT_EQ(playback.ViewController(), nullptr);
    EXPECT_EQ(AVKitVideoPlayback::Active(), nullptr);
    EXPECT_FALSE(TavroIsPlayerPaused());
}

TEST_F(FullScreenVideoTest, EndingResumesTheGameOnlyWhenItIsStillPaused)
{
    {
        // A missing file is noticed only when loading fails, so the constructor still pauses the
        // game and the failure has to resume it.
        AVKitVideoPlayback missing(URL("missing.mov"), UIKitColor::Clear(), true, kVideoGravityResizeAspect,
                                   false);
        Turn();
        Turn(); // the load failed: playback is over
        EXPECT_EQ(missing.ViewController(), nullptr);
        EXPECT_FALSE(TavroIsPlayerPaused());
    }

    AVKitVideoPlayback playback(URL("wide.mov"), UIKitColor::Clear(), true, kVideoGravityResizeAspect, false);
    Turn();
    Turn();
    // Something else set the game running meanwhile: the end leaves it so.
    SetPlayerPause(PlayerPauseState::kRunning, false);
    playback.HandleTap(3); // not cancellable: a tap does nothing
    EXPECT_NE(playback.ViewController(), nullptr);
    playback.Finish();
    EXPECT_FALSE(TavroIsPlayerPaused());
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kRunning);
}

TEST_F(FullScreenVideoTest, AMediaPlayerMovieFollowsTheGameViewAndItsPlayer)
{
    MPVideoPlayback playback(URL("wide.mov"), UIKitColor::White(), kMovieControlStyleFullscreen,
                             kMovieScalingModeAspectFit, false);
    MPVideoPlayback::SetActive(&playback);
    EXPECT_TRUE(TavroIsPlayerPaused());
    EXPECT_EQ(playback.MoviePlayer(), nullptr) << "starts at the next turn";
    Turn();
    UIKitMPMoviePlayerController* player = playback.MoviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->URL(), URL("wide.mov"));
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->BackgroundViewColor(), UIKitColor::White());
    EXPECT_EQ(player->ControlStyle(), kMovieControlStyleFullscreen);
    EXPECT_EQ(player->View()->Superview(), &m_RootView);
    EXPECT_EQ(player->View()->Frame().width, 1280.0);

    // Source and media types other than 0 let the movie go on, whereas 0 for either ends it, as
    // the next test shows. The natural size is what allows the aspect ratios to be compared.
    player->ReportSourceType(1);
    player->ReportMediaTypes(1);
    player->ReportNaturalSize(16.0, 9.0);
    EXPECT_EQ(player->ScalingMode(), kMovieScalingModeAspectFill) << "16:9 on a 16:9 screen";
    UIKitNotificationCenter::Default().Post(kAVAudioSessionRouteChangeNotification, nullptr);
    EXPECT_EQ(player->PlayCount(), 1) << "a route change plays again";
    // Both players report their end through the same kind of notification, so the playback has to
    // tell them apart by the sender.
    UIKitMPMoviePlayerController other("file:///other.mov");
    other.ReportPlaybackFinished();
    EXPECT_EQ(playback.MoviePlayer(), player) << "another player's end is not this one's";

    m_RootView.SetBounds(UIKitRect{0.0, 0.0, 720.0, 1280.0});
    // New bounds alone are not relied on: the movie's frame follows when the layout notification
    // arrives, here posted by hand.
    TavroPostViewControllerNotification("kTavroViewDidLayoutSubviews");
    EXPECT_EQ(player->View()->Frame().width, 720.0);
    EXPECT_TRUE(TavroIsPlayerPaused());
}

TEST_F(FullScreenVideoTest, AMediaPlayerMovieEndsOnEachOfItsEndsAndResumesTheGame)
{
    // One way for a movie to end. cancelOnTouch is set just for the touch case, since it decides
    // whether a cancel view is put between the game view and the player's view.
    struct End
    {
        const char* what;
        bool cancelOnTouch;
        std::function<void(MPVideoPlayback&)> happen;
    };
    const End ends[] = {
        {"played out", false, [](MPVideoPlayback& p) { p.MoviePlayer()->ReportPlaybackFinished(); }},
        {"left full screen", false, [](MPVideoPlayback& p) { p.MoviePlayer()->ReportExitFullscreen(); }},
        {"unknown source", false, [](MPVideoPlayback& p) { p.MoviePlayer()->ReportSourceType(0); }},
        {"no media", false, [](MPVideoPlayback& p) { p.MoviePlayer()->ReportMediaTypes(0); }},
        {"touched", true, [](MPVideoPlayback& p) { p.CancelView()->TouchesEnded(); }},
    };
    for (const End& end : ends)
    {
        SCOPED_TRACE(end.what);
        MPVideoPlayback playback(URL("square.mov"), UIKitColor::Clear(), kMovieControlStyleNone,
                                 kMovieScalingModeAspectFit, end.cancelOnTouch);
        MPVideoPlayback::SetActive(&playback);
        Turn();
        UIKitMPMoviePlayerController* player = playback.MoviePlayer();
        ASSERT_NE(player, nullptr);
        if (end.cancelOnTouch)
        {
            ASSERT_NE(playback.CancelView(), nullptr);
            // The nesting is the reverse of the AVKit player's: here the cancel view holds the
            // movie's view.
            EXPECT_EQ(player->View()->Superview(), playback.CancelView());
            EXPECT_EQ(playback.CancelView()->Superview(), &m_RootView);
        }
        // This drops the movie player, so the local player pointer must not be used after it.
        end.happen(playback);
        EXPECT_EQ(playback.MoviePlayer(), nullptr);
        EXPECT_TRUE(m_RootView.Subviews().empty());
        EXPECT_EQ(MPVideoPlayback::Active(), nullptr);
        EXPECT_FALSE(TavroIsPlayerPaused());
        // The playback is a local of this loop body; an observer left behind would be called on a
        // destroyed object.
        EXPECT_EQ(UIKitNotificationCenter::Default().ObserverCount(kMPMovieNaturalSizeAvailableNotification),
                  0u);
        EXPECT_EQ(UIKitNotificationCenter::Default().ObserverCount("kTavroViewDidLayoutSubviews"), 0u);
        // Queued work runs while the playback is still in scope, and the explicit resume lets the
        // next case start from a running game.
        Turn();
        TavroSetPlayerPaused(0);
    }
}

} // namespace
