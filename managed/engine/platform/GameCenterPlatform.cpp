/*
 * Carries Game Center requests from scripts to the engine and turns the engine's answers into
 * script objects. A request stores its callback in a static field and then calls a binding; the
 * answer arrives through the static callback methods, either as an array of records or entry by
 * entry into a static array, and ends with the stored callback being invoked. Loading a
 * leaderboard object goes through a GcLeaderboard handle, which writes the results into that
 * leaderboard. Requests guarded by VerifyAuthentication answer at once with false or an empty
 * array when the player is not signed in.
 */
#include "managed/engine/platform/GameCenterPlatform.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine::SocialPlatforms::GameCenter
{

namespace
{
using System::String;
using StringArray = pravik::Array<String*>;

constexpr const char* kGameCenterPlatformNamespace = "TavroEngine.SocialPlatforms.GameCenter";
constexpr const char* kDescriptionOutOfRangeText = "Game Center: no achievement description has that number.";
constexpr const char* kNoDescriptionsText = "Game Center: no achievement descriptions came back.";
constexpr const char* kNoAchievementsText = "Game Center: no achievements came back.";
constexpr const char* kImageOutOfRangeText =
    "Game Center: a photo came for a player number outside the list.";
constexpr const char* kImageDroppedText = "Game Center: the photo was dropped.";
constexpr const char* kProfileOutOfRangeText =
    "Game Center: a player record came with a number outside the list.";

// Adjacent literals are joined at compile time, so the argument must itself be a quoted literal.
// That is also why the prefix repeats the namespace text instead of using the constant above.
#define TAVRO_GC_BINDING(name) "TavroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name
// The templates in this group have no receiver type, since the calls concern the platform as a
// whole and not one object.
Binding<void()> s_Authenticate(TAVRO_GC_BINDING("Internal_Authenticate()"));
Binding<bool()> s_Authenticated(TAVRO_GC_BINDING("Internal_Authenticated()"));
Binding<String*()> s_UserName(TAVRO_GC_BINDING("Internal_UserName()"));
Binding<String*()> s_UserID(TAVRO_GC_BINDING("Internal_UserID()"));
Binding<bool()> s_Underage(TAVRO_GC_BINDING("Internal_Underage()"));
Binding<Texture2D*()> s_UserImage(TAVRO_GC_BINDING("Internal_UserImage()"));
Binding<void()> s_LoadFriends(TAVRO_GC_BINDING("Internal_LoadFriends()"));
Binding<void()> s_LoadAchievementDescriptions(TAVRO_GC_BINDING("Internal_LoadAchievementDescriptions()"));
Binding<void()> s_LoadAchievements(TAVRO_GC_BINDING("Internal_LoadAchievements()"));
Binding<void(String*, double)>
    s_ReportProgress(TAVRO_GC_BINDING("Internal_ReportProgress(System.String,System.Double)"));
Binding<void(int64_t, String*)>
    s_ReportScore(TAVRO_GC_BINDING("Internal_ReportScore(System.Int64,System.String)"));
Binding<void(String*)> s_LoadScores(TAVRO_GC_BINDING("Internal_LoadScores(System.String)"));
Binding<void()> s_ShowAchievementsUI(TAVRO_GC_BINDING("Internal_ShowAchievementsUI()"));
Binding<void()> s_ShowLeaderboardUI(TAVRO_GC_BINDING("Internal_ShowLeaderboardUI()"));
Binding<void(StringArray*)> s_LoadUsers(TAVRO_GC_BINDING("Internal_LoadUsers(System.String[])"));
Binding<void()> s_ResetAllAchievements(TAVRO_GC_BINDING("Internal_ResetAllAchievements()"));
Binding<void(bool)>
    s_ShowDefaultAchievementBanner(TAVRO_GC_BINDING("Internal_ShowDefaultAchievementBanner(System.Boolean)"));
// The time scope crosses as a bare int32_t, so the caller casts the enum.
Binding<void(String*, int32_t)> s_ShowSpecificLeaderboardUI(
    TAVRO_GC_BINDING("Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)"));
#undef TAVRO_GC_BINDING

// These are instance methods, so the handle leads the template but is absent from the name. The
// four integers are from, count, player scope and time scope in that order; they share one type,
// so a swapped pair would still compile.
Binding<void(GcLeaderboard*, String*, int32_t, int32_t, int32_t, int32_t)> s_HandleLoadScores(
    "TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,"
    "System.Int32,System.Int32,System.Int32)");
Binding<void(GcLeaderboard*, String*, int32_t, StringArray*)> s_HandleLoadScoresWithUsers(
    "TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers(System.String,"
    "System.Int32,System.String[])");
Binding<bool(GcLeaderboard*)>
    s_HandleLoading("TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()");
Binding<void(GcLeaderboard*)>
    s_HandleDispose("TavroEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()");

System::DateTime DateOf(uint32_t secondsSince1970)
{
    // Widening to int64_t comes before the multiplication, so the product is formed in 64 bits. At
    // 10,000,000 ticks a second, 86400 seconds add 864,000,000,000 ticks, one day past the epoch;
    // the largest uint32_t adds about 4.3e16, which still fits.
    return System::DateTime::FromTicks(System::DateTime::kUnixEpochTicks +
                                       static_cast<int64_t>(secondsSince1970) *
                                           System::TimeSpan::kTicksPerSecond);
}

void Log(const char* text)
{
    Debug::Log(pravik::Str(text));
}

// A load's results go into an array of their own, so that an array a script
// still holds from an earlier load never changes under it.
template <typename T> pravik::Array<T*>* FreshArray(int32_t size)
{
    // Zero and negative sizes both give an empty array. Without the test, a size of -1 would be
    // cast to 4294967295 elements.
    return pravik::Array<T*>::New(size > 0 ? static_cast<uint32_t>(size) : 0u);
}

constexpr uint16_t kPublic = pravik::kMethodPublic;
// As in .NET metadata, the special-name flag marks a property accessor as distinct from an
// ordinary method.
constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
// kTypePublic is left out, so the records are described as non-public. Sequential layout keeps
// their fields in declared order, which matters because the engine passes these records by value
// and in arrays.
constexpr uint32_t kRecordFlags = pravik::kTypeSequentialLayout | pravik::kTypeSealed;

pravik::FieldInfo kProfileFields[] = {
    PRAVIK_FIELD(GcUserProfileData, userName, pravik::kFieldPublic),
    PRAVIK_FIELD(GcUserProfileData, userID, pravik::kFieldPublic),
    PRAVIK_FIELD(GcUserProfileData, isFriend, pravik::kFieldPublic),
    PRAVIK_FIELD(GcUserProfileData, image, pravik::kFieldPublic),
};
pravik::MethodInfo kProfileMethods[] = {
    PRAVIK_METHOD(GcUserProfileData, ToUserProfile, kPublic),
    PRAVIK_METHOD(GcUserProfileData, AddToArray, kPublic),
};
pravik::FieldInfo kDescriptionFields[] = {
    PRAVIK_FIELD(GcAchievementDescriptionData, m_Identifier, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementDescriptionData, m_Title, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementDescriptionData, m_Image, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementDescriptionData, m_AchievedDescription, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementDescriptionData, m_UnachievedDescription, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementDescriptionData, m_Hidden, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementDescriptionData, m_Points, pravik::kFieldPublic),
};
pravik::MethodInfo kDescriptionMethods[] = {
    PRAVIK_METHOD(GcAchievementDescriptionData, ToAchievementDescription, kPublic),
};
pravik::FieldInfo kAchievementFields[] = {
    PRAVIK_FIELD(GcAchievementData, m_Identifier, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementData, m_PercentCompleted, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementData, m_Completed, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementData, m_Hidden, pravik::kFieldPublic),
    PRAVIK_FIELD(GcAchievementData, m_LastReportedDate, pravik::kFieldPublic),
};
pravik::MethodInfo kAchievementMethods[] = {PRAVIK_METHOD(GcAchievementData, ToAchievement, kPublic)};
// The score value is described as two separate halves, which ToScore joins into one 64-bit number.
pravik::FieldInfo kScoreFields[] = {
    PRAVIK_FIELD(GcScoreData, m_Category, pravik::kFieldPublic),
    PRAVIK_FIELD(GcScoreData, m_ValueLow, pravik::kFieldPublic),
    PRAVIK_FIELD(GcScoreData, m_ValueHigh, pravik::kFieldPublic),
    PRAVIK_FIELD(GcScoreData, m_Date, pravik::kFieldPublic),
    PRAVIK_FIELD(GcScoreData, m_FormattedValue, pravik::kFieldPublic),
    PRAVIK_FIELD(GcScoreData, m_PlayerID, pravik::kFieldPublic),
    PRAVIK_FIELD(GcScoreData, m_Rank, pravik::kFieldPublic),
};
pravik::MethodInfo kScoreMethods[] = {PRAVIK_METHOD(GcScoreData, ToScore, kPublic)};

pravik::FieldInfo kHandleFields[] = {
    PRAVIK_FIELD(GcLeaderboard, m_InternalLeaderboard, pravik::kFieldPrivate),
    PRAVIK_FIELD(GcLeaderboard, m_GenericLeaderboard, pravik::kFieldPrivate),
};
// Dispose is public and Finalize a family-level virtual, the usual .NET shape for a type with a
// finaliser; the rest are visible to the assembly only.
pravik::MethodInfo kHandleMethods[] = {
    PRAVIK_METHOD(GcLeaderboard, Contains, pravik::kMethodAssembly),
    PRAVIK_METHOD(GcLeaderboard, SetScores, pravik::kMethodAssembly),
    PRAVIK_METHOD(GcLeaderboard, SetLocalScore, pravik::kMethodAssembly),
    PRAVIK_METHOD(GcLeaderboard, SetMaxRange, pravik::kMethodAssembly),
    PRAVIK_METHOD(GcLeaderboard, SetTitle, pravik::kMethodAssembly),
    PRAVIK_METHOD(GcLeaderboard, Loading, pravik::kMethodAssembly),
    PRAVIK_METHOD(GcLeaderboard, Dispose, pravik::kMethodPublic),
    PRAVIK_METHOD(GcLeaderboard, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
};

// Private, so scripts do not call these directly, and static, so no platform object is needed to
// deliver an answer.
constexpr uint16_t kCallback = pravik::kMethodPrivate | pravik::kMethodStatic;
// Describes the static fields defined further down. They hold the managed objects that must last
// from a request to its answer: the callbacks, the arrays being filled, the local user and the
// open handles.
pravik::FieldInfo kPlatformFields[] = {
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_AuthenticateCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_FriendsCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_DescriptionsCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_AchievementsCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_ProgressCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_ScoreCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_ScoresCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_LeaderboardCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_UsersCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_DescriptionCache, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_Friends, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_Users, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_ResetCallback, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_LocalUser, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameCenterPlatform, s_LeaderboardHandles, pravik::kFieldPrivate),
};
// Apart from get_localUser and VerifyAuthentication, the entries are static. A change to the
// parameters of a listed callback also changes what the engine has to pass.
pravik::MethodInfo kPlatformMethods[] = {
    PRAVIK_METHOD(GameCenterPlatform, get_localUser, kAccessor),
    PRAVIK_METHOD(GameCenterPlatform, VerifyAuthentication, pravik::kMethodPrivate),
    PRAVIK_METHOD(GameCenterPlatform, PopulateLocalUser, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, AuthenticateCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, ClearAchievementDescriptions, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, SetAchievementDescription, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, SetAchievementDescriptionImage, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, TriggerAchievementDescriptionCallback, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, ClearFriends, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, SetFriends, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, SetFriendImage, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, TriggerFriendsCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, ClearUsers, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, SetUser, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, SetUserImage, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, TriggerUsersCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, SafeSetUserImage, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, AchievementCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, ProgressCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, ScoreCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, ScoreLoaderCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, LeaderboardCallbackWrapper, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, TriggerResetAchievementCallback, kCallback),
    PRAVIK_METHOD(GameCenterPlatform, ResetAllAchievements, kStaticMethod),
    PRAVIK_METHOD(GameCenterPlatform, ShowDefaultAchievementCompletionBanner, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(GcUserProfileData, {.image = kEngineImage,
                                             .nameSpace = kGameCenterPlatformNamespace,
                                             .name = "GcUserProfileData",
                                             .flags = kRecordFlags,
                                             .fields = kProfileFields,
                                             .methods = kProfileMethods});
PRAVIK_DEFINE_VALUE_TYPE(GcAchievementDescriptionData, {.image = kEngineImage,
                                                        .nameSpace = kGameCenterPlatformNamespace,
                                                        .name = "GcAchievementDescriptionData",
                                                        .flags = kRecordFlags,
                                                        .fields = kDescriptionFields,
                                                        .methods = kDescriptionMethods});
PRAVIK_DEFINE_VALUE_TYPE(GcAchievementData, {.image = kEngineImage,
                                             .nameSpace = kGameCenterPlatformNamespace,
                                             .name = "GcAchievementData",
                                             .flags = kRecordFlags,
                                             .fields = kAchievementFields,
                                             .methods = kAchievementMethods});
PRAVIK_DEFINE_VALUE_TYPE(GcScoreData, {.image = kEngineImage,
                                       .nameSpace = kGameCenterPlatformNamespace,
                                       .name = "GcScoreData",
                                       .flags = kRecordFlags,
                                       .fields = kScoreFields,
                                       .methods = kScoreMethods});
// needsFinalizer asks the runtime to run Finalize once a handle is unreachable, so a handle that
// LoadScores never released by hand still lets go of its native loader.
PRAVIK_DEFINE_CLASS(GcLeaderboard, {.image = kEngineImage,
                                    .nameSpace = kGameCenterPlatformNamespace,
                                    .name = "GcLeaderboard",
                                    .flags = pravik::kTypeSealed | pravik::kTypeSequentialLayout,
                                    .fields = kHandleFields,
                                    .methods = kHandleMethods,
                                    .needsFinalizer = true});
PRAVIK_DEFINE_CLASS(GameCenterPlatform, {.image = kEngineImage,
                                         .nameSpace = kGameCenterPlatformNamespace,
                                         .name = "GameCenterPlatform",
                                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                         .fields = kPlatformFields,
                                         .methods = kPlatformMethods});

// ---- records ---------------------------------------------------------------------------

UserProfile* GcUserProfileData::ToUserProfile() const
{
    // Only the exact value 1 makes a friend, whereas the achievement records take any non-zero
    // flag as true. The record has no presence, so each profile starts as Offline.
    return pravik::New<UserProfile>(userName, userID, isFriend == 1, PlayerPresence::Offline, image);
}

// The reference is to the caller's array pointer, yet just one element is written; the array
// itself is not replaced.
void GcUserProfileData::AddToArray(pravik::Array<UserProfile*>*& array, int32_t number) const
{
    pravik::NotNull(array);
    // Accepts 0 to Length() - 1. For an array of 3, numbers 0 to 2 are stored, while 3 and -1 are
    // logged and dropped, and the entries already there stay as they were.
    if (number < 0 || static_cast<uint32_t>(number) >= array->Length())
    {
        Log(kProfileOutOfRangeText);
        return;
    }
    array->Data()[number] = ToUserProfile();
}

AchievementDescription* GcAchievementDescriptionData::ToAchievementDescription() const
{
    // The image in the record is a starting value; SetAchievementDescriptionImage can replace it
    // on the finished object.
    return pravik::New<AchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription,
                                               m_UnachievedDescription, m_Hidden != 0, m_Points);
}

Achievement* GcAchievementData::ToAchievement() const
{
    // A date field of 0 comes out as the 1970 epoch itself, not as a missing date.
    return pravik::New<Achievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                    DateOf(m_LastReportedDate));
}

Score* GcScoreData::ToScore() const
{
    // Joins the halves: high 1 and low 5 give 4294967301, and all bits set in both give -1. The
    // low half goes through uint32_t first, since a negative low half would otherwise be
    // sign-extended and overwrite the high bits. The shift is done on an unsigned type and the
    // sign is restored by the outer cast.
    const int64_t value =
        static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(m_ValueHigh)) << 32) |
                             static_cast<uint32_t>(m_ValueLow));
    return pravik::New<Score>(m_Category, value, m_PlayerID, DateOf(m_Date), m_FormattedValue, m_Rank);
}

