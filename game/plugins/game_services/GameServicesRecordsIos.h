/*
 * Declares the iOS classes behind the game's achievement, user, score, leaderboard and
 * local-player records. Four of them can be built from one Dictionary of an answer; the others
 * start plain and are filled in afterwards. A request such as ReportProgress or LoadTopScores
 * takes a completion callback, and its answer comes back separately through the matching Finished
 * override on the same record, so the record has to outlive the request. GameServicesReads holds
 * the typed reads by key for such a Dictionary, and LocalUserIOS keeps its player details in a
 * UserIOS of its own.
 */
#pragma once
// The device's game-services records: each builds itself from an object of
// the native side's answers, writes the request texts of the calls it
// makes, and reads the answer the game-services feature hands it by its
// instance identifier. A value that is missing or of another kind reads as
// the type's default; a record element that is no object is skipped with a
// log line rather than raising into the message dispatch.
#include <cstdint>

#include "game/plugins/game_services/GameServicesRecords.h"

namespace game
{

struct GameServicesIosTexts
{
    // This text goes with the local player's identity setters, which LocalUserIOS declares because
    // its base has them.
    static constexpr const char* kReadOnly = "The local player's details are set by the platform.";
    static constexpr const char* kSignOutUnsupported = "Signing out is not supported on this platform.";
    static constexpr const char* kNoPreviousPage = "There is no previous page of scores.";
    static constexpr const char* kNotAnObjectLog = "A game-services record is no JSON object; skipped.";
};

class UserIOS;

class AchievementIOS final : public Achievement
{
    PRAVIK_OBJECT(AchievementIOS, Achievement)
public:
    // Declaring any Ctor here hides all the base's Ctor overloads by name, so each form that
    // callers need is declared again and forwarded.
    void Ctor() { Achievement::Ctor(); }
    void Ctor(System::String* globalIdentifier, System::String* identifier, double percent)
    {
        // Nothing is stored in this body: the identifier goes to the base although its field lives
        // in this class, where the base can reach it through the virtual set_Identifier.
        Achievement::Ctor(globalIdentifier, identifier, percent);
    }
    void Ctor(PlatformJson::Dictionary* data);

    System::String* get_Identifier() override { return Identifier; }
    void set_Identifier(System::String* value) override { Identifier = value; }
    bool get_Completed() override { return Completed; }
    void set_Completed(bool value) override { Completed = value; }
    System::DateTime get_LastReportedDate() override { return LastReportedDate; }
    void set_LastReportedDate(System::DateTime value) override { LastReportedDate = value; }
    void ReportProgress(ReportProgressCompletion* callback) override;
    using Achievement::ReportProgressFinished;
    // This override alone would hide any other ReportProgressFinished of the base, so the using
    // line above keeps them callable.
    void ReportProgressFinished(PlatformJson::Dictionary* data) override;

    System::String* Identifier = nullptr;
    bool Completed = false;
    System::DateTime LastReportedDate;
};

// Overrides getters but no setters, unlike AchievementIOS, so the Dictionary Ctor is what gives a
// description its values.
class AchievementDescriptionIOS final : public AchievementDescription
{
    PRAVIK_OBJECT(AchievementDescriptionIOS, AchievementDescription)
public:
    void Ctor() { AchievementDescription::Ctor(); }
    void Ctor(PlatformJson::Dictionary* data);

    System::String* get_Identifier() override { return Identifier; }
    System::String* get_Title() override { return Title; }
    System::String* get_AchievedDescription() override { return AchievedDescription; }
    System::String* get_UnachievedDescription() override { return UnachievedDescription; }
    int32_t get_MaximumPoints() override { return MaximumPoints; }
    bool get_IsHidden() override { return IsHidden; }
    // Takes no callback of its own; the answer about the image comes in through
    // RequestForImageFinished.
    void RequestForImage() override;
    using AchievementDescription::RequestForImageFinished;
    void RequestForImageFinished(PlatformJson::Dictionary* data) override;

