#include "game/plugins/game_services/GameServicesRecords.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/game_services/GameServices.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/web/URL.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Convert.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Texture2D;

namespace
{
constexpr uint32_t kRecordSlot = kVirtualMethod | pravik::kMethodNewSlot;
constexpr uint32_t kRecordAbstract = kRecordSlot | pravik::kMethodAbstract;

String* RecordsTag()
{
    return String::New(BridgeSingletonTexts::kLogTag);
}

// The shared picture rule of descriptions and players: a known picture at
// once, else the platform's saved file downloaded into it.
// A picture already loaded is handed over at once; else the platform is
// asked for it and the answer arrives through DeliverPicture.
template <typename Owner> void GivePicture(Owner* owner, TextureDownloadCompletion* callback)
{
    owner->imageCallback = callback;
    if (TavroEngine::Object::op_Implicit(owner->Image))
    {
        if (callback != nullptr)
            callback->Invoke(owner->Image, nullptr);
        return;
    }
    owner->RequestForImage();
}

template <typename Owner> void DeliverPicture(Owner* owner, String* imageURL, String* error)
{
    TextureDownloadCompletion* callback = owner->imageCallback;
    if (error != nullptr)
    {
        owner->Image = nullptr;
        if (callback != nullptr)
            callback->Invoke(nullptr, error);
        return;
    }
    auto* download = pravik::New<TextureDownload>(URL::New(imageURL), true, true);
    download->set_OnCompletion(pravik::NewDelegate<TextureDownloadCompletion>(
        [owner, callback](Texture2D* texture, String* failure)
        {
            owner->Image = texture;
            if (callback != nullptr)
                callback->Invoke(texture, failure);
        }));
    download->StartRequest();
}

pravik::FieldInfo kAchievementFields[] = {
    PRAVIK_FIELD(Achievement, PercentageCompleted, pravik::kFieldPrivate),
    PRAVIK_FIELD(Achievement, reportProgressCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(Achievement, GlobalIdentifier, pravik::kFieldPrivate),
};
pravik::MethodInfo kAchievementMethods[] = {
    PRAVIK_METHOD(Achievement, get_Identifier, kRecordAbstract),
    PRAVIK_METHOD(Achievement, set_Identifier, kRecordAbstract),
    PRAVIK_METHOD(Achievement, get_PercentageCompleted, kRecordSlot),
    PRAVIK_METHOD(Achievement, set_PercentageCompleted, kRecordSlot),
    PRAVIK_METHOD(Achievement, get_Completed, kRecordAbstract),
    PRAVIK_METHOD(Achievement, set_Completed, kRecordAbstract),
    PRAVIK_METHOD(Achievement, get_LastReportedDate, kRecordAbstract),
    PRAVIK_METHOD(Achievement, set_LastReportedDate, kRecordAbstract),
    PRAVIK_METHOD(Achievement, ReportProgress, kRecordSlot),
    PRAVIK_METHOD_AS("ReportProgressFinished",
                     static_cast<void (Achievement::*)(bool, String*)>(&Achievement::ReportProgressFinished),
                     kPublicMethod),
    PRAVIK_METHOD(Achievement, get_GlobalIdentifier, kPublicMethod),
};
pravik::FieldInfo kDescriptionFields[] = {
    PRAVIK_FIELD(AchievementDescription, Image, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, imageCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, GlobalIdentifier, pravik::kFieldPrivate),
    PRAVIK_FIELD(AchievementDescription, Metadata, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(AchievementDescription, s_Descriptions, pravik::kFieldPrivate),
};
pravik::MethodInfo kDescriptionMethods[] = {
    PRAVIK_METHOD(AchievementDescription, get_Identifier, kRecordAbstract),
    PRAVIK_METHOD(AchievementDescription, get_Title, kRecordAbstract),
    PRAVIK_METHOD(AchievementDescription, get_AchievedDescription, kRecordAbstract),
    PRAVIK_METHOD(AchievementDescription, get_UnachievedDescription, kRecordAbstract),
    PRAVIK_METHOD(AchievementDescription, get_MaximumPoints, kRecordAbstract),
    PRAVIK_METHOD(AchievementDescription, get_IsHidden, kRecordAbstract),
    PRAVIK_METHOD(AchievementDescription, RequestForImage, kRecordSlot),
    PRAVIK_METHOD(AchievementDescription, GetImageAsync, kPublicMethod),
    PRAVIK_METHOD_AS("RequestForImageFinished",
                     static_cast<void (AchievementDescription::*)(String*, String*)>(
                         &AchievementDescription::RequestForImageFinished),
                     kPublicMethod),
    PRAVIK_METHOD(AchievementDescription, SetAchievementDescriptions, kStaticMethod),
    PRAVIK_METHOD(AchievementDescription, GetAchievementDescription, kStaticMethod),
    PRAVIK_METHOD(AchievementDescription, GetAchievementDescriptionWithGlobalID, kStaticMethod),
};
pravik::FieldInfo kLeaderboardFields[] = {
    PRAVIK_FIELD(Leaderboard, MaxResults, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, loadScoresCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(Leaderboard, GlobalIdentifier, pravik::kFieldPrivate),
};
pravik::MethodInfo kLeaderboardMethods[] = {
    PRAVIK_METHOD(Leaderboard, LoadTopScores, kRecordSlot),
    PRAVIK_METHOD(Leaderboard, LoadPlayerCenteredScores, kRecordSlot),
    PRAVIK_METHOD(Leaderboard, LoadMoreScores, kRecordSlot),
    PRAVIK_METHOD(Leaderboard, get_MaxResults, kPublicMethod),
    PRAVIK_METHOD(Leaderboard, set_MaxResults, kPublicMethod),
    PRAVIK_METHOD_AS("LoadScoresFinished",
                     static_cast<void (Leaderboard::*)(Leaderboard::Scores*, Score*, String*)>(
                         &Leaderboard::LoadScoresFinished),
                     kPublicMethod),
};
pravik::FieldInfo kScoreFields[] = {
    PRAVIK_FIELD(Score, reportScoreCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(Score, LeaderboardGlobalID, pravik::kFieldPrivate),
};
pravik::MethodInfo kScoreMethods[] = {
    PRAVIK_METHOD(Score, get_FormattedValue, kRecordSlot),
    PRAVIK_METHOD(Score, ReportScore, kRecordSlot),
    PRAVIK_METHOD_AS("ReportScoreFinished",
                     static_cast<void (Score::*)(bool, String*)>(&Score::ReportScoreFinished), kPublicMethod),
};
pravik::FieldInfo kUserFields[] = {
    PRAVIK_FIELD(User, Image, pravik::kFieldPrivate),
    PRAVIK_FIELD(User, imageCallback, pravik::kFieldPrivate),
};
pravik::MethodInfo kUserMethods[] = {
    PRAVIK_METHOD(User, GetImageAsync, kRecordSlot),
    PRAVIK_METHOD(User, RequestForImage, kRecordSlot),
    PRAVIK_METHOD_AS("RequestForImageFinished",
                     static_cast<void (User::*)(String*, String*)>(&User::RequestForImageFinished),
                     kPublicMethod),
};
pravik::FieldInfo kLocalUserFields[] = {
    PRAVIK_FIELD(LocalUser, authenticationCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(LocalUser, loadFriendsCallbacks, pravik::kFieldPrivate),
    PRAVIK_FIELD(LocalUser, signOutCallbacks, pravik::kFieldPrivate),
};
pravik::MethodInfo kLocalUserMethods[] = {
    PRAVIK_METHOD(LocalUser, Authenticate, kRecordSlot),
    PRAVIK_METHOD(LocalUser, LoadsDescriptionsOnSignIn, kRecordSlot),
    PRAVIK_METHOD(LocalUser, ReportAuthenticationSucceeded, kRecordSlot),
    PRAVIK_METHOD(LocalUser, ReportAuthenticationFailed, kRecordSlot),
    PRAVIK_METHOD(LocalUser, ReportAuthenticationResult, kPublicMethod),
};
} // namespace

#define TAVRO_COMPLETION_CLASS(Name)                                                                         \
    PRAVIK_DEFINE_CLASS(                                                                                     \
        Name, {.image = kGameImage, .name = #Name, .flags = pravik::kTypePublic | pravik::kTypeSealed})
TAVRO_COMPLETION_CLASS(ReportProgressCompletion);
TAVRO_COMPLETION_CLASS(ReportScoreCompletion);
TAVRO_COMPLETION_CLASS(LoadScoresCompletion);
TAVRO_COMPLETION_CLASS(LoadAchievementsCompletion);
TAVRO_COMPLETION_CLASS(LoadAchievementDescriptionsCompletion);
TAVRO_COMPLETION_CLASS(LoadUsersCompletion);
TAVRO_COMPLETION_CLASS(AuthenticationCompletion);
TAVRO_COMPLETION_CLASS(LoadFriendsCompletion);
TAVRO_COMPLETION_CLASS(SignOutCompletion);
#undef TAVRO_COMPLETION_CLASS

PRAVIK_DEFINE_VALUE_TYPE(LeaderboardRange, {.image = kGameImage, .name = "Range"});
PRAVIK_DEFINE_CLASS(Achievement, {.image = kGameImage,
                                  .name = "Achievement",
                                  .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                  .fields = kAchievementFields,
                                  .methods = kAchievementMethods});
PRAVIK_DEFINE_CLASS(AchievementDescription, {.image = kGameImage,
                                             .name = "AchievementDescription",
                                             .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                             .fields = kDescriptionFields,
                                             .methods = kDescriptionMethods});
PRAVIK_DEFINE_CLASS(Leaderboard, {.image = kGameImage,
                                  .name = "Leaderboard",
                                  .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                  .fields = kLeaderboardFields,
                                  .methods = kLeaderboardMethods});
PRAVIK_DEFINE_CLASS(Score, {.image = kGameImage,
                            .name = "Score",
                            .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                            .fields = kScoreFields,
                            .methods = kScoreMethods});
PRAVIK_DEFINE_CLASS(User, {.image = kGameImage,
                           .name = "User",
                           .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                           .fields = kUserFields,
                           .methods = kUserMethods});
PRAVIK_DEFINE_CLASS(LocalUser, {.image = kGameImage,
                                .name = "LocalUser",
                                .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                .fields = kLocalUserFields,
                                .methods = kLocalUserMethods});

String* NewGameServiceInstanceID()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    auto* bytes = pravik::Array<uint8_t>::New(16);
    for (int i = 0; i < 16; i += 8)
    {
        const uint64_t word = random();
        for (int b = 0; b < 8; ++b)
            bytes->Data()[i + b] = uint8_t(word >> (8 * b));
    }
    String* text = System::Convert::ToBase64String(bytes)->Replace(u'/', u'_');
    return String::NewUtf16(text->Chars(), 22);
}

void Achievement::Ctor()
{
    GameServiceObject::Ctor(NewGameServiceInstanceID());
}

void Achievement::Ctor(String* globalIdentifier, String* identifier, double percentageCompleted,
                       bool completed, System::DateTime lastReportedDate)
{
    Ctor();
    GlobalIdentifier = globalIdentifier;
    set_Identifier(identifier);
    set_PercentageCompleted(percentageCompleted);
    set_Completed(completed);
    set_LastReportedDate(lastReportedDate);
}

void Achievement::Ctor(String* globalIdentifier, String* identifier, double percentageCompleted)
{
    Ctor(globalIdentifier, identifier, percentageCompleted, false, System::DateTime::get_Now());
}

void Achievement::set_PercentageCompleted(double value)
{
    // A progress that is no number would report as done or never: refused.
    if (std::isnan(value))
    {
        DebugConsole::LogError(RecordsTag(), String::New(GameServicesTexts::kNotANumberText), nullptr);
        return;
    }
    PercentageCompleted = std::clamp(value, 0.0, 100.0);
}

void Achievement::ReportProgressFinished(bool success, String* error)
{
    if (ReportProgressCompletion* callback = DequeueCallback(reportProgressCallbacks))
        callback->Invoke(success, error);
}

void Achievement::set_PointsScored(int32_t)
{
    pravik::ThrowNotSupported(GameServicesTexts::kPointsDeprecated);
}

String* Achievement::ToString()
{
    return String::Format(
        "[Achievement: Identifier={0}, PercentageCompleted={1}, Completed={2}, LastReportedDate={3}]",
        get_Identifier(), pravik::Box(get_PercentageCompleted()), pravik::Box(get_Completed()),
        get_LastReportedDate().ToString());
}

void AchievementDescription::GetImageAsync(TextureDownloadCompletion* callback)
{
    GivePicture(this, callback);
}

void AchievementDescription::RequestForImageFinished(String* imageURL, String* error)
{
    DeliverPicture(this, imageURL, error);
}

String* AchievementDescription::ToString()
{
    return String::Format("[AchievementDescription: Identifier={0}, Title={1}, IsHidden={2}]",
                          get_Identifier(), get_Title(), pravik::Box(get_IsHidden()));
}

void AchievementDescription::SetAchievementDescriptions(Descriptions* descriptions)
{
    s_Descriptions = descriptions;
    s_DescriptionCount = descriptions == nullptr ? 0 : int32_t(descriptions->Length());
}

namespace
{
template <typename Match> AchievementDescription* FindDescription(String* identifier, Match matches)
{
    if (AchievementDescription::s_Descriptions == nullptr)
    {
        DebugConsole::LogError(RecordsTag(), String::New(GameServicesTexts::kNoDescriptionsLoaded), nullptr);
        return nullptr;
    }
    for (int32_t i = 0; i < AchievementDescription::s_DescriptionCount; ++i)
    {
        AchievementDescription* description = AchievementDescription::s_Descriptions->Data()[i];
        if (description != nullptr && String::Equals(matches(description), identifier))
            return description;
    }
    DebugConsole::LogError(RecordsTag(), String::Format(GameServicesTexts::kNoDescriptionFormat, identifier),
                           nullptr);
    return nullptr;
}
} // namespace

AchievementDescription* AchievementDescription::GetAchievementDescription(String* identifier)
{
    return FindDescription(identifier, [](AchievementDescription* d) { return d->get_Identifier(); });
}

AchievementDescription* AchievementDescription::GetAchievementDescriptionWithGlobalID(String* globalID)
{
    return FindDescription(globalID, [](AchievementDescription* d) { return d->get_GlobalIdentifier(); });
}

void Leaderboard::Ctor()
{
    GameServiceObject::Ctor(NewGameServiceInstanceID());
}

void Leaderboard::Ctor(String* globalIdentifier, String* identifier, String* title, int32_t userScope,
                       int32_t timeScope, int32_t maxResults, Scores* scores, Score* localUserScore)
{
    Ctor();
    GlobalIdentifier = globalIdentifier;
    set_Identifier(identifier);
    set_Title(title);
    set_UserScope(userScope);
    set_TimeScope(timeScope);
    set_MaxResults(maxResults);
    set_Scores(scores);
    set_LocalUserScore(localUserScore);
}

void Leaderboard::set_MaxResults(int32_t value)
{
    MaxResults = std::clamp(value, 1, 100);
}

void Leaderboard::LoadScoresFinished(Scores* scores, Score* localUserScore, String* error)
{
    set_Scores(scores);
    set_LocalUserScore(localUserScore);
    if (LoadScoresCompletion* callback = DequeueCallback(loadScoresCallbacks))
        callback->Invoke(scores, localUserScore, error);
}

void Leaderboard::FinishLoadNow(LoadScoresCompletion* callback, String* error)
{
    set_Scores(nullptr);
    set_LocalUserScore(nullptr);
    if (callback != nullptr)
        callback->Invoke(nullptr, nullptr, error);
}

String* Leaderboard::ToString()
{
    return String::Format("[Leaderboard: Identifier={0}, UserScope={1}, TimeScope={2}]", get_Identifier(),
                          pravik::Box(get_UserScope()), pravik::Box(get_TimeScope()));
}

void Score::Ctor()
{
    GameServiceObject::Ctor(NewGameServiceInstanceID());
}

void Score::Ctor(String* leaderboardGlobalID, String* leaderboardID, User* user, int64_t value)
{
    Ctor();
    LeaderboardGlobalID = leaderboardGlobalID;
    set_LeaderboardID(leaderboardID);
    set_User(user);
    set_Value(value);
    set_Date(System::DateTime::get_Now());
    set_Rank(0);
}

String* Score::get_FormattedValue()
{
    // Grouped by threes with ",", whatever the device's language.
    const int64_t value = get_Value();
    const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    const std::string digits = std::to_string(magnitude);
    std::string grouped = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return String::New(grouped);
}

void Score::ReportScoreFinished(bool success, String* error)
{
    if (ReportScoreCompletion* callback = DequeueCallback(reportScoreCallbacks))
        callback->Invoke(success, error);
}

String* Score::ToString()
{
    User* user = get_User();
    return String::Format("[Score: Rank={0}, User={1}, Value={2}]", pravik::Box(get_Rank()),
                          user != nullptr ? user->get_Alias() : nullptr, pravik::Box(get_Value()));
}

void User::GetImageAsync(TextureDownloadCompletion* callback)
{
    GivePicture(this, callback);
}

void User::RequestForImageFinished(String* imageURL, String* error)
{
    DeliverPicture(this, imageURL, error);
}

String* User::ToString()
{
    return String::Format("[User: Alias={0}]", get_Alias());
}

void LocalUser::LoadFriends(LoadFriendsCompletion* callback)
{
    // Signed out the answer is at once, so it takes no place in the queue.
    if (!get_IsAuthenticated())
    {
        if (callback != nullptr)
            callback->Invoke(nullptr, String::New(GameServicesTexts::kNotAuthenticated));
        return;
    }
    EnqueueCallback(loadFriendsCallbacks, callback);
}

void LocalUser::ReportAuthenticationSucceeded(String* error)
{
    if (authenticationCallback != nullptr)
        authenticationCallback->Invoke(true, error);
}

void LocalUser::ReportAuthenticationFailed(String* error)
{
    if (authenticationCallback != nullptr)
        authenticationCallback->Invoke(false, error);
}

void LocalUser::ReportAuthenticationResult(bool success, String* error)
{
    set_Friends(nullptr);
    if (!success)
    {
        ReportAuthenticationFailed(error);
        return;
    }
    if (!LoadsDescriptionsOnSignIn())
    {
        ReportAuthenticationSucceeded(error);
        return;
    }
    GameServices* services = PlatformBinding::get_GameServices();
    if (services == nullptr)
    {
        ReportAuthenticationFailed(String::New(GameServicesTexts::kDescriptionLoadFailed));
        return;
    }
    LocalUser* user = this;
    services->LoadAchievementDescriptions(
        false,
        pravik::NewDelegate<LoadAchievementDescriptionsCompletion>(
            [user](pravik::Array<AchievementDescription*>*, String* failure)
            {
                if (failure != nullptr)
                    user->ReportAuthenticationFailed(String::New(GameServicesTexts::kDescriptionLoadFailed));
                else
                    user->ReportAuthenticationSucceeded(nullptr);
            }));
}

void LocalUser::LoadFriendsFinished(Users* friends, String* error)
{
    if (LoadFriendsCompletion* callback = DequeueCallback(loadFriendsCallbacks))
        callback->Invoke(friends, error);
}

void LocalUser::SignOutFinished(bool success, String* error)
{
    if (SignOutCompletion* callback = DequeueCallback(signOutCallbacks))
        callback->Invoke(success, error);
}

String* LocalUser::ToString()
{
    return String::Format("[LocalUser: Alias={0}, IsAuthenticated={1}]", get_Alias(),
                          pravik::Box(get_IsAuthenticated()));
}

} // namespace game