// ---- the leaderboard handle -------------------------------------------------------------

void GcLeaderboard::Ctor(Leaderboard* board)
{
    pravik::Object::Ctor();
    // The setters below write their results into this leaderboard, so the script sees them in the
    // object it passed to LoadScores.
    m_GenericLeaderboard = board;
}

void GcLeaderboard::SetScores(pravik::Array<GcScoreData>* records)
{
    // With no leaderboard there is nowhere to put the scores, so the call ends before the records
    // are checked for null.
    if (m_GenericLeaderboard == nullptr)
        return;
    pravik::NotNull(records);
    // The leaderboard gets an array of its own with the same length and order; an empty answer
    // becomes an empty array, not null.
    auto* scores = pravik::Array<Score*>::New(records->Length());
    for (uint32_t i = 0; i < records->Length(); ++i)
        scores->Data()[i] = records->Data()[i].ToScore();
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData record)
{
    // The player's own score arrives apart from the list given to SetScores and is converted in
    // the same way.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(record.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(String* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

// The ranged form: from and count choose the slice and playerScope the group of players, where the
// next method names the players one by one.
void GcLeaderboard::Internal_LoadScores(String* category, int32_t from, int32_t count, int32_t playerScope,
                                        int32_t timeScope)
{
    s_HandleLoadScores(this, category, from, count, playerScope, timeScope);
}

// The time scope comes before the user list here, while in the ranged form it is the last
// argument.
void GcLeaderboard::Internal_LoadScoresWithUsers(String* category, int32_t timeScope, StringArray* userIDs)
{
    s_HandleLoadScoresWithUsers(this, category, timeScope, userIDs);
}

bool GcLeaderboard::Loading()
{
    // The handle keeps no loading flag; the engine is asked each time, so the answer can change
    // between two calls.
    return s_HandleLoading(this);
}

void GcLeaderboard::Dispose()
{
    // Called from Finalize and, for finished handles, from LoadScores. The call is not recorded
    // here, so a handle released by LoadScores can come through again when it is finalised.
    s_HandleDispose(this);
}

void GcLeaderboard::Finalize()
{
    // The base finaliser is the second part so that it runs even when Dispose throws.
    pravik::TryFinally([this] { Dispose(); }, [this] { pravik::Object::Finalize(); });
}

// ---- platform operations -----------------------------------------------------------------

BoolCallback* GameCenterPlatform::s_AuthenticateCallback = nullptr;
// Each kind of request has a single slot. A second request of the same kind replaces the stored
// callback, and answers from then on go to the newer one.
BoolCallback* GameCenterPlatform::s_FriendsCallback = nullptr;
DescriptionsCallback* GameCenterPlatform::s_DescriptionsCallback = nullptr;
AchievementsCallback* GameCenterPlatform::s_AchievementsCallback = nullptr;
BoolCallback* GameCenterPlatform::s_ProgressCallback = nullptr;
BoolCallback* GameCenterPlatform::s_ScoreCallback = nullptr;
ScoresCallback* GameCenterPlatform::s_ScoresCallback = nullptr;
BoolCallback* GameCenterPlatform::s_LeaderboardCallback = nullptr;
ProfilesCallback* GameCenterPlatform::s_UsersCallback = nullptr;
// This array and the two after it share one cycle: a Clear callback puts in a new array of the
// announced size, Set callbacks fill it by number, and a Trigger callback delivers it.
pravik::Array<AchievementDescription*>* GameCenterPlatform::s_DescriptionCache = nullptr;
pravik::Array<UserProfile*>* GameCenterPlatform::s_Friends = nullptr;
pravik::Array<UserProfile*>* GameCenterPlatform::s_Users = nullptr;
BoolCallback* GameCenterPlatform::s_ResetCallback = nullptr;
// Created by get_localUser or by TriggerFriendsCallbackWrapper, whichever runs first, and then
// kept.
LocalUser* GameCenterPlatform::s_LocalUser = nullptr;
// Handles stand in order of creation, because LoadScores appends them; GetLoading depends on the
// newest being last.
System::Collections::Generic::List<GcLeaderboard*>* GameCenterPlatform::s_LeaderboardHandles = nullptr;

namespace
{
// The static initialiser's work, done on first use.
void EnsureStatics()
{
    using P = GameCenterPlatform;
    // Each field is tested by itself, since a Clear callback may have set one array while the
    // others are still null. What is already in place is kept, so repeated calls do no harm to a
    // load in progress.
    if (P::s_DescriptionCache == nullptr)
        P::s_DescriptionCache = FreshArray<AchievementDescription>(0);
    if (P::s_Friends == nullptr)
        P::s_Friends = FreshArray<UserProfile>(0);
    if (P::s_Users == nullptr)
        P::s_Users = FreshArray<UserProfile>(0);
    if (P::s_LeaderboardHandles == nullptr)
        P::s_LeaderboardHandles = pravik::New<System::Collections::Generic::List<GcLeaderboard*>>();
}

// Answers a refused request on the spot through the callback passed in. The static slot is not
// touched, so an earlier request that is still waiting keeps its callback.
template <typename Callback, typename Answer> void Refuse(Callback* callback, Answer answer)
{
    pravik::NotNull(callback)->Invoke(answer);
}

Leaderboard* AsLeaderboard(ILeaderboard* board)
{
    // The user filter and the handle both need the concrete class, which the interface does not
    // offer; the null check comes before the cast.
    return pravik::Cast<Leaderboard>(pravik::NotNull(board));
}
} // namespace

LocalUser* GameCenterPlatform::get_localUser()
{
    // The object must exist before the next test reads its ID and before PopulateLocalUser fills
    // it.
    if (s_LocalUser == nullptr)
        s_LocalUser = pravik::New<LocalUser>();
    // The placeholder ID marks a user not yet filled in. Once PopulateLocalUser has stored a real
    // ID the test fails, so later calls return the kept object without copying everything again;
    // the engine is still asked for the sign-in state at each call.
    if (s_Authenticated() && String::Equals(s_LocalUser->m_ID, pravik::Str(kPlaceholderPlayerID)))
        PopulateLocalUser();
    return s_LocalUser;
}

bool GameCenterPlatform::VerifyAuthentication()
{
    // Going through get_localUser matters: a player who has signed in since the last call is
    // copied over before the flag is read.
    ILocalUser* user = get_localUser();
    if (user->get_authenticated())
        return true;
    Log(kNotAuthenticatedText);
    return false;
}

void GameCenterPlatform::Authenticate(ILocalUser*, BoolCallback* callback)
{
    // Stored before the engine is called, so the callback is in place even if the answer comes
    // during that call. The ILocalUser argument is not used, and a null callback is allowed
    // because the wrapper tests for it.
    s_AuthenticateCallback = callback;
    s_Authenticate();
}

void GameCenterPlatform::LoadFriends(ILocalUser*, BoolCallback* callback)
{
    // There is no sign-in check, unlike in the loads that follow; success or failure comes back
    // through TriggerFriendsCallbackWrapper.
    s_FriendsCallback = callback;
    s_LoadFriends();
}

void GameCenterPlatform::LoadAchievementDescriptions(DescriptionsCallback* callback)
{
    // A refused script still gets its callback, with an empty array instead of null, so a loop
    // over the result needs no special case.
    if (!VerifyAuthentication())
        return Refuse(callback, FreshArray<AchievementDescription>(0));
    s_DescriptionsCallback = callback;
    s_LoadAchievementDescriptions();
}

void GameCenterPlatform::LoadAchievements(AchievementsCallback* callback)
{
    if (!VerifyAuthentication())
        return Refuse(callback, FreshArray<Achievement>(0));
    s_AchievementsCallback = callback;
    // The answer is one array of records, handled by AchievementCallbackWrapper, not the numbered
    // entries used for descriptions.
    s_LoadAchievements();
}

void GameCenterPlatform::ReportProgress(String* id, double progress, BoolCallback* callback)
{
    if (!VerifyAuthentication())
        return Refuse(callback, false);
    s_ProgressCallback = callback;
    s_ReportProgress(id, progress);
}

void GameCenterPlatform::ReportScore(int64_t score, String* board, BoolCallback* callback)
{
    // Refusal answers false, the same value a failed report gives, so the script cannot tell the
    // two apart from the callback alone; the log line shows the difference.
    if (!VerifyAuthentication())
        return Refuse(callback, false);
    s_ScoreCallback = callback;
    s_ReportScore(score, board);
}

// This overload hands the scores to the callback and creates no handle. The one that takes a
// leaderboard fills that object and tells the callback just success or failure.
void GameCenterPlatform::LoadScores(String* category, ScoresCallback* callback)
{
    if (!VerifyAuthentication())
        return Refuse(callback, FreshArray<Score>(0));
    s_ScoresCallback = callback;
    s_LoadScores(category);
}

void GameCenterPlatform::LoadScores(ILeaderboard* board, BoolCallback* callback)
{
    // On refusal the board is not looked at, so no handle is made and the existing ones stay.
    if (!VerifyAuthentication())
        return Refuse(callback, false);
    s_LeaderboardCallback = callback;
    Leaderboard* leaderboard = AsLeaderboard(board);
    EnsureStatics();
    // An earlier handle of this leaderboard that has finished only holds a
    // native loader: let it go now rather than when the collector finds it.
    for (int32_t i = s_LeaderboardHandles->get_Count() - 1; i >= 0; --i)
    {
        GcLeaderboard* old = s_LeaderboardHandles->get_Item(i);
        // Both conditions are needed: a handle of another leaderboard is not this call's concern,
        // and one still loading has a native load under way. Two handles for the same leaderboard
        // can therefore coexist for a while.
        if (old->Contains(leaderboard) && !old->Loading())
        {
            old->Dispose();
            // Counting down makes removal harmless to the walk: with three handles, removing index
            // 1 moves the one at 2 into its place, but that one has already been visited and the
            // next index is 0.
            s_LeaderboardHandles->RemoveAt(i);
        }
    }
    auto* handle = pravik::New<GcLeaderboard>(leaderboard);
    // Listed before the load starts, so GetLoading can find it at once. The static list also keeps
    // the handle reachable, which holds off its finaliser while the engine works with it.
    s_LeaderboardHandles->Add(handle);
    StringArray* filter = leaderboard->GetUserFilter();
    // A filter takes precedence: with three IDs set, those three players are requested and the
    // board's range and user scope are not used. A null or empty filter falls through to the
    // ranged load.
    if (filter != nullptr && filter->Length() > 0)
    {
        handle->Internal_LoadScoresWithUsers(board->get_id(), static_cast<int32_t>(board->get_timeScope()),
                                             filter);
        return;
    }
    // The second number is a count, not an end: from 11 with count 10 covers 11 to 20.
    const Range range = board->get_range();
    handle->Internal_LoadScores(board->get_id(), range.from, range.count,
                                static_cast<int32_t>(board->get_userScope()),
                                static_cast<int32_t>(board->get_timeScope()));
}

bool GameCenterPlatform::GetLoading(ILeaderboard* board)
{
    // Without a sign-in nothing counts as loading. The check also writes its log line, so polling
    // this while signed out logs at each call.
    if (!VerifyAuthentication())
        return false;
    Leaderboard* leaderboard = AsLeaderboard(board);
    EnsureStatics();
    // The newest load of the leaderboard is the one a script waits for.
    for (int32_t i = s_LeaderboardHandles->get_Count() - 1; i >= 0; --i)
    {
        GcLeaderboard* handle = s_LeaderboardHandles->get_Item(i);
        // The first match from the end decides. If an older load is still running but a newer one
        // has finished, the answer is false.
        if (handle->Contains(leaderboard))
            return handle->Loading();
    }
    // A leaderboard that was never passed to LoadScores has no handle, and so is not loading.
    return false;
}

void GameCenterPlatform::LoadUsers(StringArray* userIDs, ProfilesCallback* callback)
{
    if (!VerifyAuthentication())
        return Refuse(callback, FreshArray<UserProfile>(0));
    s_UsersCallback = callback;
    // The profiles return entry by entry through SetUser and SetUserImage into s_Users, and
    // TriggerUsersCallbackWrapper delivers them.
    s_LoadUsers(userIDs);
}

void GameCenterPlatform::ShowAchievementsUI()
{
    // Opens without the sign-in check, as the leaderboard views do; what a signed-out player sees
    // is up to the engine.
    s_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    s_ShowLeaderboardUI();
}

Leaderboard* GameCenterPlatform::CreateLeaderboard()
{
    // The platform keeps no record of the new object; it gets a handle only once a script passes
    // it to LoadScores.
    return pravik::New<Leaderboard>();
}

Achievement* GameCenterPlatform::CreateAchievement()
{
    return pravik::New<Achievement>();
}

void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback)
{
    // The request goes out without VerifyAuthentication, so a failure shows up in the engine's
    // result, delivered by TriggerResetAchievementCallback.
    s_ResetCallback = callback;
    s_ResetAllAchievements();
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool show)
{
    s_ShowDefaultAchievementBanner(show);
}