    System::String* Identifier = nullptr;
    System::String* Title = nullptr;
    System::String* AchievedDescription = nullptr;
    System::String* UnachievedDescription = nullptr;
    int32_t MaximumPoints = 0;
    bool IsHidden = false;
};

// The one record class here that is not final. LocalUserIOS does not derive from it, though, but
// holds one in Player.
class UserIOS : public User
{
    PRAVIK_OBJECT(UserIOS, User)
public:
    void Ctor() { User::Ctor(); }
    void Ctor(PlatformJson::Dictionary* data);

    System::String* get_Identifier() override { return Identifier; }
    void set_Identifier(System::String* value) override { Identifier = value; }
    System::String* get_Alias() override { return Alias; }
    void set_Alias(System::String* value) override { Alias = value; }
    System::String* get_DisplayName() override { return DisplayName; }
    void set_DisplayName(System::String* value) override { DisplayName = value; }
    void RequestForImage() override;
    using User::RequestForImageFinished;
    void RequestForImageFinished(PlatformJson::Dictionary* data) override;

    // The players of an answer's list, in order; none for no list.
    static pravik::Array<User*>* ConvertToUserList(PlatformJson::List* list);

    System::String* Identifier = nullptr;
    System::String* Alias = nullptr;
    System::String* DisplayName = nullptr;
};

class ScoreIOS final : public Score
{
    PRAVIK_OBJECT(ScoreIOS, Score)
public:
    void Ctor() { Score::Ctor(); }
    void Ctor(System::String* leaderboardGlobalID, System::String* leaderboardID, User* user, int64_t value)
    {
        Score::Ctor(leaderboardGlobalID, leaderboardID, user, value);
    }
    void Ctor(PlatformJson::Dictionary* data);

    System::String* get_LeaderboardID() override { return LeaderboardID; }
    void set_LeaderboardID(System::String* value) override { LeaderboardID = value; }
    User* get_User() override { return UserRecord; }
    void set_User(User* value) override { UserRecord = value; }
    // A 64-bit value, so a score of 3,000,000,000 fits, which is beyond the 2,147,483,647 that the
    // 32-bit Rank can hold.
    int64_t get_Value() override { return Value; }
    void set_Value(int64_t value) override { Value = value; }
    System::DateTime get_Date() override { return Date; }
    void set_Date(System::DateTime value) override { Date = value; }
    int32_t get_Rank() override { return Rank; }
    void set_Rank(int32_t value) override { Rank = value; }
    void ReportScore(ReportScoreCompletion* callback) override;
    using Score::ReportScoreFinished;
    void ReportScoreFinished(PlatformJson::Dictionary* data) override;

    System::String* LeaderboardID = nullptr;
    // A member called User would hide the type of that name inside this class, so the field is
    // named differently from its get_User accessor.
    User* UserRecord = nullptr;
    int64_t Value = 0;
    System::DateTime Date;
    int32_t Rank = 0;
};

// Three public loads, for the top, around the player and the next page in a direction, have the
// one LoadScoresFinished override to receive their answers.
class LeaderboardIOS final : public Leaderboard
{
    PRAVIK_OBJECT(LeaderboardIOS, Leaderboard)
public:
    // The 100 entries a page belong to the two-argument form; this one sets nothing here itself,
    // and EntryCount's own initialiser is 0.
    void Ctor() { Leaderboard::Ctor(); }
    // Title none, global players, all time, 100 a page, no scores, range (0, 0).
    void Ctor(System::String* globalIdentifier, System::String* identifier);

