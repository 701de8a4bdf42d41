// The iOS notification, advertising and device classes over recording
// natives: the fire date's conversions, the calendar rule the natives keep,
// the advertising events' listener chains and the release on finalising.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/platform/IosAdvertising.h"
#include "managed/engine/platform/IosNotifications.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/String.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/TestHelpers.h"

namespace IosServicesTests
{
namespace
{
using namespace TavroEngine::iOS;
using System::DateTime;
using System::DateTimeKind;

// Ticks of midnight on 1 January 2001, the moment that a native fire date of 0 seconds stands for.
// A tick is 100 ns, so one second moves a date by 10,000,000 ticks.
constexpr int64_t kReference = 631139040000000000;

// What a notification's native handle points at in these tests. InitWrapper allocates it and
// Destroy frees it.
struct FakeNotification
{
    double seconds = 0.0;
    int32_t calendar = -1; // none of its own
};

// The log that the destroying fakes share. It outlives a single test, so SetUp clears it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

FakeNotification*& Holder(LocalNotification* self)
{
    // Views the wrapper's handle field as a typed pointer and returns it by reference, so
    // InitWrapper and Destroy can assign the handle through it as well as read it.
    return *reinterpret_cast<FakeNotification**>(&self->m_Ptr.m_value);
}

void InitWrapper(LocalNotification* self)
{
    // The handle owns the new record from here on. Only Destroy deletes it, which is why tests
    // finalise the notifications they create.
    Holder(self) = new FakeNotification;
}
void Destroy(LocalNotification* self)
{
    // The handle has to be examined before it is cleared below. The two texts tell a real release
    // from one on a wrapper that holds nothing.
    Calls().push_back(Holder(self) != nullptr ? "Destroy" : "Destroy nothing");
    delete Holder(self);
    // With the handle null, a second Destroy records "Destroy nothing" and deletes a null pointer,
    // which does nothing.
    Holder(self) = nullptr;
}
double GetFireDate(LocalNotification* self)
{
    return Holder(self) != nullptr ? Holder(self)->seconds : 0.0;
}
void SetFireDate(LocalNotification* self, double seconds)
{
    Holder(self)->seconds = seconds;
}
int32_t GetRepeatCalendar(LocalNotification* self)
{
    return Holder(self)->calendar >= 0 ? Holder(self)->calendar : 0; // the device's: Gregorian
}
void SetRepeatCalendar(LocalNotification* self, int32_t number)
{
    // Numbers outside 0 to 10 leave the stored calendar as it was; they neither raise nor reset
    // it.
    if (number >= 0 && number <= 10)
        Holder(self)->calendar = number;
}
void DestroyBanner(void* banner)
{
    // The address is written in decimal and never dereferenced, so a made-up handle of 0x40 shows
    // up as "DestroyBanner 64".
    Calls().push_back("DestroyBanner " + std::to_string(reinterpret_cast<uintptr_t>(banner)));
}
void DestroyInterstitial(void* interstitial)
{
    Calls().push_back("DestroyInterstitial " + std::to_string(reinterpret_cast<uintptr_t>(interstitial)));
}
System::String* VendorIdentifier()
{
    // Each call makes a new string, so callers can compare the text but not the pointers.
    return System::String::New("6F9619FF-8B86-D011-B42D-00C04FC964FF");
}

// Pairs each managed native's full name with its fake. The cast to a plain pointer drops the
// function's type, so the compiler cannot check a signature against the managed declaration;
// change both together.
const managed_tests::NativeRow kRows[] = {
    {"TavroEngine.iOS.LocalNotification::InitWrapper", reinterpret_cast<const void*>(&InitWrapper)},
    {"TavroEngine.iOS.LocalNotification::Destroy", reinterpret_cast<const void*>(&Destroy)},
    {"TavroEngine.iOS.LocalNotification::GetFireDate", reinterpret_cast<const void*>(&GetFireDate)},
    {"TavroEngine.iOS.LocalNotification::SetFireDate", reinterpret_cast<const void*>(&SetFireDate)},
    {"TavroEngine.iOS.LocalNotification::get_repeatCalendar",
     reinterpret_cast<const void*>(&GetRepeatCalendar)},
    {"TavroEngine.iOS.LocalNotification::set_repeatCalendar",
     reinterpret_cast<const void*>(&SetRepeatCalendar)},
    {"TavroEngine.iOS.ADBannerView::Native_DestroyBanner", reinterpret_cast<const void*>(&DestroyBanner)},
    {"TavroEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
     reinterpret_cast<const void*>(&DestroyInterstitial)},
    {"TavroEngine.iOS.Device::get_vendorIdentifier", reinterpret_cast<const void*>(&VendorIdentifier)},
};

class IosServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture is built anew for every test, but the rows need adding only once per
        // process, hence the static flag.
        static bool added = false;
        if (!added)
            managed_tests::AddNativeRows(kRows);
        added = true;
        Calls().clear();
    }
};

