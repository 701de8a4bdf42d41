// The bridge's settings asset and the rate prompt on real engine objects:
// launches counted in the preference store, the prompt shown through the
// platform's dialog bridge and answered by pressing its buttons, the store
// page opened through the application; versions compared as versions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "game/plugins/platform/PlatformUtility.h"
#include "game/plugins/platform/RateMyApp.h"
#include "game/plugins/platform/VersionText.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "platform/uikit/UIKitDialogs.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitSystemLog.h"
#include "runtime/bindings/scripting/DebugPlatform.h"
#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/support/RaisedFailure.h"

namespace RateMyAppTests
{
namespace
{

using game::PlatformBinding;
using game::PlatformSettings;
using game::RateMyApp;
using System::String;

// Holds preferences in memory, each with the type it was written in. It belongs to the fixture and
// not to a launch, so the counts carry over from one launch to the next within a test and vanish
// with it.
class Preferences final : public IPlayerPrefsStore
{
public:
    using Value = std::variant<int32_t, float, std::string>;
    bool SetInt(std::string_view key, int32_t value) override { return Store(key, value); }
    bool SetFloat(std::string_view key, float value) override { return Store(key, value); }
    bool SetString(std::string_view key, std::string_view value) override
    {
        // Copied into a string of its own, since the view need not outlive the call.
        return Store(key, std::string(value));
    }
    int32_t GetInt(std::string_view key, int32_t defaultValue) override { return Read(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) override { return Read(key, defaultValue); }
    EngineString GetString(std::string_view key, std::string_view defaultValue) override
    {
        return EngineString(Read(key, std::string(defaultValue)));
    }
    bool HasKey(std::string_view key) override { return values.count(std::string(key)) != 0; }
    void DeleteKey(std::string_view key) override { values.erase(std::string(key)); }
    void DeleteAll() override { values.clear(); }
    // Saving is merely counted; written values can be read back without it.
    void Save() override { ++saves; }

    std::map<std::string, Value> values;
    int saves = 0;

private:
    bool Store(std::string_view key, Value value)
    {
        values[std::string(key)] = std::move(value);
        return true;
    }
    // A key stored under another type reads as absent: a launch count written as an integer gives
    // the default when asked for as text.
    template <typename T> T Read(std::string_view key, T defaultValue)
    {
        auto found = values.find(std::string(key));
        if (found == values.end() || !std::holds_alternative<T>(found->second))
            return defaultValue;
        return std::get<T>(found->second);
    }
};

// The debug flag can be switched within a test, as the bridge's settings and the console may then
// be made under different builds.
class Build final : public IDebugPlatform
{
public:
    bool IsDebugBuild() override { return debug; }
    // Declared never to return, so it ends the process instead of falling through.
    [[noreturn]] void EndOnUnhandledException() override { std::abort(); }
    bool debug = true;
};

class Device final : public managed_tests::RecordingApplicationHooks
{
public:
    EngineString GetOperatingSystem() override { return EngineString(system.c_str()); }
    std::string system = "iPhone OS 10.2";
};

std::vector<std::string> g_ConsoleLines;
// The sink is a plain function without a fixture to write to, hence the global list. Just the
// first line of a record is kept: a message followed by further lines gives the message, and a
// record with no line break is kept whole.
void CollectLine(const std::string& record)
{
    g_ConsoleLines.push_back(record.substr(0, record.find('\n')));
}

// Plays the native side: a pressed button arrives as a message sent by name to the host's object,
// with the payload as its text. The target name in the first argument is ignored, and the current
// host gets the message whatever it is.
void Deliver(const char*, const char* eventName, const char* payload)
{
    PlatformBinding::get_Current()->get_gameObject()->SendMessage(
        String::New(eventName), String::New(payload), TavroEngine::SendMessageOptions::RequireReceiver);
}

// Clears the binding's statics before and after each test, and between the cases of one test that
// needs a fresh host for each.
void ForgetBinding()
{
    PlatformBinding::Instance = nullptr;
    PlatformBinding::s_Destroyed = false;
    PlatformBinding::s_Quitting = false;
    PlatformBinding::s_CloudServices = nullptr;
    PlatformBinding::s_GameServices = nullptr;
    PlatformBinding::s_UI = nullptr;
    PlatformBinding::s_Utility = nullptr;
}

// Puts the application's version in through a property list held in memory, so a test can move to
// a newer version halfway through.
bool LoadVersion(const std::string& version)
{
    const std::string list = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleShortVersionString</key><string>)" +
                             version + "</string></dict></plist>";
    return UIKitInfoPlistLoadFromMemory(list.data(), list.size());
}

class RatePrompt : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        ForgetBinding();
        SetPlayerPrefsStore(&m_Preferences);
        SetDebugPlatform(&m_Build);
        game::DebugConsole::instance = nullptr;
        // The earlier sink, like the earlier dialog callback below, is kept so that TearDown can
        // put it back.
        m_Sink = UIKitSetSystemLogSink(&CollectLine);
        g_ConsoleLines.clear();
        UIKitResetDialogs();
        m_Previous = UIKitSetDialogEventCallback(&Deliver);
        // A settings asset left from an earlier test would otherwise still be the current one,
        // where a test expects none.
        PlatformSettings::Instance = nullptr;
        // 1.9 is chosen for the step to 1.10 later: as plain text 1.10 sorts before 1.9, as a
        // version it comes after.
        ASSERT_TRUE(LoadVersion("1.9"));
    }
    void TearDown() override
    {
        // The hooks are undone before the fixture goes. The store and the build are its members,
        // so their pointers have to be cleared while both still exist.
        UIKitSetDialogEventCallback(m_Previous);
        UIKitResetDialogs();
        UIKitSetSystemLogSink(m_Sink);
        game::DebugConsole::instance = nullptr;
        PlatformSettings::Instance = nullptr;
        SetDebugPlatform(nullptr);
        SetPlayerPrefsStore(nullptr);
        ForgetBinding();
        GameSceneTest::TearDown();
    }

