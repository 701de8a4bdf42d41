#pragma once
// The records through which the game services hand the game its local
// player, achievements and their descriptions, leaderboards, scores and
// other players. Each is a base that a platform's variant fills from the
// native side's answers; what the bases settle is the instance identifier
// an answer finds its record by, the callbacks and when they fire, the
// value limits and the loading of pictures.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/game_services/GameServiceObject.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "game/plugins/web/TextureDownload.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class Achievement;
class AchievementDescription;
class Score;
class User;

// A record's identifier: a random 128-bit value in Base64 with "/" as "_",
// its first 22 characters (no padding).
System::String* NewGameServiceInstanceID();

// The callbacks of the requests still waiting for their answers, oldest
// first. The platform answers requests of one kind in the order they were
// made, so each answer goes to the request it answers, never to a later
// caller's (a request without a callback keeps its place with none).
template <typename D> using CallbackQueue = System::Collections::Generic::List<D*>;
template <typename D> void EnqueueCallback(CallbackQueue<D>*& queue, D* callback)
{
    if (queue == nullptr)
        queue = pravik::New<CallbackQueue<D>>();
    queue->Add(callback);
}
template <typename D> D* DequeueCallback(CallbackQueue<D>* queue)
{
    if (queue == nullptr || queue->get_Count() == 0)
        return nullptr;
    D* oldest = queue->get_Item(0);
    queue->RemoveAt(0);
    return oldest;
}

class ReportProgressCompletion final : public pravik::DelegateOf<void(bool, System::String*)>
{
    PRAVIK_OBJECT(ReportProgressCompletion, pravik::DelegateOf<void(bool, System::String*)>)
};
class ReportScoreCompletion final : public pravik::DelegateOf<void(bool, System::String*)>
{
    PRAVIK_OBJECT(ReportScoreCompletion, pravik::DelegateOf<void(bool, System::String*)>)
};
class LoadScoresCompletion final
    : public pravik::DelegateOf<void(pravik::Array<Score*>*, Score*, System::String*)>
{
    PRAVIK_OBJECT(LoadScoresCompletion,
                  pravik::DelegateOf<void(pravik::Array<Score*>*, Score*, System::String*)>)
};
class LoadAchievementsCompletion final
    : public pravik::DelegateOf<void(pravik::Array<Achievement*>*, System::String*)>
{
    PRAVIK_OBJECT(LoadAchievementsCompletion,
                  pravik::DelegateOf<void(pravik::Array<Achievement*>*, System::String*)>)
};
class LoadAchievementDescriptionsCompletion final
    : public pravik::DelegateOf<void(pravik::Array<AchievementDescription*>*, System::String*)>
{
    PRAVIK_OBJECT(LoadAchievementDescriptionsCompletion,
                  pravik::DelegateOf<void(pravik::Array<AchievementDescription*>*, System::String*)>)
};
class LoadUsersCompletion final : public pravik::DelegateOf<void(pravik::Array<User*>*, System::String*)>
{
    PRAVIK_OBJECT(LoadUsersCompletion, pravik::DelegateOf<void(pravik::Array<User*>*, System::String*)>)
};
class AuthenticationCompletion final : public pravik::DelegateOf<void(bool, System::String*)>
{
    PRAVIK_OBJECT(AuthenticationCompletion, pravik::DelegateOf<void(bool, System::String*)>)
};
class LoadFriendsCompletion final : public pravik::DelegateOf<void(pravik::Array<User*>*, System::String*)>
{
    PRAVIK_OBJECT(LoadFriendsCompletion, pravik::DelegateOf<void(pravik::Array<User*>*, System::String*)>)
};
class SignOutCompletion final : public pravik::DelegateOf<void(bool, System::String*)>
{
    PRAVIK_OBJECT(SignOutCompletion, pravik::DelegateOf<void(bool, System::String*)>)
};