    System::String* get_Identifier() override { return Identifier; }
    void set_Identifier(System::String* value) override { Identifier = value; }
    System::String* get_Title() override { return Title; }
    void set_Title(System::String* value) override { Title = value; }
    int32_t get_UserScope() override { return UserScope; }
    void set_UserScope(int32_t value) override { UserScope = value; }
    int32_t get_TimeScope() override { return TimeScope; }
    void set_TimeScope(int32_t value) override { TimeScope = value; }
    Scores* get_Scores() override { return ScoreList; }
    void set_Scores(Scores* value) override { ScoreList = value; }
    Score* get_LocalUserScore() override { return LocalScore; }
    void set_LocalUserScore(Score* value) override { LocalScore = value; }
    int32_t get_EntryCount() override { return EntryCount; }
    void set_EntryCount(int32_t value) override { EntryCount = value; }
    void LoadTopScores(LoadScoresCompletion* callback) override;
    void LoadPlayerCenteredScores(LoadScoresCompletion* callback) override;
    // The direction is a bare int32_t, so the compiler does not check it. A step back from the
    // first page has no scores to fetch, which is the case kNoPreviousPage words.
    void LoadMoreScores(int32_t direction, LoadScoresCompletion* callback) override;
    using Leaderboard::LoadScoresFinished;
    void LoadScoresFinished(PlatformJson::Dictionary* data) override;

    // Unlike the accessors above, this pair overrides nothing, so code needs a LeaderboardIOS
    // rather than a plain Leaderboard to use it.
    LeaderboardRange get_Range() const { return Range; }
    void set_Range(LeaderboardRange value) { Range = value; }

    LeaderboardRange Range{0, 0};
    System::String* Identifier = nullptr;
    System::String* Title = nullptr;
    int32_t UserScope = 0;
    int32_t TimeScope = 0;
    // Follows the same naming rule as UserRecord in ScoreIOS: a member called Scores would hide
    // the Scores type.
    Scores* ScoreList = nullptr;
    Score* LocalScore = nullptr;
    int32_t EntryCount = 0;

private:
    // Takes the start and the size of the page explicitly, so a caller can ask for a page other
    // than the one in Range.
    void LoadScores(int32_t from, int32_t count);
};

// The identity accessors have no fields behind them in this class, which is why they are only
// declared here while UserIOS defines its own inline.
class LocalUserIOS final : public LocalUser
{
    PRAVIK_OBJECT(LocalUserIOS, LocalUser)
public:
    void Ctor() { LocalUser::Ctor(); }

    System::String* get_Identifier() override;
    void set_Identifier(System::String*) override;
    System::String* get_Alias() override;
    void set_Alias(System::String*) override;
    System::String* get_DisplayName() override;
    void set_DisplayName(System::String*) override;
    bool get_IsAuthenticated() override;
    void set_IsAuthenticated(bool) override;
    Users* get_Friends() override { return Friends; }
    void set_Friends(Users* value) override { Friends = value; }
    void Authenticate(AuthenticationCompletion* callback) override;
    bool LoadsDescriptionsOnSignIn() override;
    void LoadFriends(LoadFriendsCompletion* callback) override;
    // No Finished override for a Dictionary goes with this call, as one does with LoadFriends,
    // since the platform has no sign-out to answer for.
    void SignOut(SignOutCompletion* callback) override;
    void GetImageAsync(TextureDownloadCompletion* callback) override;
    using LocalUser::LoadFriendsFinished;
    using LocalUser::SignOutFinished;
    void AuthenticationFinished(PlatformJson::Dictionary* data) override;
    void LoadFriendsFinished(PlatformJson::Dictionary* data) override;

    // Null in a new record, so the identity getters have to allow for a local user without
    // details.
    UserIOS* Player = nullptr;
    Users* Friends = nullptr;
};

// The answers' value reads: the value when it is there and converts, else
// the type's default.
struct GameServicesReads
{
    static System::String* Text(PlatformJson::Dictionary* data, const char* key);
    // A missing key and a stored 0 both read as 0; a caller that must tell them apart has to look
    // in the Dictionary itself.
    static int64_t Whole(PlatformJson::Dictionary* data, const char* key);
    static double Real(PlatformJson::Dictionary* data, const char* key);
    static bool Flag(PlatformJson::Dictionary* data, const char* key);
    static System::DateTime Date(PlatformJson::Dictionary* data, const char* key);
    static PlatformJson::Dictionary* Object(PlatformJson::Dictionary* data, const char* key);
    // Null when there is no list, which UserIOS::ConvertToUserList accepts, so the two can be
    // chained without a check between them.
    static PlatformJson::List* ListOf(PlatformJson::Dictionary* data, const char* key);
};

} // namespace game
