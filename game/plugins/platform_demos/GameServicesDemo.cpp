/*
 * Draws the buttons that try out the platform's game services and turns each answer into lines of
 * the window's results. Start copies the global identifiers out of the settings, and the stepping
 * methods keep an index and its identifier in line, once for leaderboards and once for
 * achievements. The controls open in stages on a draw pass: availability, then sign-in, then
 * whatever needs the local player. A pressed button sends a request with a delegate, and the
 * matching completion reports the outcome. The selected identifiers and the created leaderboard
 * persist between draw passes.
 */
#include "game/plugins/platform_demos/GameServicesDemo.h"

#include <iterator>

#include "game/plugins/game_services/GameServices.h"
#include "game/plugins/game_services/GameServicesSettings.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "game/plugins/platform/StringUtility.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/imgui/GUILayout.h"

namespace game
{

namespace
{
using System::String;

// An entry repeats a member's name, so renaming a field of the class means renaming it here too.
// The flag marks these fields private although the C++ class declares them public.
pravik::FieldInfo kGameServicesDemoFields[] = {
    PRAVIK_FIELD(GameServicesDemo, timeScope, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, maxResults, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, currentLeaderboard, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, currentLeaderboardID, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, currentLeaderboardIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, leaderboardIDs, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, currentAchievementID, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, currentAchievementIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServicesDemo, achievementIDs, pravik::kFieldPrivate),
};
// The completions are not listed: they are bound by member pointer or lambda at the place where a
// request is sent.
pravik::MethodInfo kGameServicesDemoMethods[] = {
    PRAVIK_CTOR(GameServicesDemo, kPublicMethod),
    PRAVIK_METHOD(GameServicesDemo, SelectNextLeaderboard, kPrivateMethod),
    PRAVIK_METHOD(GameServicesDemo, SelectPreviousLeaderboard, kPrivateMethod),
    PRAVIK_METHOD(GameServicesDemo, SelectNextAchievement, kPrivateMethod),
    PRAVIK_METHOD(GameServicesDemo, SelectPreviousAchievement, kPrivateMethod),
};

const char* const kServicesInfoLines[] = {
    "Sign in first: every other control needs the local player.",
    "The leaderboards and achievements are those of the bridge's settings.",
    "Scores and progress are random, so each report differs.",
    "The platform's views pause the game until they close.",
};

String* ServicesText(const char* text)
{
    return String::New(text);
}

// Identifiers and error texts pass through here before they are shown, so one place decides how
// such a string is displayed.
String* ServicesPrintable(String* text)
{
    return StringUtility::GetPrintableString(text);
}

// Lets lists with null entries be printed: a null becomes the placeholder, and anything else is
// asked for its own text.
String* ServicesTextOf(pravik::Object* value)
{
    return value == nullptr ? ServicesText(StringUtility::kNonePlaceholder) : value->ToString();
}

// Index after a step of +1 or -1 round a list of n entries.
int32_t ServicesStepped(int32_t index, int32_t step, int32_t n)
{
    // Wraps at both ends. With n = 3, stepping +1 from 2 reaches 3 and returns 0, and stepping -1
    // from 0 reaches -1 and returns 2. The unselected index -1 works in both directions too: +1
    // gives 0, and -1 gives -2, which becomes n - 1. With n = 0 a step of +1 still returns 0,
    // which is no valid index, so callers need a list with entries.
    const int32_t next = index + step;
    if (next >= n)
        return 0;
    if (next < 0)
        return n - 1;
    return next;
}

// Builds a new array of the same length as the settings' list; being a template, it serves both
// the leaderboard and the achievement entries. A null list gives an empty array, so later code can
// test Length() without a null check. A null entry stays as a null string, which keeps positions
// equal to those in the settings.
template <typename IDs> pravik::Array<String*>* ServicesGlobalIDs(IDs* entries)
{
    const uint32_t n = entries == nullptr ? 0 : entries->Length();
    auto* ids = pravik::Array<String*>::New(n);
    for (uint32_t i = 0; i < n; ++i)
        ids->Data()[i] = entries->Data()[i] == nullptr ? nullptr : entries->Data()[i]->get_GlobalID();
    return ids;
}

// Only appends, so the completion must have added its title and error line first. A null array is
// reported as "Count: 0" with no item lines; two items give "Count: 2", then lines starting [0]
// and [1].
template <typename T> void ServicesAppendItems(GameServicesDemo* demo, pravik::Array<T*>* items)
{
    const int32_t count = items == nullptr ? 0 : int32_t(items->Length());
    demo->AppendResult(String::Format("Count: {0}", count));
    for (int32_t i = 0; i < count; ++i)
        demo->AppendResult(String::Format("[{0}] {1}", i, ServicesTextOf(items->Data()[i])));
}
} // namespace

PRAVIK_DEFINE_CLASS(GameServicesDemo, {.image = kGameImage,
                                       .name = "GameServicesDemo",
                                       .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                       .fields = kGameServicesDemoFields,
                                       .methods = kGameServicesDemoMethods});

void GameServicesDemo::Ctor()
{
    FeatureDemo::Ctor();
    maxResults = 20;
    // -1 means nothing is selected yet. OnEnable tests for it, and the first step of +1 from it
    // lands on entry 0.
    currentLeaderboardIndex = -1;
    currentAchievementIndex = -1;
    // Empty arrays rather than null, because OnEnable and the drawing code read Length() without a
    // null check.
    leaderboardIDs = pravik::Array<String*>::New(0);
    achievementIDs = pravik::Array<String*>::New(0);
}

void GameServicesDemo::Start()
{
    // The base runs first; its own chain of Start calls is also where the window gets its scroll
    // view.
    FeatureDemo::Start();
    GameServicesSettings* settings = pravik::NotNull(PlatformSettings::get_GameServices());
    leaderboardIDs = ServicesGlobalIDs(settings->get_LeaderboardIDs());
    achievementIDs = ServicesGlobalIDs(settings->get_AchievementIDs());
    // Both the array length and the loop bound come from std::size, so a line added to the
    // constant list needs no change here.
    infoLines = pravik::Array<String*>::New(std::size(kServicesInfoLines));
    for (size_t i = 0; i < std::size(kServicesInfoLines); ++i)
        infoLines->Data()[i] = ServicesText(kServicesInfoLines[i]);
}

void GameServicesDemo::OnEnable()
{
    FeatureDemo::OnEnable();
    AddNewResult(ServicesText("The game services demo is open."));
    // The first entry is selected only while the index is still -1, so closing and reopening the
    // window keeps the selection. The length test must come first, since selecting from an empty
    // list would read past its end.
    if (leaderboardIDs->Length() == 0)
        AppendResult(ServicesText("The settings name no leaderboards."));
    else if (currentLeaderboardIndex == -1)
        SelectNextLeaderboard();
    if (achievementIDs->Length() == 0)
        AppendResult(ServicesText("The settings name no achievements."));
    else if (currentAchievementIndex == -1)
        SelectNextAchievement();
}

// Needs a non-empty list, which OnEnable and DrawLeaderboardControls check before calling. Index
// and identifier are updated together, because the controls read only the identifier while the
// next step starts from the index. The already created currentLeaderboard is left alone.
void GameServicesDemo::SelectNextLeaderboard()
{
    currentLeaderboardIndex = ServicesStepped(currentLeaderboardIndex, 1, int32_t(leaderboardIDs->Length()));
    currentLeaderboardID = leaderboardIDs->Data()[currentLeaderboardIndex];
}

void GameServicesDemo::SelectPreviousLeaderboard()
{
    currentLeaderboardIndex = ServicesStepped(currentLeaderboardIndex, -1, int32_t(leaderboardIDs->Length()));
    currentLeaderboardID = leaderboardIDs->Data()[currentLeaderboardIndex];
}

void GameServicesDemo::SelectNextAchievement()
{
    currentAchievementIndex = ServicesStepped(currentAchievementIndex, 1, int32_t(achievementIDs->Length()));
    currentAchievementID = achievementIDs->Data()[currentAchievementIndex];
}

// Has the same precondition as the other steps: achievementIDs must hold at least one entry. From
// entry 0 it goes to the last one.
void GameServicesDemo::SelectPreviousAchievement()
{
    currentAchievementIndex = ServicesStepped(currentAchievementIndex, -1, int32_t(achievementIDs->Length()));
    currentAchievementID = achievementIDs->Data()[currentAchievementIndex];
}

// Runs on each draw pass and asks the services for their state anew, so a change of sign-in state
// shows up without any flag kept here. Each early return hides the controls that would not work
// yet.
void GameServicesDemo::DisplayFeatureFunctionalities()
{
    FeatureDemo::DisplayFeatureFunctionalities();
    GameServices* services = pravik::NotNull(PlatformBinding::get_GameServices());
    DrawSectionTitle("Availability");
    // Drawn ahead of the availability check below, so the question can also be asked on a device
    // where the answer is no.
    if (DrawFeatureButton("Is available"))
        AddNewResult(ServicesText(services->IsAvailable() ? "Game services are available."
                                                          : "Game services are not available."));
    if (!services->IsAvailable())
    {
        DrawNote("This device has no game services.");
        return;
    }
    LocalUser* user = pravik::NotNull(services->get_LocalUser());
    DrawSectionTitle("Local player");
    if (DrawFeatureButton("Is signed in"))
        AddNewResult(ServicesText(user->get_IsAuthenticated() ? "The local player is signed in."
                                                              : "The local player is signed out."));
    // Signed out, the pass ends here with just the sign-in button and its note. The three groups
    // of controls further down can therefore take a signed-in player for granted.
    if (!user->get_IsAuthenticated())
    {
        if (DrawFeatureButton("Sign in"))
            user->Authenticate(
                pravik::NewDelegate<AuthenticationCompletion, &GameServicesDemo::OnSignedIn>(this));
        DrawNote("Signing in opens the platform's sign-in view when needed.");
        return;
    }
    DrawSignedInControls(services);
    DrawLeaderboardControls(services);
    DrawAchievementControls(services);
}

// Called only once the player is known to be signed in, so the local user is fetched again without
// another null or sign-in check.
void GameServicesDemo::DrawSignedInControls(GameServices* services)
{
    LocalUser* user = services->get_LocalUser();
    if (DrawFeatureButton("Sign out"))
        user->SignOut(pravik::NewDelegate<SignOutCompletion, &GameServicesDemo::OnSignedOut>(this));
    if (DrawFeatureButton("Load friends"))
        user->LoadFriends(
            pravik::NewDelegate<LoadFriendsCompletion, &GameServicesDemo::OnFriendsLoaded>(this));
    if (DrawFeatureButton("Load the local player"))
    {
        // LoadUsers takes a list of identifiers, so the player's own one is wrapped in an array of
        // length 1. The answer comes back as a list as well, through OnUsersLoaded.
        auto* ids = pravik::Array<String*>::New(1);
        ids->Data()[0] = user->get_Identifier();
        services->LoadUsers(ids,
                            pravik::NewDelegate<LoadUsersCompletion, &GameServicesDemo::OnUsersLoaded>(this));
    }
}

// Call it only after a button was pressed. It adds a result whenever no leaderboard exists, so
// calling it on plain draw passes would fill the results with the note.
Leaderboard* GameServicesDemo::CurrentLeaderboardOrNote()
{
    if (currentLeaderboard == nullptr)
        AddNewResult(ServicesText(kNoLeaderboard));
    return currentLeaderboard;
}

// Two things are in play here: the selected identifier, used for creating, reporting and showing
// the view, and the created leaderboard object, used for loading scores. Stepping to another
// identifier does not replace the object, so the load buttons keep working on the earlier
// leaderboard until "Create the leaderboard" is pressed again.
void GameServicesDemo::DrawLeaderboardControls(GameServices* services)
{
    DrawSectionTitle("Leaderboards");
    if (leaderboardIDs->Length() == 0)
    {
        DrawNote("The settings name no leaderboards.");
        return;
    }
    if (DrawFeatureButton("Previous leaderboard"))
        SelectPreviousLeaderboard();
    if (DrawFeatureButton("Next leaderboard"))
        SelectNextLeaderboard();
    TavroEngine::GUILayout::Box(ServicesPrintable(currentLeaderboardID), NoLayoutOptions());
    if (DrawFeatureButton("Create the leaderboard"))
    {
        // The result replaces the earlier leaderboard even when it is null. In that case no result
        // line is added, and the load buttons answer with the note again.
        currentLeaderboard = services->CreateLeaderboardWithGlobalID(currentLeaderboardID);
        if (currentLeaderboard != nullptr)
        {
            // Set at creation, before a load button can use the object; maxResults is 20 from
            // Ctor.
            currentLeaderboard->set_MaxResults(maxResults);
            AddNewResult(String::Format("Created the leaderboard {0}.",
                                        ServicesPrintable(currentLeaderboard->get_GlobalIdentifier())));
        }
    }
    if (DrawFeatureButton("Report a score"))
    {
        const int64_t score = TavroEngine::Random::Range(0, kScoreLimit);
        // The lambda captures this copy and not the member, because the user may step to another
        // leaderboard before the answer arrives. OnScoreReported then still names the leaderboard
        // and score that were sent.
        String* id = currentLeaderboardID;
        services->ReportScoreWithGlobalID(
            id, score,
            pravik::NewDelegate<ReportScoreCompletion>([this, id, score](bool success, String* error)
                                                       { OnScoreReported(id, score, success, error); }));
    }
    // One delegate serves the four loading buttons below, since their answers have the same form.
    // It is made on each pass, whether or not a button is pressed.
    auto* loaded = pravik::NewDelegate<LoadScoresCompletion, &GameServicesDemo::OnScoresLoaded>(this);
    if (DrawFeatureButton("Load the top scores"))
        if (Leaderboard* board = CurrentLeaderboardOrNote())
            board->LoadTopScores(loaded);
    if (DrawFeatureButton("Load the scores around the player"))
        if (Leaderboard* board = CurrentLeaderboardOrNote())
            board->LoadPlayerCenteredScores(loaded);
    // The two paging buttons make the same call and differ only in its first argument, 1 here and
    // 0 for the next page.
    if (DrawFeatureButton("Previous page"))
        if (Leaderboard* board = CurrentLeaderboardOrNote())
            board->LoadMoreScores(1, loaded);
    if (DrawFeatureButton("Next page"))
        if (Leaderboard* board = CurrentLeaderboardOrNote())
            board->LoadMoreScores(0, loaded);
    if (DrawFeatureButton("Show the leaderboard view"))
    {
        // Added before the request, so this line precedes the one from OnViewClosed even if that
        // completion comes at once.
        AddNewResult(ServicesText("Showing the leaderboard view."));
        services->ShowLeaderboardUIWithGlobalID(
            currentLeaderboardID, timeScope,
            pravik::NewDelegate<ViewClosedCompletion, &GameServicesDemo::OnViewClosed>(this));
    }
}

// With no identifiers in the settings the whole group is left out, including the two load buttons,
// which do not use the selection.
void GameServicesDemo::DrawAchievementControls(GameServices* services)
{
    DrawSectionTitle("Achievements");
    if (achievementIDs->Length() == 0)
    {
        DrawNote("The settings name no achievements.");
        return;
    }
    if (DrawFeatureButton("Load the achievement descriptions"))
        services->LoadAchievementDescriptions(
            pravik::NewDelegate<LoadAchievementDescriptionsCompletion,
                                &GameServicesDemo::OnDescriptionsLoaded>(this));
    if (DrawFeatureButton("Load the achievements"))
        services->LoadAchievements(
            pravik::NewDelegate<LoadAchievementsCompletion, &GameServicesDemo::OnAchievementsLoaded>(this));
    if (DrawFeatureButton("Previous achievement"))
        SelectPreviousAchievement();
    if (DrawFeatureButton("Next achievement"))
        SelectNextAchievement();
    TavroEngine::GUILayout::Box(ServicesPrintable(currentAchievementID), NoLayoutOptions());
    if (DrawFeatureButton("Create the achievement"))
    {
        // Kept only for this message, unlike the leaderboard: the later achievement controls work
        // from the identifier alone.
        Achievement* achievement = services->CreateAchievementWithGlobalID(currentAchievementID);
        AddNewResult(String::Format(
            "Created the achievement {0}.",
            ServicesPrintable(achievement == nullptr ? nullptr : achievement->get_GlobalIdentifier())));
    }
    if (DrawFeatureButton("Steps"))
        AddNewResult(
            String::Format("Steps to complete: {0}",
                           GameServices::GetNoOfStepsForCompletingAchievement(currentAchievementID)));
    if (DrawFeatureButton("Report progress"))
    {
        const int32_t steps = GameServices::GetNoOfStepsForCompletingAchievement(currentAchievementID);
        // The casts come before the division, which in integers would drop the fraction. With 4
        // steps and a draw of 3 this gives 3.0 / 4.0 * 100.0 = 75.0, where integer division would
        // give 0.
        const double percentage = double(TavroEngine::Random::Range(0, steps)) / double(steps) * 100.0;
        // Captured with the percentage for the same reason as in the score report: the selection
        // may move on while the request is pending.
        String* id = currentAchievementID;
        services->ReportProgressWithGlobalID(id, percentage,
                                             pravik::NewDelegate<ReportProgressCompletion>(
                                                 [this, id, percentage](bool success, String* error)
                                                 { OnProgressReported(id, percentage, success, error); }));
    }
    if (DrawFeatureButton("Show the achievements view"))
    {
        AddNewResult(ServicesText("Showing the achievements view."));
        services->ShowAchievementsUI(
            pravik::NewDelegate<ViewClosedCompletion, &GameServicesDemo::OnViewClosed>(this));
    }
}

// The error line is written for success and failure alike. The player's own text follows only on
// success, read afresh from the services.
void GameServicesDemo::OnSignedIn(bool success, String* error)
{
    AddNewResult(ServicesText("Sign-in finished."));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
    if (success)
        AppendResult(ServicesTextOf(pravik::NotNull(PlatformBinding::get_GameServices())->get_LocalUser()));
}

void GameServicesDemo::OnSignedOut(bool success, String* error)
{
    if (success)
    {
        AddNewResult(ServicesText("Signed out."));
        return;
    }
    AddNewResult(ServicesText("Signing out failed."));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
}

void GameServicesDemo::OnFriendsLoaded(pravik::Array<User*>* users, String* error)
{
    AddNewResult(ServicesText("Friends loaded."));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
    // The null test sits in the loop condition, so an answer without a list ends after the title
    // and error lines.
    for (uint32_t i = 0; users != nullptr && i < users->Length(); ++i)
        AppendResult(ServicesTextOf(users->Data()[i]));
}

void GameServicesDemo::OnUsersLoaded(pravik::Array<User*>* users, String* error)
{
    AddNewResult(ServicesText("Players loaded."));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
    for (uint32_t i = 0; users != nullptr && i < users->Length(); ++i)
        AppendResult(ServicesTextOf(users->Data()[i]));
}

// Writes its list out itself instead of using ServicesAppendItems, because the local player's
// score goes between the count and the items. That score may be null and then shows the
// placeholder.
void GameServicesDemo::OnScoresLoaded(pravik::Array<Score*>* scores, Score* localUserScore, String* error)
{
    AddNewResult(ServicesText("Scores loaded."));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
    AppendResult(String::Format("Count: {0}", scores == nullptr ? 0 : int32_t(scores->Length())));
    AppendResult(String::Format("The local player's score: {0}", ServicesTextOf(localUserScore)));
    for (uint32_t i = 0; scores != nullptr && i < scores->Length(); ++i)
        AppendResult(String::Format("[{0}] {1}", int32_t(i), ServicesTextOf(scores->Data()[i])));
}

void GameServicesDemo::OnDescriptionsLoaded(pravik::Array<AchievementDescription*>* descriptions,
                                            String* error)
{
    AddNewResult(ServicesText("Achievement descriptions loaded."));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
    ServicesAppendItems(this, descriptions);
}

void GameServicesDemo::OnAchievementsLoaded(pravik::Array<Achievement*>* achievements, String* error)
{
    AddNewResult(ServicesText("Achievements loaded."));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
    ServicesAppendItems(this, achievements);
}

// Identifier and score are the values captured when the button was pressed, not the current
// selection.
void GameServicesDemo::OnScoreReported(String* leaderboardID, int64_t score, bool success, String* error)
{
    if (success)
    {
        AddNewResult(String::Format("Reported a score to {0}.", ServicesPrintable(leaderboardID)));
        AppendResult(String::Format("Score: {0}", score));
        return;
    }
    AddNewResult(String::Format("Reporting a score to {0} failed.", ServicesPrintable(leaderboardID)));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
}

void GameServicesDemo::OnProgressReported(String* achievementID, double percentage, bool success,
                                          String* error)
{
    if (success)
    {
        AddNewResult(String::Format("Reported progress of {0}.", ServicesPrintable(achievementID)));
        AppendResult(String::Format("Percentage: {0}", percentage));
        return;
    }
    AddNewResult(String::Format("Reporting progress of {0} failed.", ServicesPrintable(achievementID)));
    AppendResult(String::Format("Error: {0}", ServicesPrintable(error)));
}

// Shared by the leaderboard view and the achievements view, so its text cannot tell which one
// closed; the line added when the view was opened does.
void GameServicesDemo::OnViewClosed(String* error)
{
    AddNewResult(String::Format("Error: {0}", ServicesPrintable(error)));
}

} // namespace game