struct GameServicesTexts
{
    static constexpr const char* kNotAuthenticated = "The local player is not authenticated.";
    static constexpr const char* kNoDescriptionsLoaded = "No achievement descriptions have been loaded yet.";
    static constexpr const char* kNoDescriptionFormat = "No achievement description for {0}.";
    static constexpr const char* kNotANumberText = "An achievement's progress must be a number.";
    static constexpr const char* kDescriptionLoadFailed =
        "The achievement descriptions could not be loaded at sign-in.";
    static constexpr const char* kPointsDeprecated =
        "This property is deprecated. Instead use PercentageCompleted property for reporting progress.";
};

class Achievement : public GameServiceObject
{
    PRAVIK_OBJECT(Achievement, GameServiceObject)
public:
    void Ctor();
    void Ctor(System::String* globalIdentifier, System::String* identifier, double percentageCompleted,
              bool completed, System::DateTime lastReportedDate);
    void Ctor(System::String* globalIdentifier, System::String* identifier, double percentageCompleted);

    virtual System::String* get_Identifier() = 0;
    virtual void set_Identifier(System::String* value) = 0;
    // Kept within 0..100; a value that is no number is refused (logged) and
    // the progress stays as it was.
    virtual double get_PercentageCompleted() { return PercentageCompleted; }
    virtual void set_PercentageCompleted(double value);
    virtual bool get_Completed() = 0;
    virtual void set_Completed(bool value) = 0;
    virtual System::DateTime get_LastReportedDate() = 0;
    virtual void set_LastReportedDate(System::DateTime value) = 0;
    virtual void ReportProgress(ReportProgressCompletion* callback)
    {
        EnqueueCallback(reportProgressCallbacks, callback);
    }
    void ReportProgressFinished(bool success, System::String* error);
    // The platform's answer to a report, as the game-services feature routes it.
    virtual void ReportProgressFinished(PlatformJson::Dictionary*) {}

    System::String* get_GlobalIdentifier() const { return GlobalIdentifier; }
    // Older callers' points: always 0; setting them is not supported.
    int32_t get_PointsScored() const { return 0; }
    void set_PointsScored(int32_t value);
    System::String* ToString() override;

    double PercentageCompleted = 0.0;
    CallbackQueue<ReportProgressCompletion>* reportProgressCallbacks = nullptr;
    System::String* GlobalIdentifier = nullptr;
};

class AchievementDescription : public GameServiceObject
{
    PRAVIK_OBJECT(AchievementDescription, GameServiceObject)
public:
    using Descriptions = pravik::Array<AchievementDescription*>;

    void Ctor() { GameServiceObject::Ctor(NewGameServiceInstanceID()); }

    virtual System::String* get_Identifier() = 0;
    virtual System::String* get_Title() = 0;
    virtual System::String* get_AchievedDescription() = 0;
    virtual System::String* get_UnachievedDescription() = 0;
    virtual int32_t get_MaximumPoints() = 0;
    virtual bool get_IsHidden() = 0;
    virtual void RequestForImage() {}

    System::String* get_GlobalIdentifier() const { return GlobalIdentifier; }
    void set_GlobalIdentifier(System::String* value) { GlobalIdentifier = value; }
    // (picture, none) at once when it is loaded, else after the platform's
    // answer and its download.
    void GetImageAsync(TextureDownloadCompletion* callback);
    // The platform's answer: the saved picture's address, or an error.
    void RequestForImageFinished(System::String* imageURL, System::String* error);
    virtual void RequestForImageFinished(PlatformJson::Dictionary*) {}
    System::String* ToString() override;

    // The cache the lookups search, replaced as a whole.
    static void SetAchievementDescriptions(Descriptions* descriptions);
    static AchievementDescription* GetAchievementDescription(System::String* identifier);
    static AchievementDescription* GetAchievementDescriptionWithGlobalID(System::String* globalID);