    // The bridge's settings with the prompt's defaults (switched as given)
    // and a store identifier; it registers itself as it is enabled.
    static PlatformSettings* MakeSettings(bool promptOn)
    {
        // The asset is registered by the time this returns, before its fields are filled. The
        // values set below still reach readers of the current settings, as these see the same
        // object.
        auto* settings = TavroEngine::ScriptableObject::CreateInstance<PlatformSettings>();
        settings->Application->IOS->StoreIdentifier = String::New("4242");
        // A new record brings the default limits: 2 hours for the first wait, 6 for the later
        // ones, and 5 launches to be exceeded.
        auto* prompt = pravik::New<game::RateMyAppSettings>();
        prompt->IsEnabled = promptOn;
        settings->Utility->RateMyAppSettings = prompt;
        return settings;
    }

    // One start of the game: the prompt's awake as it is added, then its
    // start, as the first frame gives it.
    RateMyApp* Launch()
    {
        // Destroyed at once and not at the frame's end, so the old prompt is gone before the new
        // one wakes. What was stored stays, and that is what makes this a later launch and not a
        // first one.
        if (m_Launched != nullptr)
            TavroEngine::Object::DestroyImmediate(m_Launched->get_gameObject());
        m_Launched = MakeGameObject("launch")->AddComponent<RateMyApp>();
        // Called by hand, as no frame is run here to bring it.
        m_Launched->Start();
        return m_Launched;
    }

