/*
 * Turns the dictionaries parsed from the native iOS side's answers into achievements,
 * descriptions, players, scores and leaderboards, and sends the requests that those answers belong
 * to. A request method lets the base keep the caller's callback, then passes the native side a
 * compact JSON text carrying the record's instance identifier as "object-id". The matching
 * Finished method reads the answer dictionary, updates the record's fields and only then calls the
 * base, which reports to the waiting caller. Reads never fail on a missing dictionary: they fall
 * back to null, zero, false or a default date. The local player wraps a separate player record
 * that exists only after an authenticated answer with player data.
 */
#include "game/plugins/game_services/GameServicesRecordsIos.h"

#include <algorithm>
#include <cmath>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/game_services/GameServices.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform_formats/BridgeDateText.h"
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "game/plugins/web/URL.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Throw.h"
#include "platform/uikit/UIKitGameServices.h"

namespace game
{

using System::String;
using Dictionary = PlatformJson::Dictionary;
using Reads = GameServicesReads;

namespace
{
constexpr const char* kIosError = "error";
// Sent with every request made through IosRequest that concerns one record, so the answer can find
// that record again.
constexpr const char* kIosObjectID = "object-id";

// A request text: the pairs in order, written compact.
String* IosRequest(std::initializer_list<std::pair<const char*, pravik::Object*>> pairs)
{
    auto* request = pravik::New<Dictionary>();
    for (const auto& [key, value] : pairs)
        request->Add(String::New(key), value);
    return PlatformJson::Serialize(request);
}

// Called once for each list element that is not a dictionary; the element is dropped and the rest
// of the list is still read.
void IosLogSkipped()
{
    TavroEngine::Debug::LogError(String::New(GameServicesIosTexts::kNotAnObjectLog));
}

// The keys' managed texts, made once per key: an answer reads a handful of
// keys and the same ones in every answer. Main thread only; the table lies in
// static data, where the collector sees the texts.
String* IosKey(const char* key)
{
    struct Slot
    {
        const char* literal;
        String* text;
    };
    constexpr size_t kSlots = 128;
    static Slot slots[kSlots];
    // The low three address bits are dropped before the modulo, so neighbouring addresses share a
    // starting slot. Address 0x1008 gives 0x201, which is 513, and 513 % 128 starts the search at
    // slot 1.
    size_t at = (reinterpret_cast<uintptr_t>(key) >> 3) % kSlots;
    for (size_t probe = 0; probe < kSlots; ++probe, at = (at + 1) % kSlots)
    {
        if (slots[at].literal == key)
            return slots[at].text;
        // Slots are never cleared, so an empty one proves that the key was not stored further
        // along the probe.
        if (slots[at].literal == nullptr)
        {
            // The text goes in before the literal that marks the slot as taken; if making the text
            // throws, the slot still counts as empty.
            slots[at].text = String::New(key);
            slots[at].literal = key;
            return slots[at].text;
        }
    }
    // Reached only when all 128 slots hold other keys. The key still works, but its text is made
    // anew on every call.
    return String::New(key);
}

// The common path of the scalar reads. No dictionary, or a managed exception during the read,
// gives T's zero value: null, 0, 0.0 or false. A caller cannot tell such a fallback from a real
// zero in the answer.
template <typename T> T IosReadOr(Dictionary* data, const char* key)
{
    if (data == nullptr)
        return T{};
    try
    {
        return BridgeDictionaryReads::ReadOrDefault<T>(data, IosKey(key));
    }
    catch (const pravik::ManagedException&)
    {
        return T{};
    }
}

// The native side names a saved picture by its file path, while the base's picture loading takes
// an address. A null path stays null instead of becoming an address.
String* IosURLFormOf(String* path)
{
    return path == nullptr ? nullptr : URL::FileURLWithPath(path).get_URLString();
}

// Of the classes defined here only the achievement lists methods; the others register their fields
// alone.
pravik::MethodInfo kIosAchievementMethods[] = {
    PRAVIK_METHOD(AchievementIOS, get_Identifier, kOverride),
    PRAVIK_METHOD(AchievementIOS, set_Identifier, kOverride),
    PRAVIK_METHOD(AchievementIOS, ReportProgress, kOverride),
};
pravik::FieldInfo kIosAchievementFields[] = {
    PRAVIK_FIELD(AchievementIOS, Identifier, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementIOS, Completed, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementIOS, LastReportedDate, pravik::kFieldPrivate),
};
pravik::FieldInfo kIosDescriptionFields[] = {
    PRAVIK_FIELD(AchievementDescriptionIOS, Identifier, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescriptionIOS, Title, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescriptionIOS, AchievedDescription, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescriptionIOS, UnachievedDescription, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescriptionIOS, MaximumPoints, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescriptionIOS, IsHidden, pravik::kFieldPrivate),
};
pravik::FieldInfo kIosUserFields[] = {
    PRAVIK_FIELD(UserIOS, Identifier, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserIOS, Alias, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserIOS, DisplayName, pravik::kFieldPrivate),
};
pravik::FieldInfo kIosScoreFields[] = {
    PRAVIK_FIELD(ScoreIOS, LeaderboardID, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScoreIOS, UserRecord, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScoreIOS, Value, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScoreIOS, Date, pravik::kFieldPrivate),
    PRAVIK_FIELD(ScoreIOS, Rank, pravik::kFieldPrivate),
};
pravik::FieldInfo kIosLeaderboardFields[] = {
    PRAVIK_FIELD(LeaderboardIOS, Range, pravik::kFieldPrivate),
    PRAVIK_FIELD(LeaderboardIOS, Identifier, pravik::kFieldPrivate),
    PRAVIK_FIELD(LeaderboardIOS, Title, pravik::kFieldPrivate),
    PRAVIK_FIELD(LeaderboardIOS, UserScope, pravik::kFieldPrivate),
    PRAVIK_FIELD(LeaderboardIOS, TimeScope, pravik::kFieldPrivate),
    PRAVIK_FIELD(LeaderboardIOS, ScoreList, pravik::kFieldPrivate),
    PRAVIK_FIELD(LeaderboardIOS, LocalScore, pravik::kFieldPrivate),
    PRAVIK_FIELD(LeaderboardIOS, EntryCount, pravik::kFieldPrivate),
};
pravik::FieldInfo kIosLocalUserFields[] = {
    PRAVIK_FIELD(LocalUserIOS, Player, pravik::kFieldPrivate),
    PRAVIK_FIELD(LocalUserIOS, Friends, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(AchievementIOS, {.image = kGameImage,
                                     .name = "AchievementIOS",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .fields = kIosAchievementFields,
                                     .methods = kIosAchievementMethods});
PRAVIK_DEFINE_CLASS(AchievementDescriptionIOS, {.image = kGameImage,
                                                .name = "AchievementDescriptionIOS",
                                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                                .fields = kIosDescriptionFields});
// Left unsealed, unlike the other record classes defined here.
PRAVIK_DEFINE_CLASS(UserIOS, {.image = kGameImage,
                              .name = "UserIOS",
                              .flags = pravik::kTypePublic,
                              .fields = kIosUserFields});
PRAVIK_DEFINE_CLASS(ScoreIOS, {.image = kGameImage,
                               .name = "ScoreIOS",
                               .flags = pravik::kTypePublic | pravik::kTypeSealed,
                               .fields = kIosScoreFields});
PRAVIK_DEFINE_CLASS(LeaderboardIOS, {.image = kGameImage,
                                     .name = "LeaderboardIOS",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .fields = kIosLeaderboardFields});
PRAVIK_DEFINE_CLASS(LocalUserIOS, {.image = kGameImage,
                                   .name = "LocalUserIOS",
                                   .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                   .fields = kIosLocalUserFields});

// Reads ------------------------------------------------------------------------

String* GameServicesReads::Text(Dictionary* data, const char* key)
{
    return IosReadOr<String*>(data, key);
}

int64_t GameServicesReads::Whole(Dictionary* data, const char* key)
{
    return IosReadOr<int64_t>(data, key);
}

double GameServicesReads::Real(Dictionary* data, const char* key)
{
    return IosReadOr<double>(data, key);
}

bool GameServicesReads::Flag(Dictionary* data, const char* key)
{
    return IosReadOr<bool>(data, key);
}

// Two steps can fail, the text read and the conversion, and both end in the default DateTime, so
// one badly written date does not stop the rest of a record from being read.
System::DateTime GameServicesReads::Date(Dictionary* data, const char* key)
{
    String* text = Text(data, key);
    if (text == nullptr)
        return System::DateTime();
    try
    {
        return BridgeDateText::NativeTextToLocalDate(text);
    }
    catch (const pravik::ManagedException&)
    {
        return System::DateTime();
    }
}

// Gives null alike for no dictionary, an absent key and a value of another type. Callers rely on
// this to pass a null answer straight in and skip the optional part.
Dictionary* GameServicesReads::Object(Dictionary* data, const char* key)
{
    pravik::Object* value = nullptr;
    if (data == nullptr || !data->TryGetValue(IosKey(key), &value))
        return nullptr;
    return pravik::As<Dictionary>(value);
}

// Null means there was no list; an empty list comes back as itself. Callers keep that difference.
PlatformJson::List* GameServicesReads::ListOf(Dictionary* data, const char* key)
{
    pravik::Object* value = nullptr;
    if (data == nullptr || !data->TryGetValue(IosKey(key), &value))
        return nullptr;
    return pravik::As<PlatformJson::List>(value);
}

// Achievements -----------------------------------------------------------------

void AchievementIOS::Ctor(Dictionary* data)
{
    Achievement::Ctor();
    Identifier = Reads::Text(data, "id");
    Completed = Reads::Flag(data, "completed");
    LastReportedDate = Reads::Date(data, "last-reported-date");
    // Goes through the setter, not the field, so the native number gets the base's 0..100 limit
    // and its refusal of values that are no number.
    set_PercentageCompleted(Reads::Real(data, "percent-complete"));
    // Looked up from Identifier, which must be read first.
    GlobalIdentifier = GameServices::GetAchievementGlobalID(Identifier);
}

void AchievementIOS::ReportProgress(ReportProgressCompletion* callback)
{
    // The callback is queued before the native call, so even an answer that arrives during that
    // call finds it waiting.
    Achievement::ReportProgress(callback);
    String* request = IosRequest({{"id", Identifier}, {kIosObjectID, get_InstanceID()}});
    // The progress travels as its own argument and is not part of the JSON text.
    NativeReportAchievementProgress(String::ToUtf8(request).c_str(), get_PercentageCompleted());
}

// Success means that the answer carries no error text. A null answer counts as a failure with the
// not-an-object text.
void AchievementIOS::ReportProgressFinished(Dictionary* data)
{
    String* error = data != nullptr ? Reads::Text(data, kIosError)
                                    : String::New(GameServicesComponentTexts::kNotAnObject);
    // Without this part the record keeps its values. With it, all three are overwritten, and a key
    // missing inside it reads as false, the default date or 0.
    if (Dictionary* info = Reads::Object(data, "achievement-info"))
    {
        Completed = Reads::Flag(info, "completed");
        LastReportedDate = Reads::Date(info, "last-reported-date");
        set_PercentageCompleted(Reads::Real(info, "percent-complete"));
    }
    // Last, so that the callback sees the record already updated.
    Achievement::ReportProgressFinished(error == nullptr, error);
}

void AchievementDescriptionIOS::Ctor(Dictionary* data)
{
    AchievementDescription::Ctor();
    Identifier = Reads::Text(data, "id");
    Title = Reads::Text(data, "title");
    AchievedDescription = Reads::Text(data, "achieved-desc");
    UnachievedDescription = Reads::Text(data, "unachieved-desc");
    const int64_t points = Reads::Whole(data, "max-points");
    // Clamped before narrowing, because a plain cast would wrap: 3,000,000,000 becomes
    // 2,147,483,647 here instead of a negative number.
    MaximumPoints = int32_t(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX));
    IsHidden = Reads::Flag(data, "hidden");
    GlobalIdentifier = GameServices::GetAchievementGlobalID(Identifier);
}

// Nothing is queued here, unlike the reports: the base keeps a single image callback, and this
// only sends the question.
void AchievementDescriptionIOS::RequestForImage()
{
    String* request = IosRequest({{"id", Identifier}, {kIosObjectID, get_InstanceID()}});
    NativeLoadAchievementImage(String::ToUtf8(request).c_str());
}

void AchievementDescriptionIOS::RequestForImageFinished(Dictionary* data)
{
    String* error = data != nullptr ? Reads::Text(data, kIosError)
                                    : String::New(GameServicesComponentTexts::kNotAnObject);
    // The path is read only when there is no error, so a failed answer never passes an address on.
    AchievementDescription::RequestForImageFinished(
        error == nullptr ? IosURLFormOf(Reads::Text(data, "image-path")) : nullptr, error);
}

// Players ----------------------------------------------------------------------

void UserIOS::Ctor(Dictionary* data)
{
    User::Ctor();
    Identifier = Reads::Text(data, "player-id");
    Alias = Reads::Text(data, "alias");
    DisplayName = Reads::Text(data, "display-name");
}

void UserIOS::RequestForImage()
{
    // Players are named by "player-id" in requests, as in their own data, where achievements and
    // leaderboards use "id".
    String* request = IosRequest({{"player-id", Identifier}, {kIosObjectID, get_InstanceID()}});
    NativeLoadPhoto(String::ToUtf8(request).c_str(), 0);
}

void UserIOS::RequestForImageFinished(Dictionary* data)
{
    String* error = data != nullptr ? Reads::Text(data, kIosError)
                                    : String::New(GameServicesComponentTexts::kNotAnObject);
    User::RequestForImageFinished(error == nullptr ? IosURLFormOf(Reads::Text(data, "image-path")) : nullptr,
                                  error);
}

// A null list gives null and an empty one an empty array. Elements that are not dictionaries are
// logged and left out, so the result can be shorter than the list: three elements, one of them a
// text, give two users in their original order.
pravik::Array<User*>* UserIOS::ConvertToUserList(PlatformJson::List* list)
{
    if (list == nullptr)
        return nullptr;
    auto* users = pravik::New<System::Collections::Generic::List<User*>>();
    for (pravik::Object* element : *list)
    {
        if (auto* data = pravik::As<Dictionary>(element))
            users->Add(pravik::New<UserIOS>(data));
        else
            IosLogSkipped();
    }
    return users->ToArray();
}

// Scores -----------------------------------------------------------------------

void ScoreIOS::Ctor(Dictionary* data)
{
    Score::Ctor();
    LeaderboardID = Reads::Text(data, "leaderboard-id");
    // Needs LeaderboardID from the line before.
    LeaderboardGlobalID = GameServices::GetLeaderboardGlobalID(LeaderboardID);
    Value = Reads::Whole(data, "value");
    Date = Reads::Date(data, "date");
    // Read as 64 bits and limited to the 32-bit range, so an oversized rank stays at the limit
    // rather than turning negative.
    Rank = int32_t(std::clamp<int64_t>(Reads::Whole(data, "rank"), INT32_MIN, INT32_MAX));
    // The player part is optional; without it UserRecord is not touched.
    if (Dictionary* player = Reads::Object(data, "player"))
        UserRecord = pravik::New<UserIOS>(player);
}

// Same order as an achievement's report: queue the callback, then ask. The value goes beside the
// JSON text as a full 64-bit argument.
void ScoreIOS::ReportScore(ReportScoreCompletion* callback)
{
    Score::ReportScore(callback);
    String* request = IosRequest({{"leaderboard-id", LeaderboardID}, {kIosObjectID, get_InstanceID()}});
    NativeReportScore(String::ToUtf8(request).c_str(), Value);
}

void ScoreIOS::ReportScoreFinished(Dictionary* data)
{
    String* error = data != nullptr ? Reads::Text(data, kIosError)
                                    : String::New(GameServicesComponentTexts::kNotAnObject);
    // The platform's stored value, date and rank replace the local ones when it sends them, before
    // the callback runs. The user and the leaderboard identifiers stay as they were.
    if (Dictionary* info = Reads::Object(data, "score-info"))
    {
        Value = Reads::Whole(info, "value");
        Date = Reads::Date(info, "date");
        Rank = int32_t(std::clamp<int64_t>(Reads::Whole(info, "rank"), INT32_MIN, INT32_MAX));
    }
    Score::ReportScoreFinished(error == nullptr, error);
}

// Leaderboards -----------------------------------------------------------------

void LeaderboardIOS::Ctor(String* globalIdentifier, String* identifier)
{
    Leaderboard::Ctor(globalIdentifier, identifier, nullptr, kUserScopeGlobal, kTimeScopeAllTime, 100,
                      nullptr, nullptr);
    // No page has been asked for yet. Asking for the next page from this state starts at max(1, 0
    // + 0), the top of the board.
    Range = LeaderboardRange{0, 0};
}

// Sends one request and queues nothing, so each caller must first have queued exactly one
// callback; otherwise later answers would reach the wrong callers. Range records what was asked
// for, not how many entries came back, and LoadMoreScores pages from it.
void LeaderboardIOS::LoadScores(int32_t from, int32_t count)
{
    Range = LeaderboardRange{from, count};
    String* request = IosRequest({{"id", Identifier},
                                  {"range-from", pravik::Box(int64_t(from))},
                                  {"range-length", pravik::Box(int64_t(count))},
                                  {"time-scope", pravik::Box(int64_t(TimeScope))},
                                  {"player-scope", pravik::Box(int64_t(UserScope))},
                                  {kIosObjectID, get_InstanceID()}});
    NativeLoadScores(String::ToUtf8(request).c_str());
}

void LeaderboardIOS::LoadTopScores(LoadScoresCompletion* callback)
{
    Leaderboard::LoadTopScores(callback);
    LoadScores(1, get_MaxResults());
}

void LeaderboardIOS::LoadPlayerCenteredScores(LoadScoresCompletion* callback)
{
    // First the player's own rank (one entry), then the page around it,
    // whose answer goes to the caller.
    LeaderboardIOS* board = this;
    // This inner callback takes the caller's place in the queue for the first answer. The caller's
    // own callback is held by the lambda until the player's rank is known.
    auto* centre = pravik::NewDelegate<LoadScoresCompletion>(
        [board, callback](Scores*, Score* local, String* error)
        {
            // Without a score of the local player there is no rank to centre on. The caller is
            // answered directly, with whatever error came, because its callback was never queued
            // and other loads may be waiting.
            if (local == nullptr)
            {
                board->FinishLoadNow(callback, error);
                return;
            }
            // With 25 results, half is 12, so rank 40 asks for 25 entries from 28, ranks 28 to 52.
            // Rank 5 would start at -7 and is raised to 1.
            const int32_t half = int32_t(std::floor(double(board->get_MaxResults()) * 0.5));
            // Queued only now, together with its request. If a top-scores load was made while the
            // rank was being fetched, its callback and its request both come before this pair, and
            // the answers still match.
            EnqueueCallback(board->loadScoresCallbacks, callback);
            board->LoadScores(std::max(1, local->get_Rank() - half), board->get_MaxResults());
        });
    Leaderboard::LoadPlayerCenteredScores(centre);
    // One entry is enough, since only the local score in the answer is used.
    LoadScores(1, 1);
}

// Pages relative to the last requested range. After entries 26 to 50 with 25 results, next starts
// at 51 and previous at 1. The previous page's start uses the current result limit, so changing
// the limit between calls shifts it.
void LeaderboardIOS::LoadMoreScores(int32_t direction, LoadScoresCompletion* callback)
{
    const LeaderboardRange range = Range;
    // Refused before anything is queued: no request goes out, so a queued callback would wait for
    // an answer that never comes and take a later one's.
    if (direction == kPreviousPage && range.from == 1)
    {
        FinishLoadNow(callback, String::New(GameServicesIosTexts::kNoPreviousPage));
        return;
    }
    // Must stay after the early return and before the requests below.
    Leaderboard::LoadMoreScores(direction, callback);
    if (direction == kNextPage)
        LoadScores(std::max(1, range.from + range.count), get_MaxResults());
    else if (direction == kPreviousPage)
        LoadScores(std::max(1, range.from - get_MaxResults()), get_MaxResults());
    else
        LoadScores(0, get_MaxResults());
}

void LeaderboardIOS::LoadScoresFinished(Dictionary* data)
{
    String* error = data != nullptr ? Reads::Text(data, kIosError)
                                    : String::New(GameServicesComponentTexts::kNotAnObject);
    Dictionary* info = Reads::Object(data, "leaderboard-info");
    // With no board data the title and entry count keep their values and the caller gets only the
    // error, which also makes a centred load end at its first step.
    if (info == nullptr)
    {
        Leaderboard::LoadScoresFinished(nullptr, nullptr, error);
        return;
    }
    String* title = Reads::Text(info, "title");
    // Stays null when the answer has no list, as opposed to an empty array for a list without
    // entries.
    Scores* scores = nullptr;
    if (PlatformJson::List* list = Reads::ListOf(info, "scores"))
    {
        auto* read = pravik::New<System::Collections::Generic::List<Score*>>();
        for (pravik::Object* element : *list)
        {
            if (auto* entry = pravik::As<Dictionary>(element))
                read->Add(pravik::New<ScoreIOS>(entry));
            else
                IosLogSkipped();
        }
        scores = read->ToArray();
    }
    Score* local = nullptr;
    if (Dictionary* localData = Reads::Object(info, "local-score"))
        local = pravik::New<ScoreIOS>(localData);
    // The lower limit is 0 here, not the smallest 32-bit number: a count of -5 is stored as 0.
    EntryCount = int32_t(std::clamp<int64_t>(Reads::Whole(info, "entry-count"), 0, INT32_MAX));
    Title = title;
    // Must come after the fields are set: the callback may be the centring one, which starts a new
    // load on this same board.
    Leaderboard::LoadScoresFinished(scores, local, error);
}

// The local player -------------------------------------------------------------

String* LocalUserIOS::get_Identifier()
{
    return Player != nullptr ? Player->get_Identifier() : nullptr;
}
String* LocalUserIOS::get_Alias()
{
    return Player != nullptr ? Player->get_Alias() : nullptr;
}
String* LocalUserIOS::get_DisplayName()
{
    return Player != nullptr ? Player->get_DisplayName() : nullptr;
}
// The platform decides who is signed in, so this setter and the three below throw instead of
// storing anything.
void LocalUserIOS::set_Identifier(String*)
{
    pravik::ThrowInvalidOperation(GameServicesIosTexts::kReadOnly);
}
void LocalUserIOS::set_Alias(String*)
{
    pravik::ThrowInvalidOperation(GameServicesIosTexts::kReadOnly);
}
void LocalUserIOS::set_DisplayName(String*)
{
    pravik::ThrowInvalidOperation(GameServicesIosTexts::kReadOnly);
}
void LocalUserIOS::set_IsAuthenticated(bool)
{
    pravik::ThrowInvalidOperation(GameServicesIosTexts::kReadOnly);
}

// Asked of the native side on every call rather than kept in a field, so it also follows sign-ins
// and sign-outs made outside the game.
bool LocalUserIOS::get_IsAuthenticated()
{
    return NativeIsAuthenticated();
}

// True only while signed in, so a successful sign-in waits for the achievement descriptions while
// a failed one has nothing to wait for.
bool LocalUserIOS::LoadsDescriptionsOnSignIn()
{
    return NativeIsAuthenticated();
}

void LocalUserIOS::Authenticate(AuthenticationCompletion* callback)
{
    // Stored first, so that an answer during the native call already reaches this caller.
    LocalUser::Authenticate(callback);
    NativeAuthenticatePlayer();
}

void LocalUserIOS::LoadFriends(LoadFriendsCompletion* callback)
{
    LocalUser::LoadFriends(callback);
    // While signed out the base has already answered the caller, so asking the platform too would
    // bring an answer that nobody waits for.
    if (NativeIsAuthenticated())
        NativeLoadFriendPlayers();
}

// Not supported on this platform: the caller gets a failure at once and nothing enters the
// sign-out queue, as no answer would ever take it out.
void LocalUserIOS::SignOut(SignOutCompletion* callback)
{
    if (callback != nullptr)
        callback->Invoke(false, String::New(GameServicesIosTexts::kSignOutUnsupported));
}

// Handled by the wrapped player, whose identifier and instance the picture request needs. With no
// player the callback hears the not-authenticated error at once.
void LocalUserIOS::GetImageAsync(TextureDownloadCompletion* callback)
{
    if (Player != nullptr)
    {
        Player->GetImageAsync(callback);
        return;
    }
    if (callback != nullptr)
        callback->Invoke(nullptr, String::New(GameServicesTexts::kNotAuthenticated));
}

void LocalUserIOS::AuthenticationFinished(Dictionary* data)
{
    // The outcome is the native sign-in state, not the absence of an error text; the error is only
    // passed along.
    const bool authenticated = NativeIsAuthenticated();
    Dictionary* info = Reads::Object(data, "player-info");
    // Made anew for every answer, and dropped when signed out or when no player data came. In the
    // latter case the user can be authenticated while the names are still null.
    Player = authenticated && info != nullptr ? pravik::New<UserIOS>(info) : nullptr;
    // The list may belong to the previous player, so it is emptied until friends are loaded again.
    Friends = nullptr;
    String* error = data != nullptr ? Reads::Text(data, kIosError)
                                    : String::New(GameServicesComponentTexts::kNotAnObject);
    ReportAuthenticationResult(authenticated, error);
}

void LocalUserIOS::LoadFriendsFinished(Dictionary* data)
{
    String* error = data != nullptr ? Reads::Text(data, kIosError)
                                    : String::New(GameServicesComponentTexts::kNotAnObject);
    // An answer without a list, such as a failed one, keeps the friends loaded earlier, and the
    // callback then receives those together with the error. An empty list does replace them.
    if (PlatformJson::List* list = Reads::ListOf(data, "friend-players"))
        Friends = UserIOS::ConvertToUserList(list);
    LocalUser::LoadFriendsFinished(Friends, error);
}

} // namespace game