    TavroEngine::Texture2D* Image = nullptr;
    TextureDownloadCompletion* imageCallback = nullptr;
    System::String* GlobalIdentifier = nullptr;
    pravik::Object* Metadata = nullptr; // nothing here reads it

    static inline Descriptions* s_Descriptions = nullptr;
    static inline int32_t s_DescriptionCount = 0;
};

struct LeaderboardRange
{
    int32_t from; // 1-based rank of the first entry
    int32_t count;
};
PRAVIK_VALUE_TYPE(LeaderboardRange);

class Leaderboard : public GameServiceObject
{
    PRAVIK_OBJECT(Leaderboard, GameServiceObject)
public:
    using Scores = pravik::Array<Score*>;

    static constexpr int32_t kUserScopeGlobal = 0;
    static constexpr int32_t kUserScopeFriendsOnly = 1;
    static constexpr int32_t kTimeScopeToday = 0;
    static constexpr int32_t kTimeScopeWeek = 1;
    static constexpr int32_t kTimeScopeAllTime = 2;
    static constexpr int32_t kNextPage = 0;
    static constexpr int32_t kPreviousPage = 1;

    void Ctor();
    void Ctor(System::String* globalIdentifier, System::String* identifier, System::String* title,
              int32_t userScope, int32_t timeScope, int32_t maxResults, Scores* scores,
              Score* localUserScore);

    virtual System::String* get_Identifier() = 0;
    virtual void set_Identifier(System::String* value) = 0;
    virtual System::String* get_Title() = 0;
    virtual void set_Title(System::String* value) = 0;
    virtual int32_t get_UserScope() = 0;
    virtual void set_UserScope(int32_t value) = 0;
    virtual int32_t get_TimeScope() = 0;
    virtual void set_TimeScope(int32_t value) = 0;
    virtual Scores* get_Scores() = 0;
    virtual void set_Scores(Scores* value) = 0;
    virtual Score* get_LocalUserScore() = 0;
    virtual void set_LocalUserScore(Score* value) = 0;
    virtual int32_t get_EntryCount() = 0;
    virtual void set_EntryCount(int32_t value) = 0;
    virtual void LoadTopScores(LoadScoresCompletion* callback)
    {
        EnqueueCallback(loadScoresCallbacks, callback);
    }
    virtual void LoadPlayerCenteredScores(LoadScoresCompletion* callback)
    {
        EnqueueCallback(loadScoresCallbacks, callback);
    }
    virtual void LoadMoreScores(int32_t, LoadScoresCompletion* callback)
    {
        EnqueueCallback(loadScoresCallbacks, callback);
    }

    int32_t get_MaxResults() const { return MaxResults; }
    // Kept within 1..100.
    void set_MaxResults(int32_t value);
    System::String* get_GlobalIdentifier() const { return GlobalIdentifier; }
    // The answer to the oldest load still waiting.
    void LoadScoresFinished(Scores* scores, Score* localUserScore, System::String* error);
    // A load that is answered without asking the platform: its own callback,
    // at once, leaving the waiting ones in place.
    void FinishLoadNow(LoadScoresCompletion* callback, System::String* error);
    virtual void LoadScoresFinished(PlatformJson::Dictionary*) {}
    System::String* ToString() override;

    int32_t MaxResults = 1;
    CallbackQueue<LoadScoresCompletion>* loadScoresCallbacks = nullptr;
    System::String* GlobalIdentifier = nullptr;
};

class Score : public GameServiceObject
{
    PRAVIK_OBJECT(Score, GameServiceObject)
public:
    void Ctor();
    void Ctor(System::String* leaderboardGlobalID, System::String* leaderboardID, User* user, int64_t value);

