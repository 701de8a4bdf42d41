/*
 * Counts launches in the preference store and decides from that count, the hours passed and the
 * player's earlier answers whether to show a rating dialog. Awake has to run first: it loads the
 * settings and button texts the other methods read, and counts the launch that Start then tests.
 * Start and each return from pause make the same check. The dialog hands back the text of the
 * pressed button, and the matching answer method stores what the next check will read.
 */
#include "game/plugins/platform/RateMyApp.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/dialogs/DialogServices.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformUtility.h"
#include "game/plugins/platform/VersionText.h"
#include "game/plugins/web/URL.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "platform/pravik/Exception.h"

namespace game
{

using System::DateTime;
using System::String;
using TavroEngine::PlayerPrefs;

namespace
{
constexpr uint32_t kRateSlot = kVirtualMethod | pravik::kMethodNewSlot;
pravik::FieldInfo kRateMyAppFields[] = {
    PRAVIK_FIELD(RateMyApp, buttons, pravik::kFieldPrivate),
    PRAVIK_FIELD(RateMyApp, settings, pravik::kFieldPrivate),
};
pravik::MethodInfo kRateMyAppMethods[] = {
    PRAVIK_CTOR(RateMyApp, kPublicMethod),
    PRAVIK_METHOD(RateMyApp, Awake, kPrivateMethod),
    PRAVIK_METHOD(RateMyApp, Start, kPrivateMethod),
    PRAVIK_METHOD(RateMyApp, OnApplicationPause, kPrivateMethod),
    PRAVIK_METHOD(RateMyApp, AskForReviewNow, kPublicMethod),
    PRAVIK_METHOD(RateMyApp, RemindMeLater, kRateSlot),
    PRAVIK_METHOD(RateMyApp, RateNow, kRateSlot),
    PRAVIK_METHOD(RateMyApp, DontAskAgain, kRateSlot),
    PRAVIK_METHOD(RateMyApp, CheckAndShowPrompt, kPrivateMethod),
    PRAVIK_METHOD(RateMyApp, CanShowPrompt, kPrivateMethod),
    PRAVIK_METHOD(RateMyApp, ShouldShowPrompt, kPrivateMethod),
    PRAVIK_METHOD(RateMyApp, ShowPrompt, kPrivateMethod),
    PRAVIK_METHOD(RateMyApp, OnPromptButtonPressed, kPrivateMethod),
};

String* RateKey(const char* key)
{
    return String::New(key);
}

// The stored reference time; false when it is missing or does not read as
// one, which the check treats as never stored.
bool ReadRateReferenceTime(DateTime& time)
{
    // The null default makes a key that was never stored look the same as an empty one, so both
    // end in false.
    String* text = PlayerPrefs::GetString(RateKey(RateMyApp::kReferenceTimeKey), nullptr);
    if (String::IsNullOrEmpty(text))
        return false;
    try
    {
        time = DateTime::ParseExact(text, String::New(RateMyApp::kReferenceTimeFormat));
        return true;
    }
    catch (const pravik::ManagedException&)
    {
        // A damaged text is reported and then treated as absent, so the caller starts a new
        // waiting period instead of failing at every check.
        DebugConsole::LogWarning(
            String::New(BridgeSingletonTexts::kLogTag),
            String::Concat(String::New("The rate prompt's reference time did not read: "), text), nullptr);
        return false;
    }
}
} // namespace

PRAVIK_DEFINE_CLASS(RateMyApp, {.image = kGameImage,
                                .name = "RateMyApp",
                                .fields = kRateMyAppFields,
                                .methods = kRateMyAppMethods});

// Writes the form that ReadRateReferenceTime parses. Both use kReferenceTimeFormat, and changing
// it makes times already stored on devices unreadable, which restarts their wait.
String* RateMyApp::TimeText(DateTime time)
{
    return time.ToString(String::New(kReferenceTimeFormat));
}

void RateMyApp::Awake()
{
    settings = pravik::NotNull(pravik::NotNull(PlatformSettings::get_Utility())->RateMyAppSettings);
    buttons = pravik::Array<String*>::New(
        {settings->RateButtonText, settings->RemindLaterButtonText, settings->DontAskButtonText});
    // A missing count reads as 0, so the first launch stores 1.
    PlayerPrefs::SetInt(RateKey(kLaunchCountKey), PlayerPrefs::GetInt(RateKey(kLaunchCountKey), 0) + 1);
    PlayerPrefs::Save();
}

void RateMyApp::Start()
{
    CheckAndShowPrompt();
}

// The message comes both on entering and on leaving the pause; only the return to the game is a
// moment to ask.
void RateMyApp::OnApplicationPause(bool paused)
{
    if (!paused)
        CheckAndShowPrompt();
}

// Skips both checks and leaves the launch count and reference time as they are, but the player's
// answer is stored as for any other prompt.
void RateMyApp::AskForReviewNow()
{
    ShowPrompt();
}

// Changes only the length of the wait. For a prompt that came through the check, ShouldShowPrompt
// has already moved the reference time and cleared the launch count, so the new hours run from
// that prompt.
void RateMyApp::RemindMeLater()
{
    PlayerPrefs::SetInt(RateKey(kHoursToWaitKey), settings->SuccessivePromptAfterHours);
}

void RateMyApp::RateNow()
{
    // The version is stored before the store page opens, because opening it leaves the game.
    PlayerPrefs::SetString(RateKey(kRatedVersionKey), BridgeBundleInfo::GetBundleVersion());
    pravik::NotNull(PlatformBinding::get_Utility())
        ->OpenStoreLink(pravik::NotNull(PlatformSettings::get_Application())->get_StoreIdentifier());
}

void RateMyApp::DontAskAgain()
{
    PlayerPrefs::SetInt(RateKey(kDontAskKey), 1);
}

void RateMyApp::CheckAndShowPrompt()
{
    // The order matters: ShouldShowPrompt writes preferences and restarts the counters when it
    // says yes, so it must run only once CanShowPrompt has agreed.
    if (CanShowPrompt() && ShouldShowPrompt(PlayerPrefs::GetInt(RateKey(kLaunchCountKey), 0)))
        ShowPrompt();
}

// Looks only at stored answers and changes nothing. A refusal blocks for good; a rating blocks
// until the bundle version is higher, so a player who rated "1.9" is not asked again while running
// "1.9".
bool RateMyApp::CanShowPrompt()
{
    if (PlayerPrefs::GetInt(RateKey(kDontAskKey), 0) == 1)
        return false;
    String* rated = PlayerPrefs::GetString(RateKey(kRatedVersionKey), String::Empty());
    if (String::IsNullOrEmpty(rated))
        return true;
    // As versions: "1.10" is newer than "1.9".
    return VersionText::Compare(BridgeBundleInfo::GetBundleVersion(), rated) > 0;
}

// More than a query: it starts the waiting period when there is none and, on true, resets it
// together with the launch count. Calling it without showing the prompt would use up that turn.
bool RateMyApp::ShouldShowPrompt(int32_t launches)
{
    const int32_t wait = PlayerPrefs::GetInt(RateKey(kHoursToWaitKey), -1);
    const DateTime now = DateTime::get_UtcNow();
    // -1 stands for no wait stored yet; the first prompt's hours are saved for the calls that
    // follow.
    if (wait == -1)
        PlayerPrefs::SetInt(RateKey(kHoursToWaitKey), settings->ShowFirstPromptAfterHours);
    DateTime reference = now;
    if (wait == -1 || !ReadRateReferenceTime(reference))
    {
        reference = now;
        PlayerPrefs::SetString(RateKey(kReferenceTimeKey), TimeText(now));
    }
    const double elapsedHours = (now - reference).get_TotalHours();
    // An exact match is enough: a wait of 24 hours still refuses at 23.5 elapsed hours and passes
    // at 24.
    if (double(wait) > elapsedHours)
        return false;
    // The count has to exceed the setting: with 5, the fifth launch is refused and the sixth
    // passes.
    if (settings->PromptAfterLaunches >= launches)
        return false;
    // The next prompt needs a full set of launches and hours again, counted from now.
    PlayerPrefs::SetInt(RateKey(kLaunchCountKey), 0);
    PlayerPrefs::SetString(RateKey(kReferenceTimeKey), TimeText(now));
    return true;
}

void RateMyApp::ShowPrompt()
{
    pravik::NotNull(PlatformBinding::get_UI())
        ->ShowAlertDialogWithMultipleButtons(
            settings->Title, settings->Message, buttons,
            pravik::NewDelegate<AlertDialogCompletion, &RateMyApp::OnPromptButtonPressed>(this));
}

// Buttons are told apart by their text, so the comparison must use the same settings that filled
// the buttons array. Any text other than the first two counts as a refusal, and if the later and
// rate texts were equal, later would win.
void RateMyApp::OnPromptButtonPressed(String* buttonPressed)
{
    pravik::NotNull(buttonPressed);
    if (String::Equals(buttonPressed, settings->RemindLaterButtonText))
        RemindMeLater();
    else if (String::Equals(buttonPressed, settings->RateButtonText))
        RateNow();
    else
        DontAskAgain();
}

} // namespace game
