/*
 * Drives the banner and interstitial wrappers by raising ad events on their UIKit views, then
 * checks frames, pending deferred platform events and whether the player is paused. The wrappers
 * queue part of their work on the main run loop, so Pass has to run before its effect can be seen.
 * Pending events, the pause state and the manager table outlive a test, so the fixture resets
 * them. Tests create wrappers with new and give them up with Release or TavroReleaseObject.
 */
#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/AdvertisingViews.h"
#include "platform-ios/DeferredEvents.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitScreen.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/settings/BuildSettings.h"

// Declared by hand with C linkage, so the symbol carries no parameter types and the linker would
// not notice a changed signature.
extern "C" void TavroReleaseObject(void* object);

namespace
{
// A game view of 1024 x 768 points, the player running, no events raised.
class AdvertisingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table keeps a bare pointer to a fixture member; TearDown takes it out again before
        // m_Settings is destroyed.
        SetManagerPtrInTable(kManagerBuildSettings, &m_Settings);
        ClearDeferredPlatformEvents();
        SetPlayerPause(PlayerPauseState::kRunning, false);
    }
    void TearDown() override
    {
        // Queued work runs first, while the parent view and the settings still exist; events or a
        // pause it leaves behind are then cleared below.
        Pass();
        ClearDeferredPlatformEvents();
        SetPlayerPause(PlayerPauseState::kRunning, false);
        SetManagerPtrInTable(kManagerBuildSettings, nullptr);
    }
    // The main thread's next pass (what the wrappers queue runs there).
    static void Pass() { UIKitRunLoop::Main().RunOnce(0.0); }
    static double CentreX(const UIKitView* view) { return view->Frame().x + view->Frame().width / 2.0; }
    static double CentreY(const UIKitView* view) { return view->Frame().y + view->Frame().height / 2.0; }

    BuildSettings m_Settings{kMemBaseObject, kCreateObjectFromNonMainThread};
    UIKitView m_Parent{UIKitRect{0.0, 0.0, 1024.0, 768.0}};
};

// The type 1 cases fit a code with the vertical place in the low two bits and the horizontal one
// in the next two: 6 is binary 0110, giving 2 for centre and 1 for right, and 15 gives 3, manual,
// in both.
TEST_F(AdvertisingTest, LayoutCodesPlaceEachKindOfBanner)
{
    struct Case
    {
        int adType, layout;
        double x, y;
    };
    // A standard banner here is 1024 x 66, a medium rectangle 300 x 250.
    const Case cases[] = {
        {1, 6, 1024.0 - 150.0, 384.0}, // vertical centre, right
        {0, 6, 512.0, 33.0},           // only bit 0 counts: top, always centred
        {0, 1, 512.0, 768.0 - 33.0},
        {1, 0, 150.0, 125.0},
        {1, 8, 512.0, 125.0},
        {1, 15, 40.0, 60.0}, // manual both ways
        {1, kBannerManualLayout, 40.0, 60.0},
        {0, kBannerManualLayout, 512.0, 60.0},
    };
    for (const Case& c : cases)
    {
        auto* banner = new TavroADBanner(&m_Parent, c.layout, c.adType);
        // The point is the banner's centre and matters only to the manual codes. For the medium
        // rectangle the frame then starts at x = 40 - 150 = -110: nothing pulls it back inside the
        // parent.
        banner->PositionForUserLayout(40.0, 60.0);
        banner->ShowBanner(true);
        EXPECT_EQ(CentreX(banner->View()), c.x) << c.adType << " " << c.layout;
        EXPECT_EQ(CentreY(banner->View()), c.y) << c.adType << " " << c.layout;
        EXPECT_EQ(banner->View()->Frame().width, c.adType == 1 ? 300.0 : 1024.0);
        banner->Release();
    }
    Pass();
    EXPECT_TRUE(m_Parent.Subviews().empty()) << "released banners leave the parent at the next pass";
}

TEST_F(AdvertisingTest, ABannerWithoutAnAdWaitsBelowTheParent)
{
    auto* banner = new TavroADBanner(&m_Parent, 1);
    UIKitADBannerView* view = banner->View();
    EXPECT_EQ(view->Superview(), &m_Parent);
    EXPECT_GT(view->Frame().y, 768.0) << "not shown yet";
    banner->ShowBanner(true);
    view->DeliverAd();
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredBannerWasLoaded));
    EXPECT_EQ(CentreY(view), 768.0 - 33.0);

    view->FailToReceiveAd("no fill");
    EXPECT_FALSE(banner->AdVisible());
    // The centre lies one banner height under the bottom edge, at 834, so the frame starts at 834
    // - 33 = 801, wholly outside the parent.
    EXPECT_EQ(CentreY(view), 768.0 + 66.0);
    EXPECT_FALSE(view->IsHidden()) << "moved away, not hidden";
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredBannerFailed));
    DispatchDeferredPlatformEvents();
    EXPECT_FALSE(IsDeferredPlatformEventPending(kDeferredBannerFailed)) << "delivered once";

    // Rotating hides the banner; after it only a showing banner comes back.
    banner->ShowBanner(true);
    TavroPostViewControllerNotification("kTavroInterfaceWillChangeOrientation");
    EXPECT_TRUE(view->IsHidden());
    TavroPostViewControllerNotification("kTavroInterfaceDidChangeOrientation");
    EXPECT_FALSE(view->IsHidden());
    banner->ShowBanner(false);
    TavroPostViewControllerNotification("kTavroInterfaceWillChangeOrientation");
    TavroPostViewControllerNotification("kTavroInterfaceDidChangeOrientation");
    EXPECT_TRUE(view->IsHidden());
    TavroReleaseObject(banner);
    // Posted before Pass, so the listener must go with the release itself and not with the queued
    // removal of the view.
    TavroPostViewControllerNotification("kTavroInterfaceDidChangeOrientation"); // no listener left
    Pass();
    EXPECT_TRUE(m_Parent.Subviews().empty());
}

