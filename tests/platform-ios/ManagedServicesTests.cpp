// The managed iOS classes over the shell's own natives: a notification's fire
// date and calendar through the platform wrapper, and the advertising events
// reaching their listeners once a frame.
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/platform/IosAdvertising.h"
#include "managed/engine/platform/IosNotifications.h"
#include "managed/engine/rendering/Display.h"
#include "platform-ios/DeferredEvents.h"
#include "platform-ios/Notifications.h"
#include "platform-ios/TavroEngine.h"
#include "platform/pravik/Delegate.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scripting/PravikManager.h"
#include "tests/support/ReportCapture.h"

namespace ManagedServicesTests
{
namespace
{
using namespace TavroEngine::iOS;

// Each listener appends one word and a space, so the string shows both which handlers ran and in
// what order. It outlives a single test, which is why SetUp empties it.
std::string g_Heard;

class ManagedServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The entry found in the table is kept so that TearDown can put it back. Otherwise the
        // table would go on pointing at m_Manager after the fixture is destroyed.
        m_Previous = GetManagerPtrFromTable(kManagerPravikManager);
        m_Manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        {
            // The inner scope limits the capture to the load, so it has ended before the test body
            // runs.
            ReportCapture quiet;
            m_Manager.OnLoaded(0);
        }
        SetManagerPtrInTable(kManagerPravikManager, &m_Manager);
        RegisterNotificationNatives();
        // The queue of deferred events is shared by the whole process. An event left by an earlier
        // test would otherwise be heard at this test's first dispatch.
        ClearDeferredPlatformEvents();
        g_Heard.clear();
    }
    void TearDown() override
    {
        ClearDeferredPlatformEvents();
        SetManagerPtrInTable(kManagerPravikManager, m_Previous);
    }
    PravikManager m_Manager{kMemBaseObject, kCreateObjectFromNonMainThread};
    Object* m_Previous = nullptr;
};

TEST_F(ManagedServices, ALocalNotificationKeepsItsFireDateAndCalendarOnThePlatform)
{
    auto* notification = pravik::New<LocalNotification>();
    ASSERT_NE(notification->m_Ptr.m_value, nullptr);
    auto* native = static_cast<NativeLocalNotification*>(notification->m_Ptr.m_value);

    // A tick is 100 nanoseconds, so 15,000,000 ticks past the reference date reach the native
    // object as 1.5 seconds, and the getter turns them back into the same tick count.
    notification->set_fireDate(
        System::DateTime::FromTicks(kReferenceDateTicks + 15000000, System::DateTimeKind::Utc));
    EXPECT_EQ(native->GetFireDate(), 1.5);
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), kReferenceDateTicks + 15000000);

    notification->set_repeatCalendar(CalendarIdentifier::JapaneseCalendar);
    // Number 11 lies outside the calendar table. The setter ignores it without raising, so the
    // calendar set just before must still be read back.
    notification->set_repeatCalendar(static_cast<CalendarIdentifier>(11));
    EXPECT_EQ(notification->get_repeatCalendar(), CalendarIdentifier::JapaneseCalendar);

    notification->set_alertBody(System::String::New("The gate holds"));
    EXPECT_EQ(notification->get_alertBody()->ToUtf8(), "The gate holds");
    EXPECT_EQ(notification->get_userInfo()->get_Count(), 0);

    // Finalize frees the native object and nulls the pointer, which is what makes the second call
    // harmless. The getter then reads zero seconds, and zero seconds converts to the reference
    // date itself.
    notification->Finalize();
    EXPECT_EQ(notification->m_Ptr.m_value, nullptr);
    notification->Finalize(); // nothing left to free
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), kReferenceDateTicks);
}

TEST_F(ManagedServices, AdvertisingEventsReachTheirListenersOnceAFrameInOrder)
{
    ADBannerView::add_BannerWasLoaded(
        pravik::NewDelegate<ADBannerView::BannerWasLoadedHandler>([] { g_Heard += "loaded "; }));
    ADBannerView::add_BannerWasClicked(
        pravik::NewDelegate<ADBannerView::BannerWasClickedHandler>([] { g_Heard += "clicked "; }));
    ADInterstitialAd::add_InterstitialWasViewed(
        pravik::NewDelegate<ADInterstitialAd::InterstitialWasViewedHandler>([] { g_Heard += "viewed "; }));

    // The events are raised as viewed, loaded, loaded, clicked, but heard as clicked, loaded,
    // viewed. Dispatch follows a fixed order of event kinds, not the order of raising, and an
    // event raised twice in a frame is told once.
    TavroInterstitialAdWasViewed();
    TavroADBannerWasLoaded();
    TavroADBannerWasLoaded();
    TavroADBannerWasClicked();
    DispatchDeferredPlatformEvents();
    EXPECT_EQ(g_Heard, "clicked loaded viewed ");
    DispatchDeferredPlatformEvents();
    EXPECT_EQ(g_Heard, "clicked loaded viewed ") << "nothing raised since";

    // The handlers are static and would stay subscribed after this test, so they are taken off by
    // hand.
    ADBannerView::BannerWasLoaded = nullptr;
    ADBannerView::BannerWasClicked = nullptr;
    ADInterstitialAd::InterstitialWasViewed = nullptr;
}

// The shell's display list: rebuilt at once from the connected screens'
// handles, its listeners told in the next frame's deferred events; the frame
// renders the main display while one is connected.
TEST_F(ManagedServices, TheDisplayListIsRebuiltFromTheScreensAndItsListenersHearNextFrame)
{
    TavroEngine::Display::get_main(); // the class is set up before its listener
    TavroEngine::Display::onDisplaysUpdated =
        pravik::NewDelegate<TavroEngine::Display::DisplayListChangedHandler>([] { g_Heard += "displays "; });
    // The handles are plain addresses of two locals. The test compares them for identity and never
    // reads through them.
    int first = 0, second = 0;
    void* screens[] = {&first, &second};
    TavroUpdateDisplayList(screens, 2);
    pravik::Array<TavroEngine::Display*>* displays = TavroEngine::Display::get_displays();
    ASSERT_EQ(displays->get_Length(), 2);
    EXPECT_EQ(displays->Data()[0]->nativeDisplay.m_value, &first);
    EXPECT_EQ(displays->Data()[1]->nativeDisplay.m_value, &second);
    EXPECT_EQ(TavroEngine::Display::get_main(), displays->Data()[0]);
    // Two displays are listed but only the main one is rendered, so the count is 1 and not 2.
    EXPECT_EQ(GetRenderedDisplayCount(), 1);
    EXPECT_EQ(g_Heard, "");
    DispatchDeferredPlatformEvents();
    EXPECT_EQ(g_Heard, "displays ");

    // A count of zero empties the list whatever the array holds, and with no main display nothing
    // is rendered. The next update, with one screen, brings rendering back.
    TavroUpdateDisplayList(screens, 0);
    EXPECT_EQ(TavroEngine::Display::get_displays()->get_Length(), 0);
    EXPECT_EQ(GetRenderedDisplayCount(), 0);
    TavroUpdateDisplayList(screens, 1);
    EXPECT_EQ(TavroEngine::Display::get_displays()->get_Length(), 1);
    EXPECT_EQ(GetRenderedDisplayCount(), 1);
    // The listener goes here, and TearDown clears whatever the last two updates left waiting,
    // since neither was dispatched.
    TavroEngine::Display::onDisplaysUpdated = nullptr;
}

} // namespace
} // namespace ManagedServicesTests
