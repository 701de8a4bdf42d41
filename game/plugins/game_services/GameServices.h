#pragma once
// GameServices: the game-services feature on the platform binding's host,
// the game's front to the local player, achievements and their
// descriptions, leaderboards, scores and other players. It maps the game's
// global identifiers to the platform's, refuses work while the local player
// is signed out, keeps the callbacks of the requests still waiting, hears
// the native side's answers by name (one JSON object each) and hands each
// to itself or, by its "object-id", to the record that asked.
//
// The base is the feature of a platform without game services: no local
// player, no records; the platform's variant (GameServicesIOS) makes the
// records and asks the native side.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/game_services/GameServicesRecords.h"
#include "game/plugins/game_services/GameServicesSettings.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class ViewClosedCompletion final : public pravik::DelegateOf<void(System::String*)>
{
    PRAVIK_OBJECT(ViewClosedCompletion, pravik::DelegateOf<void(System::String*)>)
};

struct GameServicesComponentTexts
{
    static constexpr const char* kNotSignedInLog = "The local player must sign in first.";
    static constexpr const char* kNoLocalUserSetter = "The local player is made by the platform's feature.";
    static constexpr const char* kInvalidUsersLog = "The players to load are missing.";
    static constexpr const char* kInvalidArgument = "The players to load are missing.";
    static constexpr const char* kNoAchievementLog = "No achievement could be made for the report.";
    static constexpr const char* kNoAchievement = "The achievement could not be made.";
    static constexpr const char* kNoDescription = "The achievement's description has not been loaded.";
    static constexpr const char* kNoSteps = "The achievement has no steps to complete.";
    static constexpr const char* kNoScoreLog = "No score could be made for the report.";
    static constexpr const char* kNoScore = "The score could not be made.";
    static constexpr const char* kNotAnObjectLog = "A game-services answer is no JSON object: ";
    static constexpr const char* kNotAnObject = "The answer could not be read.";
    static constexpr const char* kNoSettings =
        "The platform settings asset is missing: the game services have no identifiers.";
};