    // An absent key gives -100, which no test expects as a stored number, so absent can be told
    // from a stored 0. A value of another type throws and fails the test.
    int Int(const char* key) const
    {
        auto found = m_Preferences.values.find(key);
        return found == m_Preferences.values.end() ? -100 : std::get<int32_t>(found->second);
    }
    std::string Text(const char* key) const
    {
        auto found = m_Preferences.values.find(key);
        return found == m_Preferences.values.end() ? "(absent)" : std::get<std::string>(found->second);
    }
    // Hours since the stored reference time.
    double HoursSinceReference() const
    {
        // Read with the prompt's own format and compared in UTC, as a local clock would add the
        // zone's offset to the hours. An absent or unreadable text raises here, so a result also
        // shows that the stored time is well formed.
        System::DateTime reference =
            System::DateTime::ParseExact(String::New(Text(RateMyApp::kReferenceTimeKey).c_str()),
                                         String::New(RateMyApp::kReferenceTimeFormat));
        return (System::DateTime::get_UtcNow() - reference).get_TotalHours();
    }
    // The stored reference time moved into the past, as if that long had gone.
    void AgeReference(double hours)
    {
        System::DateTime reference =
            System::DateTime::ParseExact(String::New(Text(RateMyApp::kReferenceTimeKey).c_str()),
                                         String::New(RateMyApp::kReferenceTimeFormat));
        // One hour is 36,000,000,000 ticks, so an age of 3 takes off 108,000,000,000. The shift
        // starts from the stored time and not from now, so two calls add up: 5 hours and then 2
        // make 7.
        reference = System::DateTime::FromTicks(reference.get_Ticks() -
                                                int64_t(hours * double(System::TimeSpan::kTicksPerHour)));
        // Written back through the prompt's own formatter, so the prompt reads it as if it had
        // stored it itself.
        m_Preferences.values[RateMyApp::kReferenceTimeKey] = RateMyApp::TimeText(reference)->ToUtf8();
    }
    static std::string Shown()
    {
        const UIKitDialog* dialog = UIKitPresentedDialog();
        return dialog == nullptr ? "(none)" : dialog->title;
    }

    Preferences m_Preferences;
    Build m_Build;
    Device m_Device;
    UIKitSystemLogSink m_Sink = nullptr;
    UIKitDialogEventCallback m_Previous = nullptr;
    RateMyApp* m_Launched = nullptr;
};

TEST_F(RatePrompt, DefaultsShowItOnTheSixthLaunchOnceTwoHoursHaveGoneButNotOnTheFifth)
{
    // Switched off, yet the prompt runs, because Launch adds it directly; the switch decides just
    // whether the utility adds one. Left on, the utility would put a second prompt on the host.
    MakeSettings(false);
    Launch();
    EXPECT_EQ(Int(RateMyApp::kLaunchCountKey), 1);
    EXPECT_EQ(Int(RateMyApp::kHoursToWaitKey), 2) << "the first check stores the first wait";
    EXPECT_LT(HoursSinceReference(), 0.1);
    EXPECT_EQ(m_Preferences.saves, 1) << "the counter is saved as it grows";
    for (int launch = 2; launch <= 4; ++launch)
        Launch();
    EXPECT_EQ(Shown(), "(none)") << "not before two hours";

    // Three hours pass the first wait of 2, so from here on the launch count alone holds the
    // prompt back. Four launches have gone, and the next makes 5, which is not more than 5.
    AgeReference(3);
    Launch();
    EXPECT_EQ(Shown(), "(none)") << "five launches do not exceed five";
    EXPECT_EQ(Int(RateMyApp::kLaunchCountKey), 5);

    Launch();
    ASSERT_EQ(Shown(), game::RateMyAppSettings::kDefaultTitle);
    // The order matters to the other tests, which press by index: 0 rates, 1 reminds later, 2
    // declines.
    EXPECT_EQ(UIKitPresentedDialog()->buttons,
              (std::vector<std::string>{game::RateMyAppSettings::kDefaultRateButton,
                                        game::RateMyAppSettings::kDefaultRemindLaterButton,
                                        game::RateMyAppSettings::kDefaultDontAskButton}));
    // Both counters start over as the prompt is shown, so a further one needs six more launches
    // and a new wait.
    EXPECT_EQ(Int(RateMyApp::kLaunchCountKey), 0);
    EXPECT_LT(HoursSinceReference(), 0.1) << "the reference time is renewed";
}

