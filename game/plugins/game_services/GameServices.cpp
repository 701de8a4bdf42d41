/*
 * Checks and queues the game's requests to a game service and delivers the answers that come back.
 * A list request (descriptions, achievements, users) or a view leaves its callback in the queue of
 * its kind, and the later answer takes the oldest one out. A JSON answer is parsed by ParseAnswer,
 * then goes to the local player or to a virtual Dictionary* handler, from which a variant can call
 * the routing overloads. Answers for a single record are routed through the GameServiceObject
 * table instead of a queue. Identifier lookups search two static collections that Awake fills from
 * the settings, so they have nothing to search until then unless the collections were set
 * directly.
 */
#include "game/plugins/game_services/GameServices.h"

#include <cmath>

#include "game/plugins/Live.h"
#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;

namespace
{
String* ServicesTag()
{
    return String::New(BridgeSingletonTexts::kLogTag);
}

void ServicesLogError(const char* text)
{
    DebugConsole::LogError(ServicesTag(), String::New(text), nullptr);
}

String* ServicesNotAuthenticated()
{
    return String::New(GameServicesTexts::kNotAuthenticated);
}

// The routing of an answer that names its record: the record's handler, or
// nothing when no record of that kind was made under the identifier.
template <typename R, typename Handler>
void ForwardToRecord(String* instanceID, PlatformJson::Dictionary* data, Handler handler)
{
    // Leaves before the lookup, so the record table is never asked for a null key.
    if (instanceID == nullptr)
        return;
    // Lookup casts what it finds to R, so an identifier held by a record of another kind raises
    // InvalidCastException here, while an unknown identifier is passed over silently.
    if (R* record = GameServiceObject::Lookup<R>(instanceID))
        handler(record, data);
}

// The text receivers are plain public methods. The virtual members are entered with the new-slot
// flags instead, so an entry's flags have to change with its declaration when a method becomes
// virtual or stops being so.
constexpr uint16_t kServicesReceiver = kPublicMethod;
constexpr uint16_t kServicesSlot = kNewSlot;

using ServicesSelf = GameServices;
// The static_casts pick the overload that takes one text. LoadScoresFinished, for example, also
// exists as a virtual taking a Dictionary* and as a static taking two arguments, so its name alone
// would be ambiguous. AuthenticationFinished, LoadFriendsFinished and SignOutFinished have one
// form each and need no cast. The quoted names are the ones the native side's events use, so they
// must stay as they are even if a C++ method is renamed.
pravik::MethodInfo kGameServicesMethods[] = {
    PRAVIK_CTOR(GameServices, kPublicMethod),
    PRAVIK_METHOD_AS("AuthenticationFinished", &ServicesSelf::AuthenticationFinished, kServicesReceiver),
    PRAVIK_METHOD_AS("LoadFriendsFinished", &ServicesSelf::LoadFriendsFinished, kServicesReceiver),
    PRAVIK_METHOD_AS("SignOutFinished", &ServicesSelf::SignOutFinished, kServicesReceiver),
    PRAVIK_METHOD_AS("LoadScoresFinished",
                     static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::LoadScoresFinished),
                     kServicesReceiver),
    PRAVIK_METHOD_AS(
        "LoadAchievementDescriptionsFinished",
        static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::LoadAchievementDescriptionsFinished),
        kServicesReceiver),
    PRAVIK_METHOD_AS(
        "RequestForAchievementImageFinished",
        static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::RequestForAchievementImageFinished),
        kServicesReceiver),
    PRAVIK_METHOD_AS("LoadAchievementsFinished",
                     static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::LoadAchievementsFinished),
                     kServicesReceiver),
    PRAVIK_METHOD_AS("ReportProgressFinished",
                     static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::ReportProgressFinished),
                     kServicesReceiver),
    PRAVIK_METHOD_AS("LoadUsersFinished",
                     static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::LoadUsersFinished),
                     kServicesReceiver),
    PRAVIK_METHOD_AS("RequestForUserImageFinished",
                     static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::RequestForUserImageFinished),
                     kServicesReceiver),
    PRAVIK_METHOD_AS("ReportScoreFinished",
                     static_cast<void (ServicesSelf::*)(String*)>(&ServicesSelf::ReportScoreFinished),
                     kServicesReceiver),
    PRAVIK_METHOD(GameServices, ShowLeaderboardViewFinished, kServicesSlot),
    PRAVIK_METHOD(GameServices, ShowAchievementViewFinished, kServicesSlot),
    PRAVIK_METHOD(GameServices, get_LocalUser, kServicesSlot | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GameServices, set_LocalUser, kServicesSlot | pravik::kMethodSpecialName),
    PRAVIK_METHOD(GameServices, Awake, kServicesSlot),
    PRAVIK_METHOD(GameServices, IsAvailable, kServicesSlot),
    PRAVIK_METHOD(GameServices, CreateLeaderboard, kServicesSlot),
    PRAVIK_METHOD(GameServices, CreateAchievement, kServicesSlot),
    PRAVIK_METHOD(GameServices, LoadAchievements, kServicesSlot),
    PRAVIK_METHOD(GameServices, LoadUsers, kServicesSlot),
    PRAVIK_METHOD(GameServices, CreateScore, kServicesSlot),
    PRAVIK_METHOD(GameServices, ShowAchievementsUI, kServicesSlot),
    PRAVIK_METHOD(GameServices, ShowLeaderboardUIWithID, kServicesSlot),
    PRAVIK_METHOD(GameServices, CreateLeaderboardWithID, kPublicMethod),
    PRAVIK_METHOD(GameServices, CreateLeaderboardWithGlobalID, kPublicMethod),
    PRAVIK_METHOD(GameServices, CreateAchievementWithID, kPublicMethod),
    PRAVIK_METHOD(GameServices, CreateAchievementWithGlobalID, kPublicMethod),
    PRAVIK_METHOD(GameServices, ReportProgressWithID, kPublicMethod),
    PRAVIK_METHOD(GameServices, ReportProgressWithGlobalID, kPublicMethod),
    PRAVIK_METHOD(GameServices, ReportScoreWithID, kPublicMethod),
    PRAVIK_METHOD(GameServices, ReportScoreWithGlobalID, kPublicMethod),
    PRAVIK_METHOD(GameServices, ShowLeaderboardUIWithGlobalID, kPublicMethod),
    PRAVIK_METHOD(GameServices, GetNoOfStepsForCompletingAchievement, kStaticMethod),
    PRAVIK_METHOD(GameServices, GetLeaderboardID, kStaticMethod),
    PRAVIK_METHOD(GameServices, GetLeaderboardGlobalID, kStaticMethod),
    PRAVIK_METHOD(GameServices, GetAchievementID, kStaticMethod),
    PRAVIK_METHOD(GameServices, GetAchievementGlobalID, kStaticMethod),
    PRAVIK_METHOD(GameServices, SetLeaderboardMetadataCollection, kStaticMethod),
    PRAVIK_METHOD(GameServices, SetAchievementMetadataCollection, kStaticMethod),
};
pravik::FieldInfo kGameServicesFields[] = {
    PRAVIK_FIELD(GameServices, loadAchievementsCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServices, loadDescriptionsCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServices, loadUsersCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServices, leaderboardViewCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameServices, achievementViewCallbacks, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameServices, LeaderboardIDs, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameServices, AchievementIDs, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(ViewClosedCompletion, {.image = kGameImage,
                                           .name = "ViewClosedCompletion",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(GameServices, {.image = kGameImage,
                                   .name = "GameServices",
                                   .flags = pravik::kTypePublic,
                                   .fields = kGameServicesFields,
                                   .methods = kGameServicesMethods});

// Raises for every value, null included. A variant supplies its player by overriding
// get_LocalUser, which the rest of this class reads.
void GameServices::set_LocalUser(LocalUser*)
{
    pravik::ThrowInvalidOperation(GameServicesComponentTexts::kNoLocalUserSetter);
}

void GameServices::Awake()
{
    // Without the settings asset the identifiers stay as they are (a test or
    // a tool may have set them); the feature itself still comes up.
    PlatformSettings* asset = PlatformSettings::get_Current();
    GameServicesSettings* settings = asset != nullptr ? asset->GameServices : nullptr;
    // An asset without a GameServices part takes the same way out as a missing asset.
    if (settings == nullptr)
    {
        TavroEngine::Debug::LogWarning(String::New(GameServicesComponentTexts::kNoSettings));
        return;
    }
    // Both collections are static, so this replaces them for every instance, including whatever
    // SetLeaderboardMetadataCollection or SetAchievementMetadataCollection had put there earlier.
    LeaderboardIDs = settings->get_LeaderboardIDs();
    AchievementIDs = settings->get_AchievementIDs();
}

// Reads the player through the virtual getter on each call, so a sign-in or sign-out counts from
// the next request on. It only logs and answers false; telling the callback is left to the caller,
// which sends the text from ServicesNotAuthenticated rather than the one logged here.
bool GameServices::VerifyUser()
{
    if (pravik::NotNull(get_LocalUser())->get_IsAuthenticated())
        return true;
    ServicesLogError(GameServicesComponentTexts::kNotSignedInLog);
    return false;
}

GameServices::Dictionary* GameServices::ParseAnswer(String* message)
{
    pravik::Object* parsed = PlatformJson::Deserialize(message);
    // A null parse result leaves without a log line; only a parsed value of another type, such as
    // a list, reaches the log below. Both cases give the receivers null, which they pass on, so an
    // answer handler must accept null data.
    if (parsed == nullptr)
        return nullptr;
    if (auto* dictionary = pravik::As<Dictionary>(parsed))
        return dictionary;
    // An answer that is no object carries nothing to route: logged on the
    // engine's log (whatever the bridge's tag) and answered as a failure
    // rather than raising into the message dispatch.
    TavroEngine::Debug::LogError(
        String::Concat(String::New(GameServicesComponentTexts::kNotAnObjectLog), message));
    return nullptr;
}

// Receivers ----------------------------------------------------------------

void GameServices::AuthenticationFinished(String* message)
{
    // Parsed before the player is looked up, so an answer that is no object is logged even when
    // there is no player to hear it. The player gets null data in that case, and the call is not
    // skipped.
    Dictionary* data = ParseAnswer(message);
    if (LocalUser* user = get_LocalUser())
        user->AuthenticationFinished(data);
}

void GameServices::LoadFriendsFinished(String* message)
{
    Dictionary* data = ParseAnswer(message);
    if (LocalUser* user = get_LocalUser())
        user->LoadFriendsFinished(data);
}

void GameServices::SignOutFinished(String* message)
{
    Dictionary* data = ParseAnswer(message);
    if (LocalUser* user = get_LocalUser())
        user->SignOutFinished(data);
}

void GameServices::LoadScoresFinished(String* message)
{
    // ParseAnswer returns a Dictionary*, so this picks the virtual handler and not this method
    // again, even when the pointer is null. The same holds for the receivers below that have this
    // form.
    LoadScoresFinished(ParseAnswer(message));
}

void GameServices::LoadAchievementDescriptionsFinished(String* message)
{
    LoadAchievementDescriptionsFinished(ParseAnswer(message));
}

void GameServices::RequestForAchievementImageFinished(String* message)
{
    RequestForAchievementImageFinished(ParseAnswer(message));
}

void GameServices::LoadAchievementsFinished(String* message)
{
    LoadAchievementsFinished(ParseAnswer(message));
}

void GameServices::ReportProgressFinished(String* message)
{
    ReportProgressFinished(ParseAnswer(message));
}

void GameServices::LoadUsersFinished(String* message)
{
    LoadUsersFinished(ParseAnswer(message));
}

void GameServices::RequestForUserImageFinished(String* message)
{
    RequestForUserImageFinished(ParseAnswer(message));
}

void GameServices::ReportScoreFinished(String* message)
{
    ReportScoreFinished(ParseAnswer(message));
}

void GameServices::ShowLeaderboardViewFinished(String* error)
{
    // Matches the Pause made in ShowLeaderboardUIWithID. It comes before the callback, so the
    // callback runs after the game has resumed, and it happens even when no callback is waiting.
    BridgePause::Resume();
    // An empty error text becomes null, so a callback needs only a null test to tell a normal
    // closing from a failed one.
    if (ViewClosedCompletion* callback = DequeueCallback(leaderboardViewCallbacks))
        callback->Invoke(String::IsNullOrEmpty(error) ? nullptr : error);
}

void GameServices::ShowAchievementViewFinished(String* error)
{
    BridgePause::Resume();
    // Achievement views have a queue of their own, so closing one cannot take the callback of a
    // leaderboard view that is still waiting.
    if (ViewClosedCompletion* callback = DequeueCallback(achievementViewCallbacks))
        callback->Invoke(String::IsNullOrEmpty(error) ? nullptr : error);
}

// Routing --------------------------------------------------------------------

void GameServices::LoadAchievementDescriptionsFinished(pravik::Array<AchievementDescription*>* descriptions,
                                                       String* error)
{
    // Handed over before the callback runs, so a callback that reports progress by steps at once
    // already works against this answer's descriptions. It also happens when no callback is
    // waiting, and a null array is passed on like any other.
    AchievementDescription::SetAchievementDescriptions(descriptions);
    if (LoadAchievementDescriptionsCompletion* callback = DequeueCallback(loadDescriptionsCallbacks))
        callback->Invoke(descriptions, error);
}

void GameServices::LoadAchievementsFinished(pravik::Array<Achievement*>* achievements, String* error)
{
    // Answers are matched to requests by order alone. If requests A and B are waiting, the first
    // answer goes to A and the second to B, whatever they contain, so each accepted request must
    // get exactly one answer, in the order of asking.
    if (LoadAchievementsCompletion* callback = DequeueCallback(loadAchievementsCallbacks))
        callback->Invoke(achievements, error);
}

void GameServices::LoadUsersFinished(pravik::Array<User*>* users, String* error)
{
    if (LoadUsersCompletion* callback = DequeueCallback(loadUsersCallbacks))
        callback->Invoke(users, error);
}

void GameServices::LoadScoresFinished(String* instanceID, Dictionary* data)
{
    // The instance identifier is the key the record was registered under in
    // GameServiceObject::Ctor, not the platform's name for the leaderboard. Going by that key,
    // answers for different records may arrive in any order.
    ForwardToRecord<Leaderboard>(instanceID, data,
                                 [](Leaderboard* r, Dictionary* d) { r->LoadScoresFinished(d); });
}

void GameServices::ReportProgressFinished(String* instanceID, Dictionary* data)
{
    ForwardToRecord<Achievement>(instanceID, data,
                                 [](Achievement* r, Dictionary* d) { r->ReportProgressFinished(d); });
}

void GameServices::ReportScoreFinished(String* instanceID, Dictionary* data)
{
    ForwardToRecord<Score>(instanceID, data, [](Score* r, Dictionary* d) { r->ReportScoreFinished(d); });
}

void GameServices::RequestForAchievementImageFinished(String* instanceID, Dictionary* data)
{
    // AchievementDescription and User both name their handler RequestForImageFinished, so the
    // template argument alone decides which kind of record is expected under the identifier.
    ForwardToRecord<AchievementDescription>(
        instanceID, data, [](AchievementDescription* r, Dictionary* d) { r->RequestForImageFinished(d); });
}

void GameServices::RequestForUserImageFinished(String* instanceID, Dictionary* data)
{
    ForwardToRecord<User>(instanceID, data, [](User* r, Dictionary* d) { r->RequestForImageFinished(d); });
}

// Requests -------------------------------------------------------------------

void GameServices::LoadAchievementDescriptions(bool needsVerification,
                                               LoadAchievementDescriptionsCompletion* callback)
{
    // With needsVerification false, VerifyUser is not called at all, so a missing player neither
    // raises nor refuses the request. The one-argument overload in the header passes true.
    if (needsVerification && !VerifyUser())
    {
        // A refusal passes null to the description store before the callback hears of it, the same
        // order as in LoadAchievementDescriptionsFinished.
        AchievementDescription::SetAchievementDescriptions(nullptr);
        if (callback != nullptr)
            callback->Invoke(nullptr, ServicesNotAuthenticated());
        return;
    }
    // The base only queues the callback. The void return does not tell an override whether the
    // request was queued or refused, so an override that calls this and then asks the native side
    // must find that out for itself.
    EnqueueCallback(loadDescriptionsCallbacks, callback);
}

void GameServices::LoadAchievements(LoadAchievementsCompletion* callback)
{
    // A refusal invokes the callback before this method returns, while an accepted request answers
    // later through LoadAchievementsFinished. Callers must be ready for both.
    if (!VerifyUser())
    {
        if (callback != nullptr)
            callback->Invoke(nullptr, ServicesNotAuthenticated());
        return;
    }
    EnqueueCallback(loadAchievementsCallbacks, callback);
}

void GameServices::LoadUsers(IdentifierTexts* userIDs, LoadUsersCompletion* callback)
{
    if (!VerifyUser())
    {
        if (callback != nullptr)
            callback->Invoke(nullptr, ServicesNotAuthenticated());
        return;
    }
    // Tested after the sign-in, so a signed-out player with a null list hears the authentication
    // error. An empty array is not refused and is queued like any other.
    if (userIDs == nullptr)
    {
        ServicesLogError(GameServicesComponentTexts::kInvalidUsersLog);
        if (callback != nullptr)
            callback->Invoke(nullptr, String::New(GameServicesComponentTexts::kInvalidArgument));
        return;
    }
    EnqueueCallback(loadUsersCallbacks, callback);
}

void GameServices::CloseViewNow(ViewClosedCompletion* callback, String* error)
{
    // Undoes the Pause the caller has just made. The error is passed on as given, without the
    // change from empty to null made when a view closes normally.
    BridgePause::Resume();
    if (callback != nullptr)
        callback->Invoke(error);
}

void GameServices::ShowAchievementsUI(ViewClosedCompletion* callback)
{
    // Paused before the check so that both outcomes end in one Resume: a refusal through
    // CloseViewNow, an accepted view through ShowAchievementViewFinished. Moving the Pause below
    // the check would leave the refusal with a Resume that has no Pause.
    BridgePause::Pause();
    if (!VerifyUser())
    {
        CloseViewNow(callback, ServicesNotAuthenticated());
        return;
    }
    EnqueueCallback(achievementViewCallbacks, callback);
}

// The leaderboard and time scope are unnamed because the base uses neither; an override receives
// them through the same signature.
void GameServices::ShowLeaderboardUIWithID(String*, int32_t, ViewClosedCompletion* callback)
{
    BridgePause::Pause();
    if (!VerifyUser())
    {
        CloseViewNow(callback, ServicesNotAuthenticated());
        return;
    }
    EnqueueCallback(leaderboardViewCallbacks, callback);
}

Leaderboard* GameServices::CreateLeaderboardWithID(String* leaderboardID)
{
    // The virtual CreateLeaderboard takes the global identifier first and the platform's second.
    // Both are String*, so the compiler would not notice a swap. The lookup's result is passed on
    // as it is, even when the identifier is not configured.
    return CreateLeaderboard(GetLeaderboardGlobalID(leaderboardID), leaderboardID);
}

Leaderboard* GameServices::CreateLeaderboardWithGlobalID(String* globalID)
{
    // Here the caller's identifier is already the global one, so it stays first and the lookup
    // supplies the second argument.
    return CreateLeaderboard(globalID, GetLeaderboardID(globalID));
}

Achievement* GameServices::CreateAchievementWithID(String* achievementID)
{
    return CreateAchievement(GetAchievementGlobalID(achievementID), achievementID);
}

Achievement* GameServices::CreateAchievementWithGlobalID(String* globalID)
{
    return CreateAchievement(globalID, GetAchievementID(globalID));
}

void GameServices::ReportProgressWithID(String* achievementID, double percentageCompleted,
                                        ReportProgressCompletion* callback)
{
    // The global identifier is looked up and the caller's own is kept, so both report forms reach
    // ReportProgress with the same pair in the same order.
    ReportProgress(GetAchievementGlobalID(achievementID), achievementID, percentageCompleted, callback);
}

void GameServices::ReportProgressWithGlobalID(String* globalID, double percentageCompleted,
                                              ReportProgressCompletion* callback)
{
    ReportProgress(globalID, GetAchievementID(globalID), percentageCompleted, callback);
}

void GameServices::ReportScoreWithID(String* leaderboardID, int64_t value, ReportScoreCompletion* callback)
{
    ReportScore(GetLeaderboardGlobalID(leaderboardID), leaderboardID, value, callback);
}

void GameServices::ReportScoreWithGlobalID(String* globalID, int64_t value, ReportScoreCompletion* callback)
{
    ReportScore(globalID, GetLeaderboardID(globalID), value, callback);
}

void GameServices::ShowLeaderboardUIWithGlobalID(String* globalID, int32_t timeScope,
                                                 ViewClosedCompletion* callback)
{
    // Calls the virtual method, so a variant's override runs here too. The identifier is looked up
    // before the game is paused.
    ShowLeaderboardUIWithID(GetLeaderboardID(globalID), timeScope, callback);
}

void GameServices::ReportProgress(String* globalID, String* achievementID, double percent,
                                  ReportProgressCompletion* callback)
{
    // The base's CreateAchievement returns null, so on a platform without game services every
    // report ends in the refusal below, with false and an error text for the callback.
    Achievement* achievement = CreateAchievement(globalID, achievementID);
    if (achievement == nullptr)
    {
        ServicesLogError(GameServicesComponentTexts::kNoAchievementLog);
        if (callback != nullptr)
            callback->Invoke(false, String::New(GameServicesComponentTexts::kNoAchievement));
        return;
    }
    // Set before the report because ReportProgress takes only the callback; the record itself
    // carries the percentage. The value is passed on without clamping, on the 0 to 100 scale that
    // ReportProgressBySteps also produces.
    achievement->set_PercentageCompleted(percent);
    achievement->ReportProgress(callback);
}

void GameServices::ReportProgressBySteps(String* globalID, String* achievementID, int32_t steps,
                                         ReportProgressCompletion* callback)
{
    // Found by the global identifier among the loaded descriptions, so LoadAchievementDescriptions
    // has to have been answered first. The total comes from the description's maximum points, not
    // from the configured step count that GetNoOfStepsForCompletingAchievement returns.
    AchievementDescription* description =
        AchievementDescription::GetAchievementDescriptionWithGlobalID(globalID);
    if (description == nullptr)
    {
        ServicesLogError(GameServicesComponentTexts::kNoAchievementLog);
        if (callback != nullptr)
            callback->Invoke(false, String::New(GameServicesComponentTexts::kNoDescription));
        return;
    }
    // 0 of 0 steps is no progress at all, not a completed achievement.
    const int32_t points = description->get_MaximumPoints();
    // Also keeps the division below meaningful: as doubles, 0 / 0 would give NaN and 5 / 0
    // infinity, and neither would raise.
    if (points <= 0)
    {
        ServicesLogError(GameServicesComponentTexts::kNoSteps);
        if (callback != nullptr)
            callback->Invoke(false, String::New(GameServicesComponentTexts::kNoSteps));
        return;
    }
    // Made only once the description and the step total have passed, so a report refused by those
    // checks creates no record.
    Achievement* achievement = CreateAchievement(globalID, achievementID);
    if (achievement == nullptr)
    {
        ServicesLogError(GameServicesComponentTexts::kNoAchievementLog);
        if (callback != nullptr)
            callback->Invoke(false, String::New(GameServicesComponentTexts::kNoAchievement));
        return;
    }
    // Converted to double before dividing: 3 steps of 8 give 0.375 and so 37.5, where integer
    // division would give 0. Steps beyond the total go over 100, for example 12 of 8 give 150.
    achievement->set_PercentageCompleted(double(steps) / double(points) * 100.0);
    achievement->ReportProgress(callback);
}

void GameServices::ReportScore(String* globalID, String* leaderboardID, int64_t value,
                               ReportScoreCompletion* callback)
{
    // As with achievements, the base makes no score, so the null branch is the normal outcome
    // there.
    Score* score = CreateScore(globalID, leaderboardID);
    if (score == nullptr)
    {
        ServicesLogError(GameServicesComponentTexts::kNoScoreLog);
        if (callback != nullptr)
            callback->Invoke(false, String::New(GameServicesComponentTexts::kNoScore));
        return;
    }
    // The score record carries the value, so it must be set before ReportScore, which receives
    // only the callback.
    score->set_Value(value);
    score->ReportScore(callback);
}

// Identifiers ----------------------------------------------------------------

namespace
{
// Collections that were never loaded (no settings asset) configure nothing:
// a lookup logs the identifier as unknown instead of raising into the game.
template <typename T> pravik::Array<T*>* LoadedOrNone(pravik::Array<T*>* collection)
{
    return collection != nullptr ? collection : pravik::Array<T*>::New(0);
}
} // namespace

int32_t GameServices::GetNoOfStepsForCompletingAchievement(String* globalID)
{
    AchievementMetadata* found = IdentifierLookup::FindByGlobalID(LoadedOrNone(AchievementIDs), globalID);
    // The -1 marks an unknown global identifier and so differs from a known achievement configured
    // with 0 steps. The count comes from the settings, so neither a signed-in player nor loaded
    // descriptions are needed.
    return found != nullptr ? found->get_NoOfSteps() : -1;
}

String* GameServices::GetLeaderboardID(String* globalID)
{
    // Global identifier in, platform identifier out. GetLeaderboardGlobalID goes the other way,
    // and the achievement pair below follows the same scheme.
    return IdentifierLookup::GetPlatformID(LoadedOrNone(LeaderboardIDs), globalID);
}

String* GameServices::GetLeaderboardGlobalID(String* leaderboardID)
{
    return IdentifierLookup::GetGlobalID(LoadedOrNone(LeaderboardIDs), leaderboardID);
}

String* GameServices::GetAchievementID(String* globalID)
{
    return IdentifierLookup::GetPlatformID(LoadedOrNone(AchievementIDs), globalID);
}

String* GameServices::GetAchievementGlobalID(String* achievementID)
{
    return IdentifierLookup::GetGlobalID(LoadedOrNone(AchievementIDs), achievementID);
}

// Older entry points ---------------------------------------------------------

void GameServices::SetLegacyLeaderboardCollection(GameServicesSettings::Legacy* collection)
{
    // The converted collection replaces the current one as a whole, for all instances; it is not
    // merged with what Awake loaded.
    SetLeaderboardMetadataCollection(GameServicesSettings::ConvertLegacyLeaderboards(collection));
}

Leaderboard* GameServices::CreateLegacyLeaderboard(String* leaderboardID)
{
    return CreateLeaderboardWithID(leaderboardID);
}

void GameServices::SetLegacyAchievementCollection(GameServicesSettings::Legacy* collection)
{
    SetAchievementMetadataCollection(GameServicesSettings::ConvertLegacyAchievements(collection));
}

Achievement* GameServices::CreateLegacyAchievement(String* achievementID)
{
    return CreateAchievementWithID(achievementID);
}

void GameServices::ReportLegacyProgress(String* achievementID, int32_t stepsCompleted,
                                        ReportProgressCompletion* callback)
{
    // Takes steps, while ReportProgressWithID takes a percentage. A caller moving to that method
    // must convert the number: 3 steps of 8 are passed there as 37.5, not as 3.
    ReportProgressBySteps(GetAchievementGlobalID(achievementID), achievementID, stepsCompleted, callback);
}

void GameServices::ReportProgressStepsWithID(String* achievementID, int32_t stepsCompleted,
                                             ReportProgressCompletion* callback)
{
    ReportProgressBySteps(GetAchievementGlobalID(achievementID), achievementID, stepsCompleted, callback);
}

void GameServices::ReportProgressStepsWithGlobalID(String* globalID, int32_t stepsCompleted,
                                                   ReportProgressCompletion* callback)
{
    // The global identifier given is the one the description is found by; the platform identifier
    // looked up here is needed only to make the record.
    ReportProgressBySteps(globalID, GetAchievementID(globalID), stepsCompleted, callback);
}

void GameServices::ReportLegacyScore(String* leaderboardID, int64_t value, ReportScoreCompletion* callback)
{
    ReportScoreWithID(leaderboardID, value, callback);
}

void GameServices::ShowLegacyLeaderboardUI(String* leaderboardID, int32_t timeScope,
                                           ViewClosedCompletion* callback)
{
    // Goes through the virtual method, so the pause and the sign-in check apply to this older
    // entry point as well.
    ShowLeaderboardUIWithID(leaderboardID, timeScope, callback);
}

} // namespace game