class GameServices : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameServices, TavroEngine::PravikBehaviour)
public:
    using Dictionary = PlatformJson::Dictionary;
    using Leaderboards = GameServicesSettings::Leaderboards;
    using AchievementIDArray = GameServicesSettings::Achievements;
    using IdentifierTexts = pravik::Array<System::String*>;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // The eight answer handlers (empty here), by the events' names.
    virtual void LoadScoresFinished(Dictionary*) {}
    virtual void LoadAchievementDescriptionsFinished(Dictionary*) {}
    virtual void RequestForAchievementImageFinished(Dictionary*) {}
    virtual void LoadAchievementsFinished(Dictionary*) {}
    virtual void ReportProgressFinished(Dictionary*) {}
    virtual void LoadUsersFinished(Dictionary*) {}
    virtual void RequestForUserImageFinished(Dictionary*) {}
    virtual void ReportScoreFinished(Dictionary*) {}
    virtual void ShowLeaderboardViewFinished(System::String* error);
    virtual void ShowAchievementViewFinished(System::String* error);
    virtual LocalUser* get_LocalUser() { return nullptr; }
    virtual void set_LocalUser(LocalUser* value);
    // Loads the identifier collections from the settings asset.
    virtual void Awake();
    virtual bool IsAvailable() { return false; }
    virtual Leaderboard* CreateLeaderboard(System::String*, System::String*) { return nullptr; }
    virtual void LoadAchievementDescriptions(bool needsVerification,
                                             LoadAchievementDescriptionsCompletion* callback);
    virtual Achievement* CreateAchievement(System::String*, System::String*) { return nullptr; }
    virtual void LoadAchievements(LoadAchievementsCompletion* callback);
    virtual void LoadUsers(IdentifierTexts* userIDs, LoadUsersCompletion* callback);
    virtual Score* CreateScore(System::String*, System::String*) { return nullptr; }
    virtual void ShowAchievementsUI(ViewClosedCompletion* callback);
    virtual void ShowLeaderboardUIWithID(System::String* leaderboardID, int32_t timeScope,
                                         ViewClosedCompletion* callback);

    // The game's operations.
    Leaderboard* CreateLeaderboardWithID(System::String* leaderboardID);
    Leaderboard* CreateLeaderboardWithGlobalID(System::String* globalID);
    Achievement* CreateAchievementWithID(System::String* achievementID);
    Achievement* CreateAchievementWithGlobalID(System::String* globalID);
    void LoadAchievementDescriptions(LoadAchievementDescriptionsCompletion* callback)
    {
        LoadAchievementDescriptions(true, callback);
    }
    void ReportProgressWithID(System::String* achievementID, double percentageCompleted,
                              ReportProgressCompletion* callback);
    void ReportProgressWithGlobalID(System::String* globalID, double percentageCompleted,
                                    ReportProgressCompletion* callback);
    void ReportScoreWithID(System::String* leaderboardID, int64_t value, ReportScoreCompletion* callback);
    void ReportScoreWithGlobalID(System::String* globalID, int64_t value, ReportScoreCompletion* callback);
    void ShowLeaderboardUIWithGlobalID(System::String* globalID, int32_t timeScope,
                                       ViewClosedCompletion* callback);

    static int32_t GetNoOfStepsForCompletingAchievement(System::String* globalID);
    static System::String* GetLeaderboardID(System::String* globalID);
    static System::String* GetLeaderboardGlobalID(System::String* leaderboardID);
    static System::String* GetAchievementID(System::String* globalID);
    static System::String* GetAchievementGlobalID(System::String* achievementID);
    static void SetLeaderboardMetadataCollection(Leaderboards* collection) { LeaderboardIDs = collection; }
    static void SetAchievementMetadataCollection(AchievementIDArray* collection)
    {
        AchievementIDs = collection;
    }

    // Older entry points, kept for callers written before the global
    // identifiers (nothing in the game calls them).
    [[deprecated("This method is deprecated. Instead use SetLeaderboardMetadataCollection.")]] void
    SetLegacyLeaderboardCollection(GameServicesSettings::Legacy* collection);
    [[deprecated("This method is deprecated. Instead use CreateLeaderboardWithID.")]] Leaderboard*
    CreateLegacyLeaderboard(System::String* leaderboardID);
    [[deprecated("This method is deprecated. Instead use SetAchievementMetadataCollection.")]] void
    SetLegacyAchievementCollection(GameServicesSettings::Legacy* collection);
    [[deprecated("This method is deprecated. Instead use CreateAchievementWithID.")]] Achievement*
    CreateLegacyAchievement(System::String* achievementID);
    [[deprecated("This method is deprecated.  Instead use ReportProgressWithID.")]] void
    ReportLegacyProgress(System::String* achievementID, int32_t stepsCompleted,
                         ReportProgressCompletion* callback);
    [[deprecated("This method is deprecated. Use ReportProgressWithID which takes percentage value as "
                 "progress.")]] void
    ReportProgressStepsWithID(System::String* achievementID, int32_t stepsCompleted,
                              ReportProgressCompletion* callback);
    [[deprecated("This method is deprecated. Use ReportProgressWithGlobalID which takes percentage value as "
                 "progress.")]] void
    ReportProgressStepsWithGlobalID(System::String* globalID, int32_t stepsCompleted,
                                    ReportProgressCompletion* callback);
    [[deprecated("This method is deprecated. Instead use ReportScoreWithID.")]] void
    ReportLegacyScore(System::String* leaderboardID, int64_t value, ReportScoreCompletion* callback);
    [[deprecated("This method is deprecated. Instead use ShowLeaderboardUIWithID.")]] void
    ShowLegacyLeaderboardUI(System::String* leaderboardID, int32_t timeScope, ViewClosedCompletion* callback);

    // The receivers, one text each, named as the native side's events.
    void AuthenticationFinished(System::String* message);
    void LoadFriendsFinished(System::String* message);
    void SignOutFinished(System::String* message);
    void LoadScoresFinished(System::String* message);
    void LoadAchievementDescriptionsFinished(System::String* message);
    void RequestForAchievementImageFinished(System::String* message);
    void LoadAchievementsFinished(System::String* message);
    void ReportProgressFinished(System::String* message);
    void LoadUsersFinished(System::String* message);
    void RequestForUserImageFinished(System::String* message);
    void ReportScoreFinished(System::String* message);

    // Routing, for the platform's variant: the oldest waiting request of the
    // kind gets the answer.
    void LoadAchievementDescriptionsFinished(pravik::Array<AchievementDescription*>* descriptions,
                                             System::String* error);
    void LoadAchievementsFinished(pravik::Array<Achievement*>* achievements, System::String* error);
    void LoadUsersFinished(pravik::Array<User*>* users, System::String* error);
    static void LoadScoresFinished(System::String* instanceID, Dictionary* data);
    static void ReportProgressFinished(System::String* instanceID, Dictionary* data);
    static void ReportScoreFinished(System::String* instanceID, Dictionary* data);
    static void RequestForAchievementImageFinished(System::String* instanceID, Dictionary* data);
    static void RequestForUserImageFinished(System::String* instanceID, Dictionary* data);

    // Whether the local player is signed in; logged on the debug console
    // when not. A missing local player is a NullReferenceException.
    bool VerifyUser();
    // The answer as a dictionary; none, logged, when it is no JSON object.
    static Dictionary* ParseAnswer(System::String* message);

    static inline Leaderboards* LeaderboardIDs = nullptr;
    static inline AchievementIDArray* AchievementIDs = nullptr;

    CallbackQueue<LoadAchievementsCompletion>* loadAchievementsCallbacks = nullptr;
    CallbackQueue<LoadAchievementDescriptionsCompletion>* loadDescriptionsCallbacks = nullptr;
    CallbackQueue<LoadUsersCompletion>* loadUsersCallbacks = nullptr;
    CallbackQueue<ViewClosedCompletion>* leaderboardViewCallbacks = nullptr;
    CallbackQueue<ViewClosedCompletion>* achievementViewCallbacks = nullptr;

protected:
    void ReportProgress(System::String* globalID, System::String* achievementID, double percent,
                        ReportProgressCompletion* callback);
    void ReportProgressBySteps(System::String* globalID, System::String* achievementID, int32_t steps,
                               ReportProgressCompletion* callback);
    void ReportScore(System::String* globalID, System::String* leaderboardID, int64_t value,
                     ReportScoreCompletion* callback);
    // A view request refused at once: the game resumes and its own callback
    // hears the error, leaving any view still waiting in place.
    static void CloseViewNow(ViewClosedCompletion* callback, System::String* error);
};

} // namespace game