void GameCenterPlatform::ShowLeaderboardUI(String* boardID, TimeScope timeScope)
{
    s_ShowSpecificLeaderboardUI(boardID, static_cast<int32_t>(timeScope));
}

// ---- the engine's callbacks -----------------------------------------------------------------

void GameCenterPlatform::PopulateLocalUser()
{
    // Expects the user object to exist and does not create it, unlike get_localUser, which makes
    // it before coming here.
    LocalUser* user = pravik::NotNull(s_LocalUser);
    // The flag is read from the engine and not assumed true, so the same routine also records a
    // sign-in that failed.
    user->SetAuthenticated(s_Authenticated());
    user->SetUserName(s_UserName());
    user->SetUserID(s_UserID());
    user->SetUnderage(s_Underage());
    user->SetImage(s_UserImage());
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Runs whatever the result is, and ahead of the callback, so a script that reads the local
    // user inside its callback finds the new state.
    PopulateLocalUser();
    if (BoolCallback* callback = s_AuthenticateCallback)
    {
        // Emptied before the call, so a callback that starts another Authenticate keeps the slot
        // it has just filled, and a repeated report from the engine does not invoke the old
        // callback twice.
        s_AuthenticateCallback = nullptr;
        callback->Invoke(result == 1);
    }
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    // The size sets which numbers are valid afterwards: after a size of 4, descriptions and images
    // are accepted for 0 to 3.
    s_DescriptionCache = FreshArray<AchievementDescription>(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData record, int32_t number)
{
    EnsureStatics();
    // A bad number throws here, while the image setter below logs it and carries on. A description
    // that arrives before any Clear meets the empty array from EnsureStatics and throws too.
    if (number < 0 || static_cast<uint32_t>(number) >= s_DescriptionCache->Length())
        pravik::ThrowIndexOutOfRange();
    s_DescriptionCache->Data()[number] = record.ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    EnsureStatics();
    if (number < 0 || static_cast<uint32_t>(number) >= s_DescriptionCache->Length())
    {
        Log(kDescriptionOutOfRangeText);
        return;
    }
    // A slot still without a description is passed over with no log line, so an image has to come
    // after its description to take effect.
    if (AchievementDescription* description = s_DescriptionCache->Data()[number])
        description->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    // Nothing is delivered unless a script is waiting and an array exists; this method does not
    // call EnsureStatics to make one.
    if (s_DescriptionsCallback == nullptr || s_DescriptionCache == nullptr)
        return;
    // An empty answer is logged but still delivered, so the script's callback runs in that case
    // too.
    if (s_DescriptionCache->Length() == 0)
        Log(kNoDescriptionsText);
    // The script receives the cache itself, not a copy, so an image set later appears in the
    // descriptions it already holds.
    s_DescriptionsCallback->Invoke(s_DescriptionCache);
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    s_Friends = FreshArray<UserProfile>(size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData record, int32_t number)
{
    EnsureStatics();
    // AddToArray logs and drops a number out of range, so a stray friend record does not throw as
    // a stray description would.
    record.AddToArray(s_Friends, number);
}

void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number)
{
    EnsureStatics();
    // The array comes from EnsureStatics when no ClearFriends preceded; it is then empty, so any
    // number is out of range and the photo is dropped.
    SafeSetUserImage(s_Friends, texture, number);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    // The list goes to the local user whatever the result says; the result only decides what the
    // callback is told. With no array yet, the user's friends are left alone.
    if (s_Friends != nullptr)
    {
        // Friends can be reported before a script has asked for the local user, so the object is
        // made here when it is missing.
        if (s_LocalUser == nullptr)
            s_LocalUser = pravik::New<LocalUser>();
        // Done before the callback, so a script that reads the local user's friends inside it gets
        // this load's list.
        s_LocalUser->SetFriends(s_Friends);
    }
    if (s_FriendsCallback != nullptr)
        s_FriendsCallback->Invoke(result == 1);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    s_Users = FreshArray<UserProfile>(size);
}

void GameCenterPlatform::SetUser(GcUserProfileData record, int32_t number)
{
    EnsureStatics();
    record.AddToArray(s_Users, number);
}

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number)
{
    EnsureStatics();
    SafeSetUserImage(s_Users, texture, number);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    if (s_UsersCallback != nullptr)
    {
        // Ensures the callback gets an array even if ClearUsers never ran; it is then empty, not
        // null.
        EnsureStatics();
        s_UsersCallback->Invoke(s_Users);
    }
}

