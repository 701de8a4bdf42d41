/*
 * Pairs read-only interfaces with concrete classes whose state sits in public fields behind inline
 * accessors. The accessors check nothing, copy no object or array and notify nobody, so a pointer
 * handed to a setter is the one the matching getter returns. An object is set up by Ctor, an
 * ordinary method, and the fields carry no initializers of their own, so Ctor has to run before
 * the getters mean anything. LocalUser builds on UserProfile and answers to both profile
 * interfaces, while Leaderboard keeps Score objects next to its scope, range and time settings.
 */
#pragma once
// TavroEngine.SocialPlatforms: what a social platform reports (profiles and
// the local user, achievements and their descriptions, leaderboards and
// scores). Plain managed objects: the platform fills them through their
// internal setters, scripts read them through their properties and the
// matching interfaces. Each one's text form is meant for logs.
#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace TavroEngine
{
// Declared out here because the same line inside SocialPlatforms would introduce a different
// class. Only pointers to it are used below, so its full definition is not needed.
class Texture2D;
}

namespace TavroEngine::SocialPlatforms
{

enum class PlayerScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};
PRAVIK_ENUM(PlayerScope);

enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};
PRAVIK_ENUM(TimeScope);

// Zero is Online, so a zeroed field reads as Online; a profile is offline only once something has
// stored 3.
enum class PlayerPresence : int32_t
{
    Online = 0,
    Away = 1,
    Busy = 2,
    Offline = 3,
};
PRAVIK_ENUM(PlayerPresence);

// A slice of a leaderboard: ranks from `from`, `count` of them.
struct Range
{
    // The last rank covered is from + count - 1: Range(11, 10) runs from 11 to 20. Neither number
    // is checked, so a negative start or count is stored as given.
    int32_t from;
    int32_t count;

    // A plain "Range r;" leaves both numbers indeterminate, while "Range r{};" makes them zero.
    Range() = default;
    constexpr Range(int32_t inFrom, int32_t inCount) : from(inFrom), count(inCount) {}
};
PRAVIK_VALUE_TYPE(Range);
// Two 4-byte integers with no padding. Adding or widening a field stops the build here instead of
// silently changing the layout.
static_assert(sizeof(Range) == 8);

// The texts the classes start from; the Game Center platform compares a
// local user's ID with the placeholder to know it was never filled.
inline constexpr const char* kPlaceholderPlayerID = "0";
inline constexpr const char* kPlaceholderUserName = "Nobody";
inline constexpr const char* kDefaultLeaderboardID = "unset-leaderboard";
inline constexpr const char* kDefaultAchievementID = "unset-achievement";

class IUserProfile
{
    PRAVIK_INTERFACE(IUserProfile)
public:
    virtual System::String* get_userName() = 0;
    virtual System::String* get_id() = 0;
    virtual bool get_isFriend() = 0;
    virtual PlayerPresence get_state() = 0;
    virtual Texture2D* get_image() = 0;
};

// Does not extend IUserProfile, so code holding only this interface cannot read the name or ID
// through it; LocalUser implements both.
class ILocalUser
{
    PRAVIK_INTERFACE(ILocalUser)
public:
    virtual bool get_authenticated() = 0;
};

class IAchievement
{
    PRAVIK_INTERFACE(IAchievement)
public:
    virtual System::String* get_id() = 0;
    virtual double get_percentCompleted() = 0;
    virtual bool get_completed() = 0;
    virtual bool get_hidden() = 0;
    virtual System::DateTime get_lastReportedDate() = 0;
};

class IAchievementDescription
{
    PRAVIK_INTERFACE(IAchievementDescription)
public:
    virtual System::String* get_id() = 0;
    virtual System::String* get_title() = 0;
    virtual Texture2D* get_image() = 0;
    virtual System::String* get_achievedDescription() = 0;
    virtual System::String* get_unachievedDescription() = 0;
    virtual bool get_hidden() = 0;
    virtual int32_t get_points() = 0;
};

class IScore
{
    PRAVIK_INTERFACE(IScore)
public:
    virtual System::String* get_leaderboardID() = 0;
    virtual int64_t get_value() = 0;
};

class ILeaderboard
{
    PRAVIK_INTERFACE(ILeaderboard)
public:
    virtual System::String* get_id() = 0;
    virtual PlayerScope get_userScope() = 0;
    virtual Range get_range() = 0;
    virtual TimeScope get_timeScope() = 0;
};

class UserProfile : public pravik::Object, public IUserProfile
{
    PRAVIK_OBJECT(UserProfile, pravik::Object)
public:
    // The placeholder name and ID, not a friend, offline, a blank 32 x 32 photo.
    void Ctor();
    void Ctor(System::String* name, System::String* id, bool friendFlag, PlayerPresence state,
              Texture2D* image);

    void SetUserName(System::String* name) { m_UserName = name; }
    void SetUserID(System::String* id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
    System::String* get_userName() override { return m_UserName; }
    System::String* get_id() override { return m_ID; }
    bool get_isFriend() override { return m_IsFriend; }
    PlayerPresence get_state() override { return m_State; }
    Texture2D* get_image() override { return m_Image; }
    System::String* ToString() override;

    System::String* m_UserName;
    System::String* m_ID;
    // This and m_State have no setter; after Ctor they change only by writing the field directly.
    bool m_IsFriend;
    PlayerPresence m_State;
    Texture2D* m_Image;
};

class LocalUser final : public UserProfile, public ILocalUser
{
    PRAVIK_OBJECT(LocalUser, UserProfile)
public:
    // As a new profile, with no friends, signed out, not under age.
    void Ctor();

