/*
 * Provides the fallback answers for a device without game services and describes the service
 * classes to the pravik runtime. Each operation defined here that takes a handler reports failure
 * through it before returning, so a caller gets its answer inside the call itself. The shared
 * Instance pointer is filled either by set_Instance or, while it is still null, from the platform
 * binding. A subclass replaces the virtual operations; the tables further down list them by name
 * and feed the class definitions at the end.
 */
#include "game/plugins/services/GameServices.h"

#include "game/plugins/platform/PlatformBinding.h"

namespace game
{

// set_Instance overwrites this pointer without a check, while InstallFromBinding writes it only
// when it is null, so a service set first wins.
GameServices* GameServices::Instance = nullptr;

GameServices* GameServices::InstallFromBinding()
{
    // Repeated calls keep the first service and do not ask the binding again. If the binding
    // yields null, Instance stays null, null is returned and a later call asks once more.
    if (Instance == nullptr)
        Instance = PlatformBinding::get_GameServices();
    return Instance;
}

// Runs OnLoaded before returning, with no scores, no player record and the error text. The
// identifier and both query settings are not read, and entryCount keeps its value.
void LeaderboardRequest::LoadScores(ScoresLoadedHandler* handler)
{
    if (handler != nullptr)
        handler->OnLoaded(nullptr, nullptr, System::String::New(GameServices::kUnavailable));
}

// The leaderboard and the score are unnamed because the base drops them; nothing is queued for a
// later report.
void GameServices::ReportScore(System::String*, int64_t, ScoreReportHandler* handler)
{
    // A null handler turns the call into a no-op, and the error string is built only when somebody
    // will receive it.
    if (handler != nullptr)
        handler->OnReported(false, System::String::New(kUnavailable));
}

// The false given here agrees with the base IsSignedIn, which also returns false.
void GameServices::Authenticate(SignInHandler* handler)
{
    if (handler != nullptr)
        handler->OnSignInFinished(false);
}

// Null stands for a failed load, as opposed to an empty list, so a handler has to test for it
// before it walks the achievements.
void GameServices::LoadAchievements(AchievementsLoadedHandler* handler)
{
    if (handler != nullptr)
        handler->OnAchievementsLoaded(nullptr);
}

// OnReportFinished carries just a flag, so no error text goes with this failure, unlike
// ReportScore. The percent is ignored, not checked or clamped.
void GameServices::ReportAchievement(System::String*, double, AchievementReportHandler* handler)
{
    if (handler != nullptr)
        handler->OnReportFinished(false);
}

// Hands out a request even without a service; the failure shows only when LoadScores is called on
// it.
LeaderboardRequest* GameServices::CreateLeaderboard(System::String* leaderboardID)
{
    auto* request = pravik::New<LeaderboardRequest>();
    // Only the identifier is set here; the query settings are left for the caller to fill before
    // loading. The pointer is stored as given, so a null identifier passes through.
    request->identifier = leaderboardID;
    return request;
}

namespace
{
// A virtual method carries kMethodNewSlot where it is first declared. An entry for an override
// leaves the flag out.
pravik::MethodInfo kReportHandlerMethods[] = {
    PRAVIK_CTOR(ScoreReportHandler, kPublicMethod),
    PRAVIK_METHOD(ScoreReportHandler, OnReported, kVirtualMethod | pravik::kMethodNewSlot),
};
pravik::FieldInfo kLocalScoreFields[] = {
    PRAVIK_FIELD(LocalPlayerScore, leaderboardID, pravik::kFieldPublic),
    PRAVIK_FIELD(LocalPlayerScore, value, pravik::kFieldPublic),
    PRAVIK_FIELD(LocalPlayerScore, rank, pravik::kFieldPublic),
};
pravik::MethodInfo kLocalScoreMethods[] = {
    PRAVIK_CTOR(LocalPlayerScore, kPublicMethod),
};
pravik::MethodInfo kLoadedHandlerMethods[] = {
    PRAVIK_CTOR(ScoresLoadedHandler, kPublicMethod),
    PRAVIK_METHOD(ScoresLoadedHandler, OnLoaded, kVirtualMethod | pravik::kMethodNewSlot),
};
pravik::FieldInfo kRequestFields[] = {
    PRAVIK_FIELD(LeaderboardRequest, identifier, pravik::kFieldPublic),
    PRAVIK_FIELD(LeaderboardRequest, playerScope, pravik::kFieldPublic),
    PRAVIK_FIELD(LeaderboardRequest, timeScope, pravik::kFieldPublic),
    PRAVIK_FIELD(LeaderboardRequest, entryCount, pravik::kFieldPublic),
};
// LoadScores is registered as virtual so that a derived request can replace it; get_EntryCount is
// a plain accessor that reads the field.
pravik::MethodInfo kRequestMethods[] = {
    PRAVIK_CTOR(LeaderboardRequest, kPublicMethod),
    PRAVIK_METHOD(LeaderboardRequest, LoadScores, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(LeaderboardRequest, get_EntryCount, kAccessorMethod),
};
pravik::FieldInfo kAchievementFields[] = {
    PRAVIK_FIELD(GameAchievement, identifier, pravik::kFieldPublic),
    PRAVIK_FIELD(GameAchievement, percentComplete, pravik::kFieldPublic),
    PRAVIK_FIELD(GameAchievement, lastReportedDate, pravik::kFieldPublic),
};
pravik::MethodInfo kAchievementMethods[] = {
    PRAVIK_CTOR(GameAchievement, kPublicMethod),
};
pravik::MethodInfo kSignInHandlerMethods[] = {
    PRAVIK_CTOR(SignInHandler, kPublicMethod),
    PRAVIK_METHOD(SignInHandler, OnSignInFinished, kVirtualMethod | pravik::kMethodNewSlot),
};
pravik::MethodInfo kLoadedAchievementsMethods[] = {
    PRAVIK_CTOR(AchievementsLoadedHandler, kPublicMethod),
    PRAVIK_METHOD(AchievementsLoadedHandler, OnAchievementsLoaded, kVirtualMethod | pravik::kMethodNewSlot),
};
pravik::MethodInfo kAchievementReportMethods[] = {
    PRAVIK_CTOR(AchievementReportHandler, kPublicMethod),
    PRAVIK_METHOD(AchievementReportHandler, OnReportFinished, kVirtualMethod | pravik::kMethodNewSlot),
};
// Instance is the class's one field and belongs to the class, not to an object, hence the static
// form of the macro.
pravik::FieldInfo kGameServicesFields[] = {
    PRAVIK_STATIC_FIELD(GameServices, Instance, pravik::kFieldPublic),
};
// The accessors of Instance and InstallFromBinding are static; the seven service operations after
// them are virtual and can be overridden.
pravik::MethodInfo kGameServicesMethods[] = {
    PRAVIK_CTOR(GameServices, kPublicMethod),
    PRAVIK_METHOD(GameServices, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(GameServices, set_Instance, kStaticAccessor),
    PRAVIK_METHOD(GameServices, InstallFromBinding, kStaticMethod),
    PRAVIK_METHOD(GameServices, IsSignedIn, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(GameServices, ReportScore, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(GameServices, CreateLeaderboard, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(GameServices, ShowLeaderboard, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(GameServices, Authenticate, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(GameServices, LoadAchievements, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(GameServices, ReportAchievement, kVirtualMethod | pravik::kMethodNewSlot),
};
} // namespace

// The handler classes hold no data, so their definitions leave out the field table. Designated
// initializers have to follow the order in which the members are declared, with fields before
// methods.
PRAVIK_DEFINE_CLASS(ScoreReportHandler,
                    {.image = kGameImage, .name = "ScoreReportHandler", .methods = kReportHandlerMethods});
PRAVIK_DEFINE_CLASS(LocalPlayerScore, {.image = kGameImage,
                                       .name = "LocalPlayerScore",
                                       .fields = kLocalScoreFields,
                                       .methods = kLocalScoreMethods});
PRAVIK_DEFINE_CLASS(ScoresLoadedHandler,
                    {.image = kGameImage, .name = "ScoresLoadedHandler", .methods = kLoadedHandlerMethods});
PRAVIK_DEFINE_CLASS(LeaderboardRequest, {.image = kGameImage,
                                         .name = "LeaderboardRequest",
                                         .fields = kRequestFields,
                                         .methods = kRequestMethods});
PRAVIK_DEFINE_CLASS(GameAchievement, {.image = kGameImage,
                                      .name = "GameAchievement",
                                      .fields = kAchievementFields,
                                      .methods = kAchievementMethods});
PRAVIK_DEFINE_CLASS(SignInHandler,
                    {.image = kGameImage, .name = "SignInHandler", .methods = kSignInHandlerMethods});
PRAVIK_DEFINE_CLASS(AchievementsLoadedHandler, {.image = kGameImage,
                                                .name = "AchievementsLoadedHandler",
                                                .methods = kLoadedAchievementsMethods});
PRAVIK_DEFINE_CLASS(AchievementReportHandler, {.image = kGameImage,
                                               .name = "AchievementReportHandler",
                                               .methods = kAchievementReportMethods});
PRAVIK_DEFINE_CLASS(GameServices, {.image = kGameImage,
                                   .name = "GameServices",
                                   .fields = kGameServicesFields,
                                   .methods = kGameServicesMethods});

} // namespace game