    virtual System::String* get_LeaderboardID() = 0;
    virtual void set_LeaderboardID(System::String* value) = 0;
    virtual User* get_User() = 0;
    virtual void set_User(User* value) = 0;
    virtual int64_t get_Value() = 0;
    virtual void set_Value(int64_t value) = 0;
    virtual System::DateTime get_Date() = 0;
    virtual void set_Date(System::DateTime value) = 0;
    // The value with group separators, the same on every device ("1,234").
    virtual System::String* get_FormattedValue();
    virtual int32_t get_Rank() = 0;
    virtual void set_Rank(int32_t value) = 0;
    virtual void ReportScore(ReportScoreCompletion* callback)
    {
        EnqueueCallback(reportScoreCallbacks, callback);
    }

    System::String* get_LeaderboardGlobalID() const { return LeaderboardGlobalID; }
    void ReportScoreFinished(bool success, System::String* error);
    virtual void ReportScoreFinished(PlatformJson::Dictionary*) {}
    System::String* ToString() override;

    CallbackQueue<ReportScoreCompletion>* reportScoreCallbacks = nullptr;
    System::String* LeaderboardGlobalID = nullptr;
};

class User : public GameServiceObject
{
    PRAVIK_OBJECT(User, GameServiceObject)
public:
    void Ctor() { GameServiceObject::Ctor(NewGameServiceInstanceID()); }

    virtual System::String* get_Identifier() = 0;
    virtual void set_Identifier(System::String* value) = 0;
    virtual System::String* get_Alias() = 0;
    virtual void set_Alias(System::String* value) = 0;
    virtual System::String* get_DisplayName() = 0;
    virtual void set_DisplayName(System::String* value) = 0;
    virtual void GetImageAsync(TextureDownloadCompletion* callback);
    virtual void RequestForImage() {}

    void RequestForImageFinished(System::String* imageURL, System::String* error);
    virtual void RequestForImageFinished(PlatformJson::Dictionary*) {}
    System::String* ToString() override;

    TavroEngine::Texture2D* Image = nullptr;
    TextureDownloadCompletion* imageCallback = nullptr;
};

class LocalUser : public User
{
    PRAVIK_OBJECT(LocalUser, User)
public:
    using Users = pravik::Array<User*>;

    void Ctor() { User::Ctor(); }

    virtual bool get_IsAuthenticated() = 0;
    virtual void set_IsAuthenticated(bool value) = 0;
    virtual Users* get_Friends() = 0;
    virtual void set_Friends(Users* value) = 0;
    // The platform may run its sign-in again on its own (the player signs in
    // through the system settings), so the sign-in keeps one callback, the
    // latest caller's, which hears every answer.
    virtual void Authenticate(AuthenticationCompletion* callback) { authenticationCallback = callback; }
    virtual bool LoadsDescriptionsOnSignIn() { return false; }
    // Answers at once, with the not-authenticated error, while signed out.
    virtual void LoadFriends(LoadFriendsCompletion* callback);
    virtual void SignOut(SignOutCompletion* callback) { EnqueueCallback(signOutCallbacks, callback); }
    virtual void AuthenticationFinished(PlatformJson::Dictionary*) {}
    virtual void ReportAuthenticationSucceeded(System::String* error);
    virtual void ReportAuthenticationFailed(System::String* error);
    virtual void LoadFriendsFinished(PlatformJson::Dictionary*) {}
    virtual void SignOutFinished(PlatformJson::Dictionary*) {}

    // The platform's answer to Authenticate. With LoadsDescriptionsOnSignIn
    // a success is reported only once the achievement descriptions loaded.
    void ReportAuthenticationResult(bool success, System::String* error);
    void LoadFriendsFinished(Users* friends, System::String* error);
    void SignOutFinished(bool success, System::String* error);
    System::String* ToString() override;

    AuthenticationCompletion* authenticationCallback = nullptr;
    CallbackQueue<LoadFriendsCompletion>* loadFriendsCallbacks = nullptr;
    CallbackQueue<SignOutCompletion>* signOutCallbacks = nullptr;
};

} // namespace game