TEST_F(RatePrompt, RemindLaterWaitsTheSuccessiveHoursAndMoreLaunchesAgain)
{
    MakeSettings(false);
    RateMyApp* prompt = Launch();
    // Shows the dialog at once, after one launch and with no hours gone; the limits bind just the
    // prompt's own checks.
    prompt->AskForReviewNow();
    ASSERT_TRUE(UIKitPressDialogButton(1, {}));
    EXPECT_EQ(Int(RateMyApp::kHoursToWaitKey), 6);
    // Absent, not 0: putting it off leaves no refusal behind.
    EXPECT_EQ(Int(RateMyApp::kDontAskKey), -100);

    // Six launches are more than 5, so the hours are the one thing left to hold the prompt back.
    AgeReference(5);
    for (int launch = 0; launch < 6; ++launch)
        Launch();
    EXPECT_EQ(Shown(), "(none)") << "five hours are short of six";
    // 5 and 2 make 7 hours, past the 6 waited for. No launch follows, so it has to be the return
    // from the background that shows the prompt.
    AgeReference(2);
    m_Launched->OnApplicationPause(true);
    EXPECT_EQ(Shown(), "(none)") << "going to the background checks nothing";
    m_Launched->OnApplicationPause(false);
    EXPECT_EQ(Shown(), game::RateMyAppSettings::kDefaultTitle) << "coming back checks";
}

TEST_F(RatePrompt, RatingOpensTheStorePageAndAsksAgainOnlyOnceTheVersionHasGrown)
{
    MakeSettings(false);
    RateMyApp* prompt = Launch();
    // Makes the host before the record is cleared, so that nothing its making records ends up
    // among the calls compared below.
    ASSERT_NE(PlatformBinding::get_UI(), nullptr);
    m_Device.calls.clear();
    prompt->AskForReviewNow();
    ASSERT_TRUE(UIKitPressDialogButton(0, {}));
    EXPECT_EQ(Text(RateMyApp::kRatedVersionKey), "1.9");
    EXPECT_EQ(m_Device.calls, std::vector<std::string>{"open itms-apps://apps.apple.com/app/id4242"});

    // Nothing has been waited for here, and yet the answer turns true below once the version
    // grows. So this method looks at the rating and not at launches or hours.
    EXPECT_FALSE(prompt->CanShowPrompt()) << "the same version";
    ASSERT_TRUE(LoadVersion("1.10"));
    EXPECT_TRUE(prompt->CanShowPrompt()) << "1.10 is newer than 1.9";
}

TEST_F(RatePrompt, DecliningOrAnUnknownButtonStopsEveryCheckButNotAnAskedReview)
{
    MakeSettings(false);
    RateMyApp* prompt = Launch();
    prompt->AskForReviewNow();
    UIKitPressDialogButton(2, {});
    EXPECT_EQ(Int(RateMyApp::kDontAskKey), 1);

    // Removed so that the 1 found next can come from nothing but the unknown text.
    m_Preferences.values.erase(RateMyApp::kDontAskKey);
    prompt->OnPromptButtonPressed(String::New("Maybe"));
    EXPECT_EQ(Int(RateMyApp::kDontAskKey), 1) << "any other text declines";

    // Ten hours and seven launches pass both limits, which leaves the stored refusal as the reason
    // for no prompt.
    AgeReference(10);
    for (int launch = 0; launch < 7; ++launch)
        Launch();
    EXPECT_EQ(Shown(), "(none)");
    m_Launched->AskForReviewNow();
    EXPECT_EQ(Shown(), game::RateMyAppSettings::kDefaultTitle);
}

TEST_F(RatePrompt, AReferenceTimeThatDoesNotReadIsStoredAnew)
{
    MakeSettings(false);
    Launch();
    // Seven launches in all exceed 5, so the count would allow the prompt. It stays away because
    // the unreadable time is replaced by the present one, which starts the wait again.
    m_Preferences.values[RateMyApp::kReferenceTimeKey] = std::string("yesterday-ish");
    for (int launch = 0; launch < 6; ++launch)
        Launch();
    EXPECT_EQ(Shown(), "(none)") << "a new reference time is no time ago";
    EXPECT_LT(HoursSinceReference(), 0.1);
}