TEST_F(AdvertisingTest, BannerActionsPauseUnlessTheyLeaveAndClicksMergeIntoOneEvent)
{
    auto* banner = new TavroADBanner(&m_Parent, 0);
    UIKitADBannerView* view = banner->View();
    view->DeliverAd();

    ASSERT_TRUE(view->BeginAction(false));
    EXPECT_TRUE(TavroIsPlayerPaused());
    view->FinishAction();
    EXPECT_FALSE(TavroIsPlayerPaused());

    ASSERT_TRUE(view->BeginAction(true));
    EXPECT_FALSE(TavroIsPlayerPaused()) << "leaving the application does not pause";
    // Paused by hand, because the leaving action did not pause, to show that FinishAction resumes
    // without asking who paused.
    SetPlayerPause(PlayerPauseState::kPaused, false);
    view->FinishAction();
    EXPECT_FALSE(TavroIsPlayerPaused()) << "finishing resumes in either case";

    // Two actions began, yet one dispatch leaves nothing pending: the event is a flag, not a
    // count.
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredBannerWasClicked));
    DispatchDeferredPlatformEvents();
    EXPECT_FALSE(IsDeferredPlatformEventPending(kDeferredBannerWasClicked));
    banner->Release();
}

TEST_F(AdvertisingTest, InterstitialsReloadAfterFailuresAlwaysAndAfterUnloadsOnlyWithAutoReload)
{
    UIKitViewController controller;
    for (bool autoReload : {false, true})
    {
        auto* ad = new TavroInterstitialAd(&controller, autoReload);
        ASSERT_NE(ad->Interstitial(), nullptr);
        // CreatedCount is a running total, so the checks compare it with a value read just before
        // the event. The interstitial is fetched again each time because a failure or an unload
        // replaces or drops it.
        int made = UIKitADInterstitialAd::CreatedCount();
        ad->Interstitial()->Fail("offline");
        ASSERT_NE(ad->Interstitial(), nullptr);
        EXPECT_EQ(UIKitADInterstitialAd::CreatedCount(), made + 1) << "a fresh one at once";

        made = UIKitADInterstitialAd::CreatedCount();
        ad->Interstitial()->Unload();
        EXPECT_EQ(ad->Interstitial() != nullptr, autoReload);
        EXPECT_EQ(UIKitADInterstitialAd::CreatedCount(), made + (autoReload ? 1 : 0));
        ad->Release();
    }
}

TEST_F(AdvertisingTest, AShownInterstitialPausesWhileItCoversTheGameAndReloadsAfterwards)
{
    UIKitViewController controller;
    auto* ad = new TavroInterstitialAd(&controller, true);
    UIKitADInterstitialAd* first = ad->Interstitial();
    first->DeliverAd();
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredInterstitialWasLoaded));
    ad->Show();
    EXPECT_EQ(first->PresentingController(), &controller);

    // The controller's notifications are posted by hand: disappearing means the ad covers the
    // game, and appearing again both resumes the player and drops the listener.
    TavroPostViewControllerNotification("kTavroViewDidDisappear");
    EXPECT_TRUE(TavroIsPlayerPaused());
    ASSERT_TRUE(first->BeginAction(false));
    EXPECT_TRUE(IsDeferredPlatformEventPending(kDeferredInterstitialWasViewed));
    TavroPostViewControllerNotification("kTavroViewWillAppear");
    EXPECT_FALSE(TavroIsPlayerPaused());
    TavroPostViewControllerNotification("kTavroViewDidDisappear");
    EXPECT_FALSE(TavroIsPlayerPaused()) << "the listener left when the game came back";

    const int made = UIKitADInterstitialAd::CreatedCount();
    first->FinishAction();
    EXPECT_EQ(UIKitADInterstitialAd::CreatedCount(), made) << "the reload waits for the next pass";
    ad->Release(); // the queued reload keeps the wrapper until it has run
    Pass();
    EXPECT_EQ(UIKitADInterstitialAd::CreatedCount(), made + 1);
}

} // namespace
