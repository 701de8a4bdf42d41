#include "game/plugins/game_services/GameServicesIOS.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "managed/engine/core/Debug.h"
#include "platform/uikit/UIKitGameServices.h"

namespace game
{

using System::String;

namespace
{
String* IosAnswerError(PlatformJson::Dictionary* data)
{
    return data != nullptr ? GameServicesReads::Text(data, "error")
                           : String::New(GameServicesComponentTexts::kNotAnObject);
}

// The records of an answer's list, in order; elements that are no object
// are skipped (logged). None for no list.
template <typename Base, typename Record> pravik::Array<Base*>* IosRecordsOf(PlatformJson::List* list)
{
    if (list == nullptr)
        return nullptr;
    auto* records = pravik::New<System::Collections::Generic::List<Base*>>();
    for (pravik::Object* element : *list)
    {
        if (auto* data = pravik::As<PlatformJson::Dictionary>(element))
            records->Add(pravik::New<Record>(data));
        else
            TavroEngine::Debug::LogError(String::New(GameServicesIosTexts::kNotAnObjectLog));
    }
    return records->ToArray();
}

pravik::FieldInfo kServicesIosFields[] = {
    PRAVIK_FIELD(GameServicesIOS, LocalPlayer, pravik::kFieldPrivate),
};
pravik::MethodInfo kServicesIosMethods[] = {
    PRAVIK_CTOR(GameServicesIOS, kPublicMethod),
    PRAVIK_METHOD(GameServicesIOS, Awake, kOverride),
    PRAVIK_METHOD(GameServicesIOS, get_LocalUser, kOverrideAccessor),
    PRAVIK_METHOD(GameServicesIOS, set_LocalUser, kOverrideAccessor),
    PRAVIK_METHOD(GameServicesIOS, IsAvailable, kOverride),
    PRAVIK_METHOD(GameServicesIOS, CreateLeaderboard, kOverride),
    PRAVIK_METHOD(GameServicesIOS, CreateAchievement, kOverride),
    PRAVIK_METHOD(GameServicesIOS, CreateScore, kOverride),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameServicesIOS, {.image = kGameImage,
                                      .name = "GameServicesIOS",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .fields = kServicesIosFields,
                                      .methods = kServicesIosMethods});

void GameServicesIOS::Awake()
{
    GameServices::Awake();
    set_LocalUser(pravik::New<LocalUserIOS>());
    PlatformSettings* asset = PlatformSettings::get_Current();
    GameServicesSettings* settings = asset != nullptr ? asset->GameServices : nullptr;
    if (settings != nullptr && settings->get_IOS() != nullptr)
        NativeSetShowsCompletionBanner(settings->get_IOS()->ShowDefaultAchievementCompletionBanner);
}

void GameServicesIOS::set_LocalUser(LocalUser* value)
{
    LocalPlayer = value != nullptr && value->GetClass() == pravik::ClassOf<LocalUserIOS>()
                      ? static_cast<LocalUserIOS*>(value)
                      : nullptr;
}

bool GameServicesIOS::IsAvailable()
{
    return NativeIsAvailable();
}

bool GameServicesIOS::MayCreate(String* platformID)
{
    return VerifyUser() && !String::IsNullOrEmpty(platformID);
}

Leaderboard* GameServicesIOS::CreateLeaderboard(String* globalID, String* leaderboardID)
{
    return MayCreate(leaderboardID) ? pravik::New<LeaderboardIOS>(globalID, leaderboardID) : nullptr;
}

Achievement* GameServicesIOS::CreateAchievement(String* globalID, String* achievementID)
{
    return MayCreate(achievementID) ? pravik::New<AchievementIOS>(globalID, achievementID, 0.0) : nullptr;
}

Score* GameServicesIOS::CreateScore(String* globalID, String* leaderboardID)
{
    return MayCreate(leaderboardID) ? pravik::New<ScoreIOS>(globalID, leaderboardID, LocalPlayer, int64_t(0))
                                    : nullptr;
}

void GameServicesIOS::LoadAchievementDescriptions(bool needsVerification,
                                                  LoadAchievementDescriptionsCompletion* callback)
{
    GameServices::LoadAchievementDescriptions(needsVerification, callback);
    if (!needsVerification || VerifyUser())
        NativeLoadAchievementDescriptions();
}

void GameServicesIOS::LoadAchievements(LoadAchievementsCompletion* callback)
{
    GameServices::LoadAchievements(callback);
    if (VerifyUser())
        NativeLoadAchievements();
}

void GameServicesIOS::LoadUsers(IdentifierTexts* userIDs, LoadUsersCompletion* callback)
{
    GameServices::LoadUsers(userIDs, callback);
    if (userIDs != nullptr && VerifyUser())
        NativeLoadPlayers(String::ToUtf8(PlatformJson::Serialize(userIDs)).c_str());
}

void GameServicesIOS::ShowAchievementsUI(ViewClosedCompletion* callback)
{
    GameServices::ShowAchievementsUI(callback);
    if (VerifyUser())
        NativeShowAchievementView();
}

void GameServicesIOS::ShowLeaderboardUIWithID(String* leaderboardID, int32_t timeScope,
                                              ViewClosedCompletion* callback)
{
    GameServices::ShowLeaderboardUIWithID(leaderboardID, timeScope, callback);
    if (VerifyUser())
        NativeShowLeaderboardView(String::ToUtf8(leaderboardID).c_str(), timeScope);
}

void GameServicesIOS::LoadAchievementsFinished(Dictionary* data)
{
    LoadAchievementsFinished(
        IosRecordsOf<Achievement, AchievementIOS>(GameServicesReads::ListOf(data, "achievements")),
        IosAnswerError(data));
}

void GameServicesIOS::LoadAchievementDescriptionsFinished(Dictionary* data)
{
    LoadAchievementDescriptionsFinished(IosRecordsOf<AchievementDescription, AchievementDescriptionIOS>(
                                            GameServicesReads::ListOf(data, "descriptions")),
                                        IosAnswerError(data));
}

void GameServicesIOS::LoadUsersFinished(Dictionary* data)
{
    LoadUsersFinished(UserIOS::ConvertToUserList(GameServicesReads::ListOf(data, "players")),
                      IosAnswerError(data));
}

void GameServicesIOS::LoadScoresFinished(Dictionary* data)
{
    LoadScoresFinished(GameServicesReads::Text(data, "object-id"), data);
}

void GameServicesIOS::ReportProgressFinished(Dictionary* data)
{
    ReportProgressFinished(GameServicesReads::Text(data, "object-id"), data);
}

void GameServicesIOS::ReportScoreFinished(Dictionary* data)
{
    ReportScoreFinished(GameServicesReads::Text(data, "object-id"), data);
}

void GameServicesIOS::RequestForAchievementImageFinished(Dictionary* data)
{
    RequestForAchievementImageFinished(GameServicesReads::Text(data, "object-id"), data);
}

void GameServicesIOS::RequestForUserImageFinished(Dictionary* data)
{
    RequestForUserImageFinished(GameServicesReads::Text(data, "object-id"), data);
}

} // namespace game