TEST_F(RatePrompt, TheUtilityAddsThePromptOnlyWhenTheSettingsSwitchItOn)
{
    struct Case
    {
        const char* name;
        // Cases 0 and 3 differ in where the null lies: no asset at all, or an asset whose prompt
        // record is missing. Neither may raise as the utility is made.
        int settings; // 0 none, 1 off, 2 on, 3 without the prompt's record
        bool added;
    };
    for (const Case& c : {Case{"no settings asset", 0, false}, Case{"switched off", 1, false},
                          Case{"switched on", 2, true}, Case{"no prompt settings", 3, false}})
    {
        SCOPED_TRACE(c.name);
        // Each case needs a host of its own, made after its settings, since the features are set
        // up along with the host.
        ForgetBinding();
        PlatformSettings::Instance = nullptr;
        if (c.settings != 0)
        {
            PlatformSettings* settings = MakeSettings(c.settings == 2);
            if (c.settings == 3)
                settings->Utility->RateMyAppSettings = nullptr;
        }
        game::PlatformUtility* utility = PlatformBinding::get_Utility();
        ASSERT_NE(utility, nullptr);
        EXPECT_EQ(utility->get_RateMyApp() != nullptr, c.added);
        EXPECT_EQ(utility->get_gameObject()->GetComponent<RateMyApp>() != nullptr, c.added);
        // Takes the host away at once, so the next case does not find this one still in the scene.
        TavroEngine::Object::DestroyImmediate(utility->get_gameObject());
        PlatformBinding::s_Destroyed = false;
    }
}

TEST_F(RatePrompt, TheStoreLinkOfAListTakesTheRunningPlatformsIdentifier)
{
    using game::PlatformValue;
    game::PlatformUtility* utility = PlatformBinding::get_Utility();
    struct Case
    {
        const char* name;
        PlatformValue::Values* list;
        // A null or empty list logs one line more than a filled one, 2 against 1, and opens
        // nothing.
        size_t lines;
        std::vector<std::string> calls;
    };
    // The number is the platform. The running one is 0 here, so entries for 1 and 2 are passed
    // over and no page opens.
    auto* others = PlatformValue::Values::New(
        {pravik::New<PlatformValue>(1, String::New("a.b")), pravik::New<PlatformValue>(2, String::New("c"))});
    // Two entries match, and the earlier one wins: 77 is opened and 88 is not.
    auto* mine = PlatformValue::Values::New({pravik::New<PlatformValue>(1, String::New("a.b")),
                                             pravik::New<PlatformValue>(0, String::New("77")),
                                             pravik::New<PlatformValue>(0, String::New("88"))});
    for (const Case& c :
         {Case{"none", nullptr, 2, {}}, Case{"empty", PlatformValue::Values::New(uint32_t(0)), 2, {}},
          Case{"other platforms only", others, 1, {}},
          Case{"the first of mine", mine, 1, {"open itms-apps://apps.apple.com/app/id77"}}})
    {
        SCOPED_TRACE(c.name);
        g_ConsoleLines.clear();
        m_Device.calls.clear();
        utility->OpenStoreLink(c.list);
        EXPECT_EQ(g_ConsoleLines.size(), c.lines);
        EXPECT_EQ(m_Device.calls, c.calls);
    }
    m_Device.system = "iPhone OS 6.1";
    m_Device.calls.clear();
    utility->OpenStoreLink(String::New("5"));
    EXPECT_EQ(m_Device.calls, std::vector<std::string>{"open itms-apps://itunes.apple.com/app/id5"});
}

