/*
 * These tests cover the path of notification data between the platform's property lists and
 * managed objects, in both directions, and the native notification objects built on it. A remote
 * payload is split into alert fields and a custom hashtable, while a local notification wraps a
 * platform object that may be absent. Scripts reach the local one through natives looked up by
 * name, which keep it in a holder inside the managed object. Conversion failures surface as
 * managed exceptions, so the fixture installs a scripting manager first. It also resets the global
 * queues and the class switch afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform-ios/Notifications.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/InternalCalls.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/ArrayList.h"
#include "platform/uikit/UIKitLocalNotification.h"
#include "platform/uikit/UIKitPropertyList.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scripting/PravikManager.h"
#include "tests/support/ReportCapture.h"

namespace
{
using System::Collections::ArrayList;
using System::Collections::Hashtable;
using Entries = std::vector<std::pair<UIKitPlist, UIKitPlist>>;

UIKitPlist Str(const char* text)
{
    return UIKitPlistString(text);
}

// The cast is checked and gives null for an object of another type, so callers assert on the
// result before using it.
Hashtable* AsTable(ScriptingObjectPtr object)
{
    return pravik::As<Hashtable>(reinterpret_cast<pravik::Object*>(object));
}

// A key that is absent gives null, not a failure, which lets a test check that an entry was left
// out.
pravik::Object* Lookup(Hashtable* table, const char* key)
{
    return table->get_Item(System::String::New(key));
}

ScriptingObjectPtr Managed(pravik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// A managed object as the bindings see it: the header, then the holder.
struct FakeManagedObject
{
    alignas(8) unsigned char header[16] = {};
    void* holder = nullptr;
    ScriptingObjectPtr Self() { return reinterpret_cast<ScriptingObjectPtr>(this); }
};

// An unknown name throws here, so a native that was not registered fails at the lookup. The cast
// checks nothing, so the function type given must match the registered signature exactly.
template <class Function> Function* Native(const char* name)
{
    return reinterpret_cast<Function*>(const_cast<void*>(pravik::ResolveInternalCallOrThrow(name)));
}

// A scripting manager over the engine's image, so that the conversions'
// failures are raised as they are in the player, and empty queues.
class NotificationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept for TearDown, since the table must not point at m_Manager once the fixture is gone.
        m_Previous = GetManagerPtrFromTable(kManagerPravikManager);
        m_Manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        {
            ReportCapture quiet; // the engine classes this image lacks
            m_Manager.OnLoaded(0);
        }
        SetManagerPtrInTable(kManagerPravikManager, &m_Manager);
        RegisterNotificationNatives();
    }
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerPravikManager, m_Previous);
        // The received queues and the class switch are global. Left as they are, they would change
        // the queue size or the construction of notifications in later tests.
        ClearReceivedNotificationsForTesting();
        UIKitSetLocalNotificationClassAvailable(true);
    }
    // The message of the managed failure the call raises ("" when none).
    template <class Call> static std::string Raised(Call call)
    {
        try
        {
            call();
        }
        catch (const pravik::ManagedException& e)
        {
            auto* failure = e.As<System::Exception>();
            return failure != nullptr && failure->get_Message() != nullptr ? failure->get_Message()->ToUtf8()
                                                                           : "<no message>";
        }
        return "";
    }
    PravikManager m_Manager{kMemBaseObject, kCreateObjectFromNonMainThread};
    Object* m_Previous = nullptr;
};

TEST_F(NotificationsTest, RemotePayloadSplitsApsFromCustomData)
{
    const UIKitPlist payload =
        UIKitPlistDictionary({{Str("aps"), UIKitPlistDictionary({{Str("alert"), Str("Wave incoming")},
                                                                 {Str("badge"), UIKitPlistInteger('i', 3)}})},
                              {Str("gold"), UIKitPlistInteger('q', 7)}});
    NativeRemoteNotification remote(payload);
    // An alert that is plain text is the body itself and also implies an action, as no "show-view"
    // entry denies it. The missing sound reads as an empty string, not null.
    EXPECT_STREQ(remote.GetAlertBody(), "Wave incoming");
    EXPECT_TRUE(remote.GetHasAction());
    EXPECT_EQ(remote.GetApplicationIconBadgeNumber(), 3);
    EXPECT_STREQ(remote.GetSoundName(), "");
    Hashtable* custom = AsTable(remote.GetUserInfo());
    ASSERT_NE(custom, nullptr);
    // Only "gold" is left: "aps" is consumed by the notification's own fields and must not show up
    // in the custom data. The 'q' encoding arrives as a boxed 64-bit integer, so unboxing it as 32
    // bits would be wrong.
    EXPECT_EQ(custom->get_Count(), 1);
    pravik::Object* gold = Lookup(custom, "gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(pravik::Unbox<int64_t>(gold), 7);
}

TEST_F(NotificationsTest, AlertDictionaryShowViewDecidesHasAction)
{
    struct Case
    {
        UIKitPlist alert;
        bool hasAction;
        const char* body;
    };
    // The action defaults to true and only a "show-view" of zero turns it off. The body is
    // independent of it and is empty when the alert has none.
    const Case cases[] = {
        {UIKitPlistDictionary({{Str("body"), Str("b")}}), true, "b"},
        {UIKitPlistDictionary({{Str("body"), Str("b")}, {Str("show-view"), UIKitPlistInteger('c', 0)}}),
         false, "b"},
        {UIKitPlistDictionary({{Str("show-view"), UIKitPlistInteger('c', 1)}}), true, ""},
        {UIKitPlistInteger('i', 5), true, ""}, // neither text nor dictionary
    };
    for (const Case& c : cases)
    {
        NativeRemoteNotification remote(
            UIKitPlistDictionary({{Str("aps"), UIKitPlistDictionary({{Str("alert"), c.alert}})}}));
        EXPECT_EQ(remote.GetHasAction(), c.hasAction);
        EXPECT_STREQ(remote.GetAlertBody(), c.body);
    }
}

TEST_F(NotificationsTest, RemoteWithoutCustomKeysOrPayloadReportsAnEmptyHashtable)
{
    // The three payloads are a dictionary with nothing beside "aps", a null one, and a string
    // where a dictionary belongs. Each must give an empty table, so a script can read user info
    // without a null check.
    for (const UIKitPlist& payload :
         {UIKitPlistDictionary({{Str("aps"), UIKitPlistDictionary({{Str("sound"), Str("bell.caf")}})}}),
          UIKitPlist(), Str("not a dictionary")})
    {
        NativeRemoteNotification remote(payload);
        Hashtable* custom = AsTable(remote.GetUserInfo());
        ASSERT_NE(custom, nullptr);
        EXPECT_EQ(custom->get_Count(), 0);
    }
}

TEST_F(NotificationsTest, ManagedListsBecomeDataOnlyWhenTheyHoldBytes)
{
    auto* bytes = pravik::New<ArrayList>();
    bytes->Ctor();
    bytes->Add(pravik::Box(uint8_t(1)));
    bytes->Add(pravik::Box(uint8_t(255)));
    // Both elements are boxed bytes, so the list turns into raw data holding 1 and 255 and not
    // into an array of two numbers.
    const UIKitPlist data = ConvertManagedToNSObject(Managed(bytes));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->kind, UIKitPlistKind::kData);
    EXPECT_EQ(data->bytes, (std::vector<uint8_t>{1, 255}));

    auto* empty = pravik::New<ArrayList>();
    empty->Ctor();
    // With no element to show that it holds bytes, an empty list becomes an empty array.
    const UIKitPlist array = ConvertManagedToNSObject(Managed(empty));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->kind, UIKitPlistKind::kArray);
    EXPECT_TRUE(array->items.empty());

    // A list that starts with bytes and then holds something else is no data.
    bytes->Add(System::String::New("x"));
    // The list is now 1, 255, "x". The conversion raises on the string and does not fall back to
    // an array of mixed values.
    EXPECT_EQ(Raised([&] { ConvertManagedToNSObject(Managed(bytes)); }), "Invalid key/value type.");
}

// Any managed dictionary or list converts, not only the non-generic ones: a
// user info holding the class library's generic collections.
TEST_F(NotificationsTest, GenericDictionariesAndListsConvertLikeTheirNonGenericKin)
{
    auto* scores = pravik::New<System::Collections::Generic::Dictionary<System::String*, int32_t>>();
    scores->Add(System::String::New("gold"), 40);
    scores->Add(System::String::New("wave"), 3);
    auto* bytes = pravik::New<System::Collections::Generic::List<uint8_t>>();
    bytes->Add(7);
    bytes->Add(9);
    auto* names = pravik::New<System::Collections::Generic::List<System::String*>>();
    names->Add(System::String::New("gate"));
    auto* info = pravik::New<System::Collections::Generic::Dictionary<System::String*, pravik::Object*>>();
    info->Add(System::String::New("scores"), scores);
    info->Add(System::String::New("bytes"), bytes);
    info->Add(System::String::New("names"), names);

    // The conversion goes down into nested collections: the inner dictionary stays a dictionary,
    // the byte list becomes data and the string list an array.
    const UIKitPlist converted = ConvertIDictionaryToNSDictionary(Managed(info));
    ASSERT_NE(converted, nullptr);
    ASSERT_TRUE(converted->IsDictionary());
    const UIKitPlistValue* table = converted->Find("scores");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->IsDictionary());
    ASSERT_NE(table->Find("gold"), nullptr);
    // The pointer was asserted just above because Find gives a pointer to the entry, and reading
    // through a null one would crash the run where a failed check would do.
    EXPECT_EQ(table->Find("gold")->integer, 40);
    EXPECT_EQ(table->Find("wave")->integer, 3);
    ASSERT_NE(converted->Find("bytes"), nullptr);
    EXPECT_EQ(converted->Find("bytes")->kind, UIKitPlistKind::kData);
    EXPECT_EQ(converted->Find("bytes")->bytes, (std::vector<uint8_t>{7, 9}));
    ASSERT_NE(converted->Find("names"), nullptr);
    ASSERT_EQ(converted->Find("names")->kind, UIKitPlistKind::kArray);
    ASSERT_EQ(converted->Find("names")->items.size(), 1u);

    // Keys still have to be strings.
    auto* numbered = pravik::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
    numbered->Add(1, 2);
    EXPECT_EQ(Raised([&] { ConvertIDictionaryToNSDictionary(Managed(numbered)); }),
              "Invalid key/value type.");
}

TEST_F(NotificationsTest, DatesRoundTripThroughTheReferenceDate)
{
    const auto reference = System::DateTime::FromTicks(kReferenceDateTicks, System::DateTimeKind::Utc);
    // Dates travel as seconds from the reference date, so the reference date itself must convert
    // to exactly 0.0.
    const UIKitPlist date = ConvertManagedToNSObject(Managed(pravik::Box(reference)));
    ASSERT_NE(date, nullptr);
    ASSERT_EQ(date->kind, UIKitPlistKind::kDate);
    EXPECT_EQ(date->seconds, 0.0);
    pravik::Object* back = reinterpret_cast<pravik::Object*>(ConvertNSObjectToManaged(date));
    EXPECT_EQ(pravik::Unbox<System::DateTime>(back).get_Ticks(), kReferenceDateTicks);

    // 1.5 seconds at 10,000,000 ticks a second is 15,000,000 ticks, which shows that the fraction
    // survives the conversion.
    back = reinterpret_cast<pravik::Object*>(ConvertNSObjectToManaged(UIKitPlistDate(1.5)));
    EXPECT_EQ(pravik::Unbox<System::DateTime>(back).get_Ticks(), kReferenceDateTicks + 15000000);
}

TEST_F(NotificationsTest, NumbersKeepTheirKindAndUnknownEncodingsAreLeftOut)
{
    const UIKitPlist dictionary = UIKitPlistDictionary({
        {Str("flag"), UIKitPlistInteger('c', 1)},
        {Str("short"), UIKitPlistInteger('s', 12)},
        {Str("int"), UIKitPlistInteger('i', -4)},
        {Str("long"), UIKitPlistInteger('q', int64_t(1) << 40)},
        {Str("float"), UIKitPlistReal('f', 0.5)},
        {Str("double"), UIKitPlistReal('d', 2.25)},
    });
    Hashtable* table = AsTable(ConvertNSDictionaryToHashtable(dictionary));
    ASSERT_NE(table, nullptr);
    // Six entries go in and five come out, as the number encoded 's' has no managed counterpart
    // here. It is skipped silently and the rest of the dictionary still converts.
    EXPECT_EQ(table->get_Count(), 5);
    EXPECT_EQ(Lookup(table, "short"), nullptr);
    EXPECT_TRUE(pravik::Unbox<bool>(Lookup(table, "flag")));
    EXPECT_EQ(pravik::Unbox<int32_t>(Lookup(table, "int")), -4);
    EXPECT_EQ(pravik::Unbox<int64_t>(Lookup(table, "long")), int64_t(1) << 40);
    EXPECT_EQ(pravik::Unbox<float>(Lookup(table, "float")), 0.5f);
    EXPECT_EQ(pravik::Unbox<double>(Lookup(table, "double")), 2.25);

    // And back: each managed number keeps its encoding.
    const UIKitPlist again = ConvertIDictionaryToNSDictionary(Managed(table));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->IsDictionary());
    // The managed type picks the encoding on the way back: bool gives 'c', the 32-bit and 64-bit
    // integers 'i' and 'q', float 'f' and double 'd'.
    EXPECT_EQ(again->Find("flag")->encoding, 'c');
    EXPECT_EQ(again->Find("int")->encoding, 'i');
    EXPECT_EQ(again->Find("long")->encoding, 'q');
    EXPECT_EQ(again->Find("float")->encoding, 'f');
    EXPECT_EQ(again->Find("double")->encoding, 'd');
}

TEST_F(NotificationsTest, KeysAndValuesOutsideTheSupportedSetRaise)
{
    // From the platform side, a key that is not a string raises even though its value is fine.
    EXPECT_EQ(
        Raised(
            [] {
                ConvertNSDictionaryToHashtable(UIKitPlistDictionary({{UIKitPlistInteger('i', 1), Str("v")}}));
            }),
        "Invalid key/value type.");
    // A value of an unsupported kind raises, unlike a number of an unsupported encoding, which is
    // merely left out.
    EXPECT_EQ(Raised(
                  [] {
                      ConvertNSDictionaryToHashtable(UIKitPlistDictionary({{Str("k"), UIKitPlistOther()}}));
                  }),
              "Invalid key/value type.");

    auto* table = pravik::New<Hashtable>();
    table->Ctor();
    table->Add(pravik::Box(int32_t(1)), System::String::New("v"));
    EXPECT_EQ(Raised([&] { ConvertIDictionaryToNSDictionary(Managed(table)); }), "Invalid key/value type.");

    auto* values = pravik::New<Hashtable>();
    values->Ctor();
    // A boxed 16-bit integer raises on its way to the platform, although a 16-bit number coming
    // from there is only skipped. The two directions do not treat it alike.
    values->Add(System::String::New("k"), pravik::Box(int16_t(3)));
    EXPECT_EQ(Raised([&] { ConvertIDictionaryToNSDictionary(Managed(values)); }), "Invalid key/value type.");
    // An object that is no dictionary at all raises the same message as a bad key or value.
    EXPECT_EQ(Raised([] { ConvertIDictionaryToNSDictionary(Managed(System::String::New("no table"))); }),
              "Invalid key/value type.");
}

TEST_F(NotificationsTest, RepeatCalendarTakesOnlyTheTableAndDefaultsToTheDevicesCalendar)
{
    NativeLocalNotification notification;
    // The device's calendar may have no number in the table, and the lookup then gives a negative
    // one. The getter reports 0 in that case, so the expected value depends on the machine running
    // the test.
    const int32_t current = CalendarNumberForIdentifier(UIKitCurrentCalendarIdentifier());
    EXPECT_EQ(notification.GetRepeatCalendar(), current >= 0 ? current : 0);
    notification.SetRepeatCalendar(3);
    EXPECT_EQ(notification.GetRepeatCalendar(), 3);
    EXPECT_EQ(*notification.Platform()->repeatCalendar, "NSHebrewCalendar");
    // Just past the named calendars, far past them and below zero: each is ignored, and the 3 set
    // earlier stays.
    for (int32_t outside : {11, 40, -1})
    {
        notification.SetRepeatCalendar(outside);
        EXPECT_EQ(notification.GetRepeatCalendar(), 3) << outside;
    }
    // Turning each number into an identifier and back must give the same number, so no two entries
    // of the table may share an identifier.
    for (int32_t number = 0; number < kCalendarCount; ++number)
        EXPECT_EQ(CalendarNumberForIdentifier(CalendarIdentifierForNumber(number)), number);
}

TEST_F(NotificationsTest, WithoutThePlatformClassEveryOperationAnswersDefaults)
{
    // The switch has to be off before the notification is constructed, because that is when the
    // platform object would be made.
    UIKitSetLocalNotificationClassAvailable(false);
    NativeLocalNotification notification;
    EXPECT_EQ(notification.Platform(), nullptr);
    // With no platform object the setters drop their values, so the getters below give defaults
    // and not 10.0, "x" or 4.
    notification.SetFireDate(10.0);
    notification.SetAlertBody("x");
    notification.SetApplicationIconBadgeNumber(4);
    EXPECT_EQ(notification.GetFireDate(), 0.0);
    // A local notification without a body answers null, where a remote one without a sound answers
    // an empty string. Callers have to handle both.
    EXPECT_EQ(notification.GetAlertBody(), nullptr);
    EXPECT_EQ(notification.GetApplicationIconBadgeNumber(), 0);
    EXPECT_FALSE(notification.GetHasAction());
    Hashtable* info = AsTable(notification.GetUserInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->get_Count(), 0);
}

TEST_F(NotificationsTest, BindingsHoldOneNotificationPerManagedObject)
{
    using InitFn = void(ScriptingObjectPtr);
    using SetDateFn = void(ScriptingObjectPtr, double);
    using GetDateFn = double(ScriptingObjectPtr);
    using SetTextFn = void(ScriptingObjectPtr, ScriptingStringPtr);
    using GetTextFn = ScriptingStringPtr(ScriptingObjectPtr);
    auto* init = Native<InitFn>("TavroEngine.iOS.LocalNotification::InitWrapper");
    auto* destroy = Native<InitFn>("TavroEngine.iOS.LocalNotification::Destroy");
    auto* setDate = Native<SetDateFn>("TavroEngine.iOS.LocalNotification::SetFireDate");
    auto* getDate = Native<GetDateFn>("TavroEngine.iOS.LocalNotification::GetFireDate");
    auto* setBody = Native<SetTextFn>("TavroEngine.iOS.LocalNotification::set_alertBody");
    auto* getBody = Native<GetTextFn>("TavroEngine.iOS.LocalNotification::get_alertBody");

    FakeManagedObject object;
    // Init creates the native notification and stores it in the holder. The other natives start
    // from that pointer.
    init(object.Self());
    ASSERT_NE(object.holder, nullptr);
    setDate(object.Self(), 1.5);
    EXPECT_EQ(getDate(object.Self()), 1.5);
    EXPECT_EQ(getBody(object.Self()), nullptr) << "never set";
    setBody(object.Self(), reinterpret_cast<ScriptingStringPtr>(System::String::New("Dragons")));
    EXPECT_EQ(reinterpret_cast<System::String*>(getBody(object.Self()))->ToUtf8(), "Dragons");
    setBody(object.Self(), nullptr);
    EXPECT_EQ(getBody(object.Self()), nullptr) << "a null text clears the value";

    // Destroy clears the holder as well as freeing the notification, and the null holder is how
    // later calls know there is nothing left.
    destroy(object.Self());
    EXPECT_EQ(object.holder, nullptr);
    destroy(object.Self()); // a second destroy finds nothing to free
    // Reading after destroy gives zero.
    EXPECT_EQ(getDate(object.Self()), 0.0);
    // There is nothing to assert here: a setter on an empty holder only has to return without
    // touching memory.
    setDate(object.Self(), 3.0);
}

TEST_F(NotificationsTest, RegistrationResultsAndQueuesKeepWhatTheControllerHandsOver)
{
    // A null description is replaced by a fixed text, so readers of the error always have a string
    // to show.
    TavroSetRemoteNotificationError(nullptr);
    EXPECT_STREQ(GetRemoteNotificationError().c_str(), "unknown error");
    TavroSetRemoteNotificationError("offline");
    EXPECT_STREQ(GetRemoteNotificationError().c_str(), "offline");
    TavroSetDeviceToken({0xde, 0xad});
    EXPECT_EQ(GetDeviceToken(), (std::vector<uint8_t>{0xde, 0xad}));

    UIKitLocalNotification local;
    local.alertBody = "Build your traps";
    local.userInfo = UIKitPlistDictionary({{Str("level"), UIKitPlistInteger('i', 2)}});
    TavroQueueLaunchLocalNotification(local);
    // The exact count relies on the queue being emptied after each test of this fixture.
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 1u);
    EXPECT_STREQ(GetReceivedLocalNotifications()[0]->GetAlertBody(), "Build your traps");
    Hashtable* info = AsTable(GetReceivedLocalNotifications()[0]->GetUserInfo());
    ASSERT_NE(info, nullptr);
    // The user info survives the queue, and its 'i' number comes out as a boxed 32-bit integer.
    EXPECT_EQ(pravik::Unbox<int32_t>(Lookup(info, "level")), 2);
}

// Parsing yields only property list values and no managed objects, so this test runs without the
// fixture and its scripting manager.
TEST(PropertyListJson, ReadsDocumentsWithinItsLimits)
{
    UIKitPlist value;
    std::string error;
    ASSERT_TRUE(
        UIKitPlistFromJson(R"({"aps": {"alert": "a", "badge": 2}, "x": [1.5, true, null]})", value, error))
        << error;
    ASSERT_TRUE(value->IsDictionary());
    // JSON does not state a width, so a whole number is read as 64-bit 'q', a fraction as 'd' and
    // a boolean as 'c'. The 2 here is therefore not an 'i', as it might be in a payload built by
    // hand.
    EXPECT_EQ(value->Find("aps")->Find("badge")->encoding, 'q');
    const UIKitPlistValue* x = value->Find("x");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->items.size(), 2u) << "null is left out";
    EXPECT_EQ(x->items[0]->encoding, 'd');
    EXPECT_EQ(x->items[1]->encoding, 'c');

    // A document cut short, forty nested arrays and plain words. The brackets of the second are
    // balanced, yet it is refused too.
    for (const std::string& bad :
         {std::string("{\"a\": "), std::string(40, '[') + std::string(40, ']'), std::string("not json")})
    {
        // Cleared on each pass, so a text found afterwards was written by this failure and not by
        // the one before.
        error.clear();
        EXPECT_FALSE(UIKitPlistFromJson(bad, value, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