void GameCenterPlatform::SafeSetUserImage(pravik::Array<UserProfile*>*& array, Texture2D* texture,
                                          int32_t number)
{
    pravik::NotNull(array);
    // Shared by friends and other users. The check runs on the current array, so a photo that
    // arrives after a Clear with a smaller size is dropped if its number no longer fits.
    if (number < 0 || static_cast<uint32_t>(number) >= array->Length())
    {
        Log(kImageOutOfRangeText);
        Log(kImageDroppedText);
        return;
    }
    // A profile not yet set is skipped silently. When it is set, the photo changes the object in
    // place, so a script already holding that profile sees it.
    if (UserProfile* profile = array->Data()[number])
        profile->SetImage(texture);
}

void GameCenterPlatform::AchievementCallbackWrapper(pravik::Array<GcAchievementData>* records)
{
    // With nobody waiting, the records are not converted at all and the empty-answer message is
    // not logged.
    if (s_AchievementsCallback == nullptr)
        return;
    pravik::NotNull(records);
    if (records->Length() == 0)
        Log(kNoAchievementsText);
    // Built anew for each answer and in the records' order, so what the script keeps is
    // independent of the engine's array.
    auto* achievements = pravik::Array<Achievement*>::New(records->Length());
    for (uint32_t i = 0; i < records->Length(); ++i)
        achievements->Data()[i] = records->Data()[i].ToAchievement();
    s_AchievementsCallback->Invoke(achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    // The callback stays stored after the call, in contrast to the authentication one, so each
    // further report reaches it until another request replaces it.
    if (s_ProgressCallback != nullptr)
        s_ProgressCallback->Invoke(success);
}

void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    if (s_ScoreCallback != nullptr)
        s_ScoreCallback->Invoke(success);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(pravik::Array<GcScoreData>* records)
{
    // Follows the pattern of AchievementCallbackWrapper, except that an empty answer reaches the
    // script without a log line.
    if (s_ScoresCallback == nullptr)
        return;
    pravik::NotNull(records);
    auto* scores = pravik::Array<Score*>::New(records->Length());
    for (uint32_t i = 0; i < records->Length(); ++i)
        scores->Data()[i] = records->Data()[i].ToScore();
    s_ScoresCallback->Invoke(scores);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(bool success)
{
    // Carries success or failure alone; the scores travel separately, through the handle's setters
    // into the leaderboard.
    if (s_LeaderboardCallback != nullptr)
        s_LeaderboardCallback->Invoke(success);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    // A reset requested with a null callback ends here without a word to the script.
    if (s_ResetCallback != nullptr)
        s_ResetCallback->Invoke(result);
}

} // namespace TavroEngine::SocialPlatforms::GameCenter