TEST(VersionText, FieldsCompareAsNumbersInOrder)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    // Fields compare as numbers, so 10 beats 9 and 02 equals 2. Missing fields count as zero: 1.9
    // equals 1.9.0, and an empty text equals 0. The leading words of a system name do not disturb
    // this. The last pair has 21 digits, more than 64 bits can hold, and differs in the final
    // digit, so the fields can't be turned into integers first.
    for (const Case& c :
         {Case{"1.10", "1.9", 1}, Case{"1.9", "1.10", -1}, Case{"1.9", "1.9.0", 0}, Case{"2", "1.99", 1},
          Case{"1.02", "1.2", 0}, Case{"iPhone OS 10.0", "iPhone OS 7.0", 1},
          Case{"iPhone OS 6.1.3", "iPhone OS 7.0", -1}, Case{"", "0", 0},
          Case{"123456789012345678901", "123456789012345678900", 1}})
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(game::VersionText::Compare(String::New(c.a), String::New(c.b)), c.order);
    }
    // A null version sorts below 0.1 and does not raise.
    EXPECT_EQ(game::VersionText::Compare(nullptr, String::New("0.1")), -1);
}

TEST_F(RatePrompt, NewSettingsHoldTheirDefaultsAndAReleaseBuildSilencesTheBridgesTag)
{
    auto* application = pravik::New<game::ApplicationSettings>();
    EXPECT_EQ(application->get_StoreIdentifier(), nullptr);
    game::FeatureSwitches* on = application->get_SupportedFeatures();
    for (bool value : {on->UsesAddressBook, on->UsesCloudServices, on->UsesGameServices, on->UsesMediaLibrary,
                       on->UsesNetworkConnectivity, on->UsesNotificationService, on->UsesSharing,
                       on->UsesTwitter, on->UsesWebView})
        EXPECT_TRUE(value);
    // The add-ons start switched off, unlike the features above.
    EXPECT_FALSE(application->get_AddonServices()->UsesGrowthService);
    EXPECT_FALSE(application->get_AddonServices()->UsesPushService);
    auto* prompt = pravik::New<game::RateMyAppSettings>();
    EXPECT_FALSE(prompt->IsEnabled);
    EXPECT_EQ(prompt->ShowFirstPromptAfterHours, 2);
    EXPECT_EQ(prompt->SuccessivePromptAfterHours, 6);
    EXPECT_EQ(prompt->PromptAfterLaunches, 5);
    // New utility settings hold no prompt record, so readers have to allow for null here.
    EXPECT_EQ(pravik::New<game::UtilitySettings>()->get_RateMyAppSettings(), nullptr);

    EXPECT_EQ(PlatformSettings::get_Current(), nullptr);
    // With no asset registered, asking for the current one gives null, but asking for one of its
    // sections raises. A caller unsure of the asset has to check the first.
    EXPECT_EQ(RaisedFailure([] { PlatformSettings::get_Utility(); }), "NullReferenceException");

    String* tag = String::New(game::BridgeSingletonTexts::kLogTag);
    PlatformSettings* settings = MakeSettings(false);
    EXPECT_EQ(PlatformSettings::get_Current(), settings) << "registered as it is enabled";
    EXPECT_EQ(PlatformSettings::get_Application()->get_StoreIdentifier()->ToUtf8(), "4242");
    ASSERT_NE(settings->ConsoleTag, nullptr);
    game::DebugConsole::Log(tag, String::New("heard"), nullptr);
    EXPECT_EQ(g_ConsoleLines, std::vector<std::string>{"heard"}) << "a debug build shows the bridge's lines";

    // The build is read as the asset is enabled, so the flag has to be off just while the second
    // asset is made.
    m_Build.debug = false;
    PlatformSettings::Instance = nullptr;
    MakeSettings(false);
    m_Build.debug = true; // the console itself stays on: only the tag is off
    game::DebugConsole::Log(tag, String::New("unheard"), nullptr);
    // Still the one line from before, as the list was not cleared in between.
    EXPECT_EQ(g_ConsoleLines.size(), 1u) << "a release build's settings silence the tag";
}

} // namespace
} // namespace RateMyAppTests