    void SetFriends(pravik::Array<UserProfile*>* friends) { m_Friends = friends; }
    // Only records the flag. Signing in or out happens elsewhere, and the name, ID and friends
    // already stored stay as they were.
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    bool get_authenticated() override { return m_Authenticated; }

    // The friends and the under-age flag are not part of ILocalUser, so a reader needs the
    // concrete class. The array is shared with whoever passed it in, and later changes to its
    // elements show here.
    pravik::Array<UserProfile*>* m_Friends;
    bool m_Authenticated;
    bool m_Underage;
};

class Achievement final : public pravik::Object, public IAchievement
{
    PRAVIK_OBJECT(Achievement, pravik::Object)
public:
    // The default ID at 0 percent.
    void Ctor();
    // Not completed, not hidden, last reported at the earliest date.
    void Ctor(System::String* id, double percentCompleted);
    void Ctor(System::String* id, double percentCompleted, bool completed, bool hidden,
              System::DateTime lastReportedDate);

    System::String* get_id() override { return id; }
    void set_id(System::String* value) { id = value; }
    double get_percentCompleted() override { return percentCompleted; }
    // Leaves m_Completed alone: setting 100.0 on an achievement that is not completed still has
    // get_completed return false. The value is not clamped either.
    void set_percentCompleted(double value) { percentCompleted = value; }
    bool get_completed() override { return m_Completed; }
    bool get_hidden() override { return m_Hidden; }
    System::DateTime get_lastReportedDate() override { return m_LastReportedDate; }
    System::String* ToString() override;

    bool m_Completed;
    bool m_Hidden;
    System::DateTime m_LastReportedDate;
    System::String* id;
    double percentCompleted;
};

class AchievementDescription final : public pravik::Object, public IAchievementDescription
{
    PRAVIK_OBJECT(AchievementDescription, pravik::Object)
public:
    void Ctor(System::String* id, System::String* title, Texture2D* image,
              System::String* achievedDescription, System::String* unachievedDescription, bool hidden,
              int32_t points);

    // Lets the picture be replaced after construction; the title, both descriptions, the hidden
    // flag and the points have no such method.
    void SetImage(Texture2D* image) { m_Image = image; }
    System::String* get_id() override { return id; }
    void set_id(System::String* value) { id = value; }
    System::String* get_title() override { return m_Title; }
    Texture2D* get_image() override { return m_Image; }
    System::String* get_achievedDescription() override { return m_AchievedDescription; }
    System::String* get_unachievedDescription() override { return m_UnachievedDescription; }
    bool get_hidden() override { return m_Hidden; }
    int32_t get_points() override { return m_Points; }
    System::String* ToString() override;

    System::String* m_Title;
    Texture2D* m_Image;
    System::String* m_AchievedDescription;
    System::String* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    System::String* id;
};

class Score final : public pravik::Object, public IScore
{
    PRAVIK_OBJECT(Score, pravik::Object)
public:
    // The placeholder player, now, no formatted value, rank -1.
    void Ctor(System::String* leaderboardID, int64_t value);
    void Ctor(System::String* leaderboardID, int64_t value, System::String* userID, System::DateTime date,
              System::String* formattedValue, int32_t rank);

    System::String* get_leaderboardID() override { return leaderboardID; }
    void set_leaderboardID(System::String* value) { leaderboardID = value; }
    int64_t get_value() override { return value; }
    // The parameter is not called value because it would hide the field, and the assignment would
    // then store the parameter into itself.
    void set_value(int64_t newValue) { value = newValue; }
    System::String* ToString() override;

    System::DateTime m_Date;
    // Held separately from the number: set_value does not rebuild this text, so the two can differ
    // after a change.
    System::String* m_FormattedValue;
    System::String* m_UserID;
    int32_t m_Rank;
    System::String* leaderboardID;
    int64_t value;
};

class Leaderboard final : public pravik::Object, public ILeaderboard
{
    PRAVIK_OBJECT(Leaderboard, pravik::Object)
public:
    // The default ID (and title), ranks 1-10, global, all time, no scores.
    void Ctor();

    void SetLocalUserScore(Score* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(pravik::Array<Score*>* scores) { m_Scores = scores; }
    void SetTitle(System::String* title) { m_Title = title; }
    // The array itself, not a copy.
    pravik::Array<System::String*>* GetUserFilter() { return m_UserIDs; }

    System::String* get_id() override { return id; }
    // Does not touch m_Title, which keeps its earlier text until SetTitle is called.
    void set_id(System::String* value) { id = value; }
    PlayerScope get_userScope() override { return userScope; }
    void set_userScope(PlayerScope value) { userScope = value; }
    // Returns a copy, so editing the result does not move the board's range; the edited value has
    // to go back through set_range.
    Range get_range() override { return range; }
    void set_range(Range value) { range = value; }
    TimeScope get_timeScope() override { return timeScope; }
    // Changing a scope, the range or the ID neither reloads nor clears m_Scores, so scores already
    // held may belong to the earlier settings.
    void set_timeScope(TimeScope value) { timeScope = value; }
    System::String* ToString() override;

    bool m_Loading;
    // Kept apart from m_Scores; setting either one does not update the other.
    Score* m_LocalUserScore;
    // Unsigned, unlike the numbers in Range, so comparing it with range.count directly would turn
    // a negative count into a huge one. set_range does not apply it as a limit.
    uint32_t m_MaxRange;
    pravik::Array<Score*>* m_Scores;
    System::String* m_Title;
    pravik::Array<System::String*>* m_UserIDs;
    System::String* id;
    PlayerScope userScope;
    Range range;
    TimeScope timeScope;
};

} // namespace TavroEngine::SocialPlatforms
