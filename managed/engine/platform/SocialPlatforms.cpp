/*
 * Defines the plain data objects behind the social API (profiles, achievements, scores and
 * leaderboards) and registers their metadata, including the interfaces they implement. The tables
 * come first and the type definitions then refer to them. Construction is chained: a short Ctor
 * fills in placeholder values and calls the full one, which runs the base Ctor and stores its
 * arguments as given. The ToString methods share one helper that joins object texts and tolerates
 * null pieces. Nothing here contacts a social service; the objects only hold what they are given.
 */
#include "managed/engine/platform/SocialPlatforms.h"

#include <initializer_list>

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/text/StringBuilder.h"

namespace TavroEngine::SocialPlatforms
{

namespace
{
using System::String;

constexpr const char* kSocialPlatformsNamespace = "TavroEngine.SocialPlatforms";
constexpr const char* kSeparator = " - ";
constexpr int32_t kBlankPhotoSide = 32;
constexpr uint16_t kSocialPlatformsAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
// For interface members: virtual and abstract, so the interface supplies a slot and the
// implementing class the body.
constexpr uint16_t kAbstractAccessor =
    kSocialPlatformsAccessor | pravik::kMethodVirtual | pravik::kMethodAbstract;
// For getters that fill an interface slot. Setters use the plain accessor flags, because the
// interfaces here declare getters only.
constexpr uint16_t kOverrideAccessor = kSocialPlatformsAccessor | pravik::kMethodVirtual;

// The pieces' own texts one after another; a null piece is skipped.
String* Joined(std::initializer_list<pravik::Object*> pieces)
{
    // Collected as UTF-16, the form that View() appends and NewUtf16 takes, so no text is
    // converted on the way.
    std::u16string text;
    for (pravik::Object* piece : pieces)
    {
        // Only the missing piece disappears; the separators around it remain. A null ID followed
        // by " - " and "Ann" gives " - Ann".
        if (piece == nullptr)
            continue;
        // A piece whose ToString gives null adds nothing, just like a null piece.
        if (String* s = piece->ToString())
            text += s->View();
    }
    // The length is passed explicitly, so the text does not depend on a terminator. With no text
    // at all the length is 0.
    return String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}

// Gives the separator as a managed string, so that it can stand among the object pointers passed
// to Joined.
String* Sep()
{
    return pravik::Str(kSeparator);
}

// Name and number pairs for the metadata. A name must keep the number that the matching C++
// enumerator has, or a stored value would be shown under the wrong name.
const pravik::EnumValue kPlayerScopeNames[] = {{"Global", 0}, {"FriendsOnly", 1}};
const pravik::EnumValue kTimeScopeNames[] = {{"Today", 0}, {"Week", 1}, {"AllTime", 2}};
const pravik::EnumValue kPresenceNames[] = {{"Online", 0}, {"Away", 1}, {"Busy", 2}, {"Offline", 3}};

// Two public fields with no accessors; the leaderboard reads range.from and range.count directly.
pravik::FieldInfo kRangeFields[] = {
    PRAVIK_FIELD(Range, from, pravik::kFieldPublic),
    PRAVIK_FIELD(Range, count, pravik::kFieldPublic),
};

// Getters only. A class that implements this interface may offer ways to change the values, as
// UserProfile does with its Set methods, but they are not part of the contract.
pravik::MethodInfo kUserProfileInterfaceMethods[] = {
    PRAVIK_METHOD(IUserProfile, get_userName, kAbstractAccessor),
    PRAVIK_METHOD(IUserProfile, get_id, kAbstractAccessor),
    PRAVIK_METHOD(IUserProfile, get_isFriend, kAbstractAccessor),
    PRAVIK_METHOD(IUserProfile, get_state, kAbstractAccessor),
    PRAVIK_METHOD(IUserProfile, get_image, kAbstractAccessor),
};
// Lists only what a local user adds to a profile; the name, ID and other getters come from
// IUserProfile through the base table below.
pravik::MethodInfo kLocalUserInterfaceMethods[] = {
    PRAVIK_METHOD(ILocalUser, get_authenticated, kAbstractAccessor),
};
// Interfaces are listed by the address of their getter function, so building the table does not
// itself ask for the class.
const pravik::ClassGetter kLocalUserBases[] = {&pravik::ClassOf<IUserProfile>};
pravik::MethodInfo kAchievementInterfaceMethods[] = {
    PRAVIK_METHOD(IAchievement, get_id, kAbstractAccessor),
    PRAVIK_METHOD(IAchievement, get_percentCompleted, kAbstractAccessor),
    PRAVIK_METHOD(IAchievement, get_completed, kAbstractAccessor),
    PRAVIK_METHOD(IAchievement, get_hidden, kAbstractAccessor),
    PRAVIK_METHOD(IAchievement, get_lastReportedDate, kAbstractAccessor),
};
pravik::MethodInfo kDescriptionInterfaceMethods[] = {
    PRAVIK_METHOD(IAchievementDescription, get_id, kAbstractAccessor),
    PRAVIK_METHOD(IAchievementDescription, get_title, kAbstractAccessor),
    PRAVIK_METHOD(IAchievementDescription, get_image, kAbstractAccessor),
    PRAVIK_METHOD(IAchievementDescription, get_achievedDescription, kAbstractAccessor),
    PRAVIK_METHOD(IAchievementDescription, get_unachievedDescription, kAbstractAccessor),
    PRAVIK_METHOD(IAchievementDescription, get_hidden, kAbstractAccessor),
    PRAVIK_METHOD(IAchievementDescription, get_points, kAbstractAccessor),
};
pravik::MethodInfo kScoreInterfaceMethods[] = {
    PRAVIK_METHOD(IScore, get_leaderboardID, kAbstractAccessor),
    PRAVIK_METHOD(IScore, get_value, kAbstractAccessor),
};
pravik::MethodInfo kLeaderboardInterfaceMethods[] = {
    PRAVIK_METHOD(ILeaderboard, get_id, kAbstractAccessor),
    PRAVIK_METHOD(ILeaderboard, get_userScope, kAbstractAccessor),
    PRAVIK_METHOD(ILeaderboard, get_range, kAbstractAccessor),
    PRAVIK_METHOD(ILeaderboard, get_timeScope, kAbstractAccessor),
};

const pravik::ClassGetter kUserProfileInterfaces[] = {&pravik::ClassOf<IUserProfile>};
// Family visibility opens these fields to derived classes, whereas the other classes below keep
// theirs private.
pravik::FieldInfo kUserProfileFields[] = {
    PRAVIK_FIELD(UserProfile, m_UserName, pravik::kFieldFamily),
    PRAVIK_FIELD(UserProfile, m_ID, pravik::kFieldFamily),
    PRAVIK_FIELD(UserProfile, m_IsFriend, pravik::kFieldFamily),
    PRAVIK_FIELD(UserProfile, m_State, pravik::kFieldFamily),
    PRAVIK_FIELD(UserProfile, m_Image, pravik::kFieldFamily),
};
// The Set methods are registered with assembly visibility and the getters as public overrides, so
// outside callers see a read-only profile.
pravik::MethodInfo kUserProfileMethods[] = {
    PRAVIK_METHOD(UserProfile, SetUserName, pravik::kMethodAssembly),
    PRAVIK_METHOD(UserProfile, SetUserID, pravik::kMethodAssembly),
    PRAVIK_METHOD(UserProfile, SetImage, pravik::kMethodAssembly),
    PRAVIK_METHOD(UserProfile, get_userName, kOverrideAccessor),
    PRAVIK_METHOD(UserProfile, get_id, kOverrideAccessor),
    PRAVIK_METHOD(UserProfile, get_isFriend, kOverrideAccessor),
    PRAVIK_METHOD(UserProfile, get_state, kOverrideAccessor),
    PRAVIK_METHOD(UserProfile, get_image, kOverrideAccessor),
    PRAVIK_METHOD(UserProfile, ToString, kOverrideMethod),
};

// Only ILocalUser is named. IUserProfile is already covered, both as a base of ILocalUser and in
// UserProfile's own interface list.
const pravik::ClassGetter kLocalUserInterfaces[] = {&pravik::ClassOf<ILocalUser>};
pravik::FieldInfo kLocalUserFields[] = {
    PRAVIK_FIELD(LocalUser, m_Friends, pravik::kFieldPrivate),
    PRAVIK_FIELD(LocalUser, m_Authenticated, pravik::kFieldPrivate),
    PRAVIK_FIELD(LocalUser, m_Underage, pravik::kFieldPrivate),
};
// Only get_authenticated appears as an override, because the profile getters are registered on
// UserProfile.
pravik::MethodInfo kLocalUserMethods[] = {
    PRAVIK_METHOD(LocalUser, SetFriends, pravik::kMethodAssembly),
    PRAVIK_METHOD(LocalUser, SetAuthenticated, pravik::kMethodAssembly),
    PRAVIK_METHOD(LocalUser, SetUnderage, pravik::kMethodAssembly),
    PRAVIK_METHOD(LocalUser, get_authenticated, kOverrideAccessor),
};

const pravik::ClassGetter kAchievementInterfaces[] = {&pravik::ClassOf<IAchievement>};
// The names id and percentCompleted have no m_ prefix. These are the two values with public
// setters in the method table below; the other three can only be read there.
pravik::FieldInfo kAchievementFields[] = {
    PRAVIK_FIELD(Achievement, m_Completed, pravik::kFieldPrivate),
    PRAVIK_FIELD(Achievement, m_Hidden, pravik::kFieldPrivate),
    PRAVIK_FIELD(Achievement, m_LastReportedDate, pravik::kFieldPrivate),
    PRAVIK_FIELD(Achievement, id, pravik::kFieldPrivate),
    PRAVIK_FIELD(Achievement, percentCompleted, pravik::kFieldPrivate),
};
// The getters are overrides that fill IAchievement's slots. set_id and set_percentCompleted are
// ordinary accessors, since the interface has no setters to override.
pravik::MethodInfo kAchievementMethods[] = {
    PRAVIK_METHOD(Achievement, get_id, kOverrideAccessor),
    PRAVIK_METHOD(Achievement, set_id, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Achievement, get_percentCompleted, kOverrideAccessor),
    PRAVIK_METHOD(Achievement, set_percentCompleted, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Achievement, get_completed, kOverrideAccessor),
    PRAVIK_METHOD(Achievement, get_hidden, kOverrideAccessor),
    PRAVIK_METHOD(Achievement, get_lastReportedDate, kOverrideAccessor),
    PRAVIK_METHOD(Achievement, ToString, kOverrideMethod),
};

const pravik::ClassGetter kDescriptionInterfaces[] = {&pravik::ClassOf<IAchievementDescription>};
// As in Achievement, the unprefixed id is the one value that has a public setter.
pravik::FieldInfo kDescriptionFields[] = {
    PRAVIK_FIELD(AchievementDescription, m_Title, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, m_Image, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, m_AchievedDescription, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, m_UnachievedDescription, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, m_Hidden, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, m_Points, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, id, pravik::kFieldPrivate),
};
// The picture is replaced through SetImage, which has assembly visibility, and not through a
// public set_image.
pravik::MethodInfo kDescriptionMethods[] = {
    PRAVIK_METHOD(AchievementDescription, SetImage, pravik::kMethodAssembly),
    PRAVIK_METHOD(AchievementDescription, get_id, kOverrideAccessor),
    PRAVIK_METHOD(AchievementDescription, set_id, kSocialPlatformsAccessor),
    PRAVIK_METHOD(AchievementDescription, get_title, kOverrideAccessor),
    PRAVIK_METHOD(AchievementDescription, get_image, kOverrideAccessor),
    PRAVIK_METHOD(AchievementDescription, get_achievedDescription, kOverrideAccessor),
    PRAVIK_METHOD(AchievementDescription, get_unachievedDescription, kOverrideAccessor),
    PRAVIK_METHOD(AchievementDescription, get_hidden, kOverrideAccessor),
    PRAVIK_METHOD(AchievementDescription, get_points, kOverrideAccessor),
    PRAVIK_METHOD(AchievementDescription, ToString, kOverrideMethod),
};

const pravik::ClassGetter kScoreInterfaces[] = {&pravik::ClassOf<IScore>};
// leaderboardID and value can be set publicly; the date, formatted text, user and rank come from
// the constructor.
pravik::FieldInfo kScoreFields[] = {
    PRAVIK_FIELD(Score, m_Date, pravik::kFieldPrivate),
    PRAVIK_FIELD(Score, m_FormattedValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(Score, m_UserID, pravik::kFieldPrivate),
    PRAVIK_FIELD(Score, m_Rank, pravik::kFieldPrivate),
    PRAVIK_FIELD(Score, leaderboardID, pravik::kFieldPrivate),
    PRAVIK_FIELD(Score, value, pravik::kFieldPrivate),
};
pravik::MethodInfo kScoreMethods[] = {
    PRAVIK_METHOD(Score, get_leaderboardID, kOverrideAccessor),
    PRAVIK_METHOD(Score, set_leaderboardID, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Score, get_value, kOverrideAccessor),
    PRAVIK_METHOD(Score, set_value, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Score, ToString, kOverrideMethod),
};

const pravik::ClassGetter kLeaderboardInterfaces[] = {&pravik::ClassOf<ILeaderboard>};
// The unprefixed fields (id, userScope, range and timeScope) describe the query and have public
// setters. The m_ fields hold state and results and are changed through the assembly-level Set
// methods, where one is listed.
pravik::FieldInfo kLeaderboardFields[] = {
    PRAVIK_FIELD(Leaderboard, m_Loading, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, m_LocalUserScore, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, m_MaxRange, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, m_Scores, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, m_Title, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, m_UserIDs, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, id, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, userScope, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, range, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, timeScope, pravik::kFieldPrivate),
};
// GetUserFilter is registered for the assembly alone, so the list of user IDs is not part of the
// public face.
pravik::MethodInfo kLeaderboardMethods[] = {
    PRAVIK_METHOD(Leaderboard, SetLocalUserScore, pravik::kMethodAssembly),
    PRAVIK_METHOD(Leaderboard, SetMaxRange, pravik::kMethodAssembly),
    PRAVIK_METHOD(Leaderboard, SetScores, pravik::kMethodAssembly),
    PRAVIK_METHOD(Leaderboard, SetTitle, pravik::kMethodAssembly),
    PRAVIK_METHOD(Leaderboard, GetUserFilter, pravik::kMethodAssembly),
    PRAVIK_METHOD(Leaderboard, get_id, kOverrideAccessor),
    PRAVIK_METHOD(Leaderboard, set_id, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Leaderboard, get_userScope, kOverrideAccessor),
    PRAVIK_METHOD(Leaderboard, set_userScope, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Leaderboard, get_range, kOverrideAccessor),
    PRAVIK_METHOD(Leaderboard, set_range, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Leaderboard, get_timeScope, kOverrideAccessor),
    PRAVIK_METHOD(Leaderboard, set_timeScope, kSocialPlatformsAccessor),
    PRAVIK_METHOD(Leaderboard, ToString, kOverrideMethod),
};
} // namespace

// The underlying type is int32_t, given as a getter like the interface entries, for all three
// enums.
PRAVIK_DEFINE_ENUM(PlayerScope, {.image = kEngineImage,
                                 .nameSpace = kSocialPlatformsNamespace,
                                 .name = "PlayerScope",
                                 .enumBase = &pravik::ClassOf<int32_t>,
                                 .enumValues = kPlayerScopeNames});
PRAVIK_DEFINE_ENUM(TimeScope, {.image = kEngineImage,
                               .nameSpace = kSocialPlatformsNamespace,
                               .name = "TimeScope",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kTimeScopeNames});
PRAVIK_DEFINE_ENUM(PlayerPresence, {.image = kEngineImage,
                                    .nameSpace = kSocialPlatformsNamespace,
                                    .name = "PlayerPresence",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kPresenceNames});
// Sequential layout keeps from ahead of count, as in the field table.
PRAVIK_DEFINE_VALUE_TYPE(Range, {.image = kEngineImage,
                                 .nameSpace = kSocialPlatformsNamespace,
                                 .name = "Range",
                                 .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                 .fields = kRangeFields});
// The interface definitions have method tables but no fields, since they hold no state.
PRAVIK_DEFINE_CLASS(IUserProfile, {.image = kEngineImage,
                                   .nameSpace = kSocialPlatformsNamespace,
                                   .name = "IUserProfile",
                                   .methods = kUserProfileInterfaceMethods});
// The interfaces entry makes ILocalUser extend IUserProfile, so a LocalUser can be used where a
// plain profile is expected.
PRAVIK_DEFINE_CLASS(ILocalUser, {.image = kEngineImage,
                                 .nameSpace = kSocialPlatformsNamespace,
                                 .name = "ILocalUser",
                                 .interfaces = kLocalUserBases,
                                 .methods = kLocalUserInterfaceMethods});
PRAVIK_DEFINE_CLASS(IAchievement, {.image = kEngineImage,
                                   .nameSpace = kSocialPlatformsNamespace,
                                   .name = "IAchievement",
                                   .methods = kAchievementInterfaceMethods});
PRAVIK_DEFINE_CLASS(IAchievementDescription, {.image = kEngineImage,
                                              .nameSpace = kSocialPlatformsNamespace,
                                              .name = "IAchievementDescription",
                                              .methods = kDescriptionInterfaceMethods});
PRAVIK_DEFINE_CLASS(IScore, {.image = kEngineImage,
                             .nameSpace = kSocialPlatformsNamespace,
                             .name = "IScore",
                             .methods = kScoreInterfaceMethods});
PRAVIK_DEFINE_CLASS(ILeaderboard, {.image = kEngineImage,
                                   .nameSpace = kSocialPlatformsNamespace,
                                   .name = "ILeaderboard",
                                   .methods = kLeaderboardInterfaceMethods});
// Left unsealed, unlike the other classes defined below, because LocalUser builds on it.
PRAVIK_DEFINE_CLASS(UserProfile, {.image = kEngineImage,
                                  .nameSpace = kSocialPlatformsNamespace,
                                  .name = "UserProfile",
                                  .flags = pravik::kTypePublic,
                                  .interfaces = kUserProfileInterfaces,
                                  .fields = kUserProfileFields,
                                  .methods = kUserProfileMethods});
PRAVIK_DEFINE_CLASS(LocalUser, {.image = kEngineImage,
                                .nameSpace = kSocialPlatformsNamespace,
                                .name = "LocalUser",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .interfaces = kLocalUserInterfaces,
                                .fields = kLocalUserFields,
                                .methods = kLocalUserMethods});
PRAVIK_DEFINE_CLASS(Achievement, {.image = kEngineImage,
                                  .nameSpace = kSocialPlatformsNamespace,
                                  .name = "Achievement",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .interfaces = kAchievementInterfaces,
                                  .fields = kAchievementFields,
                                  .methods = kAchievementMethods});
PRAVIK_DEFINE_CLASS(AchievementDescription, {.image = kEngineImage,
                                             .nameSpace = kSocialPlatformsNamespace,
                                             .name = "AchievementDescription",
                                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                             .interfaces = kDescriptionInterfaces,
                                             .fields = kDescriptionFields,
                                             .methods = kDescriptionMethods});
PRAVIK_DEFINE_CLASS(Score, {.image = kEngineImage,
                            .nameSpace = kSocialPlatformsNamespace,
                            .name = "Score",
                            .flags = pravik::kTypePublic | pravik::kTypeSealed,
                            .interfaces = kScoreInterfaces,
                            .fields = kScoreFields,
                            .methods = kScoreMethods});
PRAVIK_DEFINE_CLASS(Leaderboard, {.image = kEngineImage,
                                  .nameSpace = kSocialPlatformsNamespace,
                                  .name = "Leaderboard",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .interfaces = kLeaderboardInterfaces,
                                  .fields = kLeaderboardFields,
                                  .methods = kLeaderboardMethods});

// ---- profiles -------------------------------------------------------------------------

void UserProfile::Ctor()
{
    // Hands over to the five-argument Ctor with placeholder name and ID, no friendship and the
    // offline state. Each default profile gets its own new 32 by 32 texture, so creating many of
    // them costs a texture each time.
    Ctor(pravik::Str(kPlaceholderUserName), pravik::Str(kPlaceholderPlayerID), false, PlayerPresence::Offline,
         pravik::New<Texture2D>(kBlankPhotoSide, kBlankPhotoSide));
}

void UserProfile::Ctor(String* name, String* id, bool friendFlag, PlayerPresence state, Texture2D* image)
{
    // The base part is set up before any field of this class is written.
    pravik::Object::Ctor();
    // Name, ID and image are stored unchecked, so null is accepted here; ToString copes with a
    // null name or ID because Joined skips it.
    m_UserName = name;
    m_ID = id;
    m_IsFriend = friendFlag;
    m_State = state;
    m_Image = image;
}

// Gives ID, name, friend flag and state, in that order, joined by " - ". The flag and the state
// are boxed because Joined works on objects. The image is left out of the text.
String* UserProfile::ToString()
{
    return Joined({m_ID, Sep(), m_UserName, Sep(), pravik::Box(m_IsFriend), Sep(), pravik::Box(m_State)});
}

void LocalUser::Ctor()
{
    // Must come first: it builds the object and fills the profile part with the same placeholders
    // as a default UserProfile.
    UserProfile::Ctor();
    // An empty array and not null, so a local user whose friends were never set has a friend list
    // of length 0.
    m_Friends = pravik::Array<UserProfile*>::New(0);
    m_Authenticated = false;
    m_Underage = false;
}

// ---- achievements ---------------------------------------------------------------------

void Achievement::Ctor()
{
    // Goes through the two-argument form, so the defaults for the flags and the date are written
    // in one place only.
    Ctor(pravik::Str(kDefaultAchievementID), 0.0);
}

void Achievement::Ctor(String* achievementID, double percent)
{
    // Neither flag is derived from the percentage: a percent of 100.0 still leaves completed
    // false. Zero ticks is the very start of the DateTime range and stands for no report yet.
    Ctor(achievementID, percent, false, false, System::DateTime::FromTicks(0));
}

// The other two constructors end here, so a new field needs to be set in this one place. The
// parameters are named differently from the members id and percentCompleted so that the
// assignments below reach the members.
void Achievement::Ctor(String* achievementID, double percent, bool completed, bool hidden,
                       System::DateTime lastReportedDate)
{
    pravik::Object::Ctor();
    id = achievementID;
    // Stored as given, with no clamping to a range, so a caller can also pass a negative number or
    // one above 100.
    percentCompleted = percent;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// Order is ID, percentage, completed, hidden, last report date. The four values that are not
// strings are boxed so that each supplies its own text.
String* Achievement::ToString()
{
    return Joined({id, Sep(), pravik::Box(percentCompleted), Sep(), pravik::Box(m_Completed), Sep(),
                   pravik::Box(m_Hidden), Sep(), pravik::Box(m_LastReportedDate)});
}

// The only constructor of this type here; there is no placeholder form, so the caller supplies
// every value. Strings and image may be null, as nothing is checked.
void AchievementDescription::Ctor(String* descriptionID, String* title, Texture2D* image, String* achieved,
                                  String* unachieved, bool hidden, int32_t points)
{
    pravik::Object::Ctor();
    id = descriptionID;
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achieved;
    m_UnachievedDescription = unachieved;
    m_Hidden = hidden;
    m_Points = points;
}

// Points come before the hidden flag here, the reverse of the constructor's argument order. If a
// description is null, its separators stay, so two of them stand next to each other.
String* AchievementDescription::ToString()
{
    return Joined({id, Sep(), m_Title, Sep(), m_AchievedDescription, Sep(), m_UnachievedDescription, Sep(),
                   pravik::Box(m_Points), Sep(), pravik::Box(m_Hidden)});
}

// ---- scores and leaderboards -----------------------------------------------------------

void Score::Ctor(String* board, int64_t scoreValue)
{
    // Fills in the placeholder player, the current time, an empty formatted text and rank -1,
    // meaning not ranked. The clock is read on each construction, so two otherwise equal scores
    // can differ in date.
    Ctor(board, scoreValue, pravik::Str(kPlaceholderPlayerID), System::DateTime::get_Now(), String::Empty(),
         -1);
}

// Stores the formatted text beside the raw value without comparing them; keeping the two in
// agreement is up to the caller.
void Score::Ctor(String* board, int64_t scoreValue, String* userID, System::DateTime date,
                 String* formattedValue, int32_t rank)
{
    pravik::Object::Ctor();
    leaderboardID = board;
    value = scoreValue;
    m_UserID = userID;
    m_Date = date;
    // Kept for display use only: ToString prints the raw value and leaves this text out.
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

// Each label carries its own comma and spaces, so Sep() is not needed. Rank -1 and value 50 begin
// the text as "rank -1, value 50, board ". A null board or player leaves its label in place with
// nothing after it.
String* Score::ToString()
{
    return Joined({pravik::Str("rank "), pravik::Box(m_Rank), pravik::Str(", value "), pravik::Box(value),
                   pravik::Str(", board "), leaderboardID, pravik::Str(", player "), m_UserID,
                   pravik::Str(", date "), pravik::Box(m_Date)});
}

void Leaderboard::Ctor()
{
    pravik::Object::Ctor();
    id = pravik::Str(kDefaultLeaderboardID);
    // Starts at 1 and asks for 10 entries, so the default covers places 1 to 10 and not 0 to 9.
    range = Range(1, 10);
    // Together with AllTime below, this gives the widest query: all players, with no time limit.
    userScope = PlayerScope::Global;
    timeScope = TimeScope::AllTime;
    m_Loading = false;
    // Gives the board a score object from the start, so the local score is not null before any
    // result arrives. The two-argument Ctor sets its rank to -1 and its date to now. It names the
    // same default board as id, but it is not updated if id is changed later.
    m_LocalUserScore = pravik::New<Score>(pravik::Str(kDefaultLeaderboardID), int64_t(0));
    m_MaxRange = 0;
    // This array and m_UserIDs must never be left null, because ToString requires both; empty ones
    // give counts of 0.
    m_Scores = pravik::Array<Score*>::New(0);
    // The title starts as a copy of the default ID and is separate from it afterwards.
    m_Title = pravik::Str(kDefaultLeaderboardID);
    m_UserIDs = pravik::Array<String*>::New(0);
}

// Shows the query settings and the sizes of the two arrays, not their contents, so the text stays
// short for a long board. m_LocalUserScore is not included.
String* Leaderboard::ToString()
{
    // NotNull guards the arrays, since a missing one has no length to print. A null id or title
    // needs no such guard, because Joined skips it. The length is narrowed to int32_t so that it
    // is boxed as an ordinary integer.
    const int32_t scores = static_cast<int32_t>(pravik::NotNull(m_Scores)->Length());
    const int32_t filtered = static_cast<int32_t>(pravik::NotNull(m_UserIDs)->Length());
    // Labels and values alternate, and each value must stay next to its label. After the default
    // Ctor the middle part reads ", from 1, count 10, max 0, scores 0". The last number counts the
    // user IDs in the filter, not the scores left after filtering.
    return Joined({pravik::Str("board "),      id,
                   pravik::Str(", title "),    m_Title,
                   pravik::Str(", loading "),  pravik::Box(m_Loading),
                   pravik::Str(", from "),     pravik::Box(range.from),
                   pravik::Str(", count "),    pravik::Box(range.count),
                   pravik::Str(", max "),      pravik::Box(m_MaxRange),
                   pravik::Str(", scores "),   pravik::Box(scores),
                   pravik::Str(", players "),  pravik::Box(userScope),
                   pravik::Str(", period "),   pravik::Box(timeScope),
                   pravik::Str(", filtered "), pravik::Box(filtered)});
}

} // namespace TavroEngine::SocialPlatforms