TEST_F(IosServices, FireDatesCountFromTheReferenceDateAndTruncateTowardZero)
{
    auto* notification = pravik::New<LocalNotification>();
    EXPECT_EQ(notification->get_fireDate().get_Ticks(), kReference) << "nothing set yet: the reference date";

    // Only the distance in seconds reaches the native side. The UTC kind given here is not kept,
    // so the date read back is Unspecified.
    notification->set_fireDate(DateTime::New(2001, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(Holder(notification)->seconds, 0.0);
    const DateTime back = notification->get_fireDate();
    EXPECT_EQ(back.get_Ticks(), kReference);
    EXPECT_EQ(back.get_Kind(), DateTimeKind::Unspecified);

    struct Case
    {
        double seconds;
        int64_t ticks;
    };
    // 0.00000009 s is 0.9 of a tick. Truncation gives 0 ticks for either sign, where rounding down
    // would give -1 for the negative one. Likewise -2.5 s gives exactly -25,000,000 ticks.
    for (const Case& c : {Case{1.5, kReference + 15000000}, Case{0.00000009, kReference},
                          Case{-0.00000009, kReference}, Case{-2.5, kReference - 25000000}})
    {
        // Written straight into the fake, so that only the getter's conversion is under test and
        // not a round trip.
        Holder(notification)->seconds = c.seconds;
        EXPECT_EQ(notification->get_fireDate().get_Ticks(), c.ticks) << c.seconds;
    }

    // The other direction: -25,000,000 ticks divided by 10,000,000 is -2.5, which a double holds
    // exactly, so an exact comparison works.
    notification->set_fireDate(DateTime::FromTicks(kReference - 25000000, DateTimeKind::Utc));
    EXPECT_EQ(Holder(notification)->seconds, -2.5);
    notification->Finalize();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Destroy"}));
}

TEST_F(IosServices, RepeatCalendarsOutsideTheTableAreIgnored)
{
    auto* notification = pravik::New<LocalNotification>();
    // The new record holds -1, which the getter fake reports as 0, the Gregorian calendar.
    EXPECT_EQ(notification->get_repeatCalendar(), CalendarIdentifier::GregorianCalendar);
    notification->set_repeatCalendar(CalendarIdentifier::PersianCalendar);
    // 11 is the first number past the accepted range. The Persian calendar set just before must
    // survive it.
    notification->set_repeatCalendar(static_cast<CalendarIdentifier>(11));
    EXPECT_EQ(notification->get_repeatCalendar(), CalendarIdentifier::PersianCalendar);
    notification->Finalize();
}

// Each listener appends its own mark, so the string shows both who ran and in what order.
std::string g_Order;
void First()
{
    g_Order += "1";
}
void Second()
{
    g_Order += "2";
}
void Throwing()
{
    // The mark goes in before the throw; otherwise the test could not tell that this listener was
    // reached.
    g_Order += "!";
    pravik::ThrowIndexOutOfRange();
}

TEST_F(IosServices, FireMembersCallTheirChainInOrderAndNothingWithoutListeners)
{
    using Loaded = ADBannerView::BannerWasLoadedHandler;
    g_Order.clear();
    // With no listeners added, firing must return quietly instead of invoking a null delegate.
    ADBannerView::FireBannerWasLoaded();
    ADBannerView::FireBannerWasClicked();
    ADInterstitialAd::FireInterstitialWasViewed();
    EXPECT_EQ(g_Order, "");

    // The pointers are kept because the same delegates are handed to the remove calls later.
    Loaded* first = pravik::NewDelegate<Loaded, &First>();
    Loaded* second = pravik::NewDelegate<Loaded, &Second>();
    ADBannerView::add_BannerWasLoaded(first);
    ADBannerView::add_BannerWasLoaded(second);
    ADBannerView::FireBannerWasLoaded();
    EXPECT_EQ(g_Order, "12");
    ADBannerView::remove_BannerWasLoaded(first);
    ADBannerView::FireBannerWasLoaded();
    // The string is not cleared in between: the earlier "12" gains one "2" from the listener that
    // is left.
    EXPECT_EQ(g_Order, "122");
    ADBannerView::FireBannerFailedToLoad(); // another event's chain is empty
    EXPECT_EQ(g_Order, "122");
    // The events are static, so a listener left behind would also run in later tests.
    ADBannerView::remove_BannerWasLoaded(second);

    using Viewed = ADInterstitialAd::InterstitialWasViewedHandler;
    Viewed* throwing = pravik::NewDelegate<Viewed, &Throwing>();
    Viewed* after = pravik::NewDelegate<Viewed, &First>();
    ADInterstitialAd::add_InterstitialWasViewed(throwing);
    ADInterstitialAd::add_InterstitialWasViewed(after);
    g_Order.clear();
    // The listener's exception passes out through the fire method, and RaisedClass reports its
    // class name.
    EXPECT_EQ(managed_tests::RaisedClass([] { ADInterstitialAd::FireInterstitialWasViewed(); }),
              "IndexOutOfRangeException");
    EXPECT_EQ(g_Order, "!") << "the listeners after a failing one are not called";
    ADInterstitialAd::remove_InterstitialWasViewed(throwing);
    ADInterstitialAd::remove_InterstitialWasViewed(after);
}

TEST_F(IosServices, FinalisersReleaseTheNativeViewsAndTheDeviceAnswersOneIdentifier)
{
    auto* banner = pravik::New<ADBannerView>();
    // Any recognisable number will do as a handle, since the fake only prints it.
    banner->m_Ptr.m_value = reinterpret_cast<void*>(uintptr_t(0x40));
    banner->Finalize();
    auto* interstitial = pravik::New<ADInterstitialAd>();
    // No handle is set on this one. The finaliser still calls the native and passes it zero.
    interstitial->Finalize();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"DestroyBanner 64", "DestroyInterstitial 0"}));
    EXPECT_EQ(Device::get_vendorIdentifier()->ToUtf8(), Device::get_vendorIdentifier()->ToUtf8());
}

} // namespace
} // namespace IosServicesTests
