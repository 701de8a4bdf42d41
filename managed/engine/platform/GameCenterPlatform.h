#pragma once
// TavroEngine.SocialPlatforms.GameCenter: the social platform of the iOS
// player over the engine's Game Center glue. Every operation is answered
// later: the script's callback waits in a static slot (one per kind, a new
// request replacing a pending one) until the engine calls one of the
// callback members below by name, on the main thread. The engine hands its
// results over as the four transfer records, which turn themselves into
// the social data classes.
#include <cstdint>

#include "managed/engine/platform/SocialPlatforms.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::SocialPlatforms::GameCenter
{

using BoolCallback = System::ActionOf<bool>;
using DescriptionsCallback = System::ActionOf<pravik::Array<AchievementDescription*>*>;
using AchievementsCallback = System::ActionOf<pravik::Array<Achievement*>*>;
using ScoresCallback = System::ActionOf<pravik::Array<Score*>*>;
using ProfilesCallback = System::ActionOf<pravik::Array<UserProfile*>*>;

// Dates in the records are whole seconds since 1970, unsigned so that they
// run past 2038.
struct GcUserProfileData
{
    System::String* userName;
    System::String* userID;
    int32_t isFriend; // 1 for a friend
    Texture2D* image;

    UserProfile* ToUserProfile() const;
    // Stores the profile at `number`; a number outside the array logs and
    // stores nothing.
    void AddToArray(pravik::Array<UserProfile*>*& array, int32_t number) const;
};
PRAVIK_VALUE_TYPE(GcUserProfileData);

struct GcAchievementDescriptionData
{
    System::String* m_Identifier;
    System::String* m_Title;
    Texture2D* m_Image; // sent later, by number
    System::String* m_AchievedDescription;
    System::String* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;

    AchievementDescription* ToAchievementDescription() const;
};
PRAVIK_VALUE_TYPE(GcAchievementDescriptionData);

struct GcAchievementData
{
    System::String* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    uint32_t m_LastReportedDate;

    Achievement* ToAchievement() const;
};
PRAVIK_VALUE_TYPE(GcAchievementData);

struct GcScoreData
{
    System::String* m_Category;
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    uint32_t m_Date;
    System::String* m_FormattedValue;
    System::String* m_PlayerID;
    int32_t m_Rank;

    // value = high x 2^32 + low, the low half unsigned.
    Score* ToScore() const;
};
PRAVIK_VALUE_TYPE(GcScoreData);

// One native leaderboard load and the leaderboard that receives its results.
class GcLeaderboard final : public pravik::Object
{
    PRAVIK_OBJECT(GcLeaderboard, pravik::Object)
public:
    void Ctor(Leaderboard* board);

    bool Contains(Leaderboard* board) const { return m_GenericLeaderboard == board; }
    // The engine's result calls; a handle without a leaderboard ignores them.
    void SetScores(pravik::Array<GcScoreData>* records);
    void SetLocalScore(GcScoreData record);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(System::String* title);

    void Internal_LoadScores(System::String* category, int32_t from, int32_t count, int32_t playerScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(System::String* category, int32_t timeScope,
                                      pravik::Array<System::String*>* userIDs);
    bool Loading();
    void Dispose();
    void Finalize() override;

    pravik::IntPtr m_InternalLeaderboard; // the engine's loader; 0 until a load and after Dispose
    Leaderboard* m_GenericLeaderboard;
};

class GameCenterPlatform final : public pravik::Object
{
    PRAVIK_OBJECT(GameCenterPlatform, pravik::Object)
public:
    LocalUser* get_localUser();
    void Authenticate(ILocalUser* user, BoolCallback* callback);
    void LoadFriends(ILocalUser* user, BoolCallback* callback);
    void LoadAchievementDescriptions(DescriptionsCallback* callback);
    void LoadAchievements(AchievementsCallback* callback);
    void ReportProgress(System::String* id, double progress, BoolCallback* callback);
    void ReportScore(int64_t score, System::String* board, BoolCallback* callback);
    void LoadScores(System::String* category, ScoresCallback* callback);
    // The leaderboard must be a Leaderboard: another kind raises InvalidCastException.
    void LoadScores(ILeaderboard* board, BoolCallback* callback);
    bool GetLoading(ILeaderboard* board);
    void LoadUsers(pravik::Array<System::String*>* userIDs, ProfilesCallback* callback);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    Leaderboard* CreateLeaderboard();
    Achievement* CreateAchievement();
    static void ResetAllAchievements(BoolCallback* callback);
    static void ShowDefaultAchievementCompletionBanner(bool show);
    static void ShowLeaderboardUI(System::String* boardID, TimeScope timeScope);
    // False, with a log line, while the local user is not signed in.
    bool VerifyAuthentication();

    // The engine's callbacks.
    static void PopulateLocalUser();
    static void AuthenticateCallbackWrapper(int32_t result);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData record, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData record, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData record, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerUsersCallbackWrapper();
    static void SafeSetUserImage(pravik::Array<UserProfile*>*& array, Texture2D* texture, int32_t number);
    static void AchievementCallbackWrapper(pravik::Array<GcAchievementData>* records);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(pravik::Array<GcScoreData>* records);
    static void LeaderboardCallbackWrapper(bool success);
    static void TriggerResetAchievementCallback(bool result);

    static BoolCallback* s_AuthenticateCallback;
    static BoolCallback* s_FriendsCallback;
    static DescriptionsCallback* s_DescriptionsCallback;
    static AchievementsCallback* s_AchievementsCallback;
    static BoolCallback* s_ProgressCallback;
    static BoolCallback* s_ScoreCallback;
    static ScoresCallback* s_ScoresCallback;
    static BoolCallback* s_LeaderboardCallback;
    static ProfilesCallback* s_UsersCallback;
    static pravik::Array<AchievementDescription*>* s_DescriptionCache;
    static pravik::Array<UserProfile*>* s_Friends;
    static pravik::Array<UserProfile*>* s_Users;
    static BoolCallback* s_ResetCallback;
    static LocalUser* s_LocalUser;
    static System::Collections::Generic::List<GcLeaderboard*>* s_LeaderboardHandles;

    static constexpr const char* kNotAuthenticatedText = "Game Center: the local user is not signed in.";
};

} // namespace TavroEngine::SocialPlatforms::GameCenter
