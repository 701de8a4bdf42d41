#pragma once
// GameServicesIOS: the device's game-services feature, added to the platform
// binding's host on this platform. It makes the device's records, asks the
// native side (plain calls that return at once) and reads its answers, which
// arrive by name on the host in a later frame.
#include "game/plugins/game_services/GameServices.h"
#include "game/plugins/game_services/GameServicesRecordsIos.h"

namespace game
{

class GameServicesIOS final : public GameServices
{
    PRAVIK_OBJECT(GameServicesIOS, GameServices)
public:
    void Ctor() { GameServices::Ctor(); }

    // The identifier collections, the local player, the completion banner.
    void Awake() override;

    LocalUser* get_LocalUser() override { return LocalPlayer; }
    // Keeps only a record of exactly LocalUserIOS.
    void set_LocalUser(LocalUser* value) override;
    bool IsAvailable() override;
    Leaderboard* CreateLeaderboard(System::String* globalID, System::String* leaderboardID) override;
    Achievement* CreateAchievement(System::String* globalID, System::String* achievementID) override;
    Score* CreateScore(System::String* globalID, System::String* leaderboardID) override;
    void LoadAchievementDescriptions(bool needsVerification,
                                     LoadAchievementDescriptionsCompletion* callback) override;
    void LoadAchievements(LoadAchievementsCompletion* callback) override;
    void LoadUsers(IdentifierTexts* userIDs, LoadUsersCompletion* callback) override;
    void ShowAchievementsUI(ViewClosedCompletion* callback) override;
    void ShowLeaderboardUIWithID(System::String* leaderboardID, int32_t timeScope,
                                 ViewClosedCompletion* callback) override;

    using GameServices::LoadAchievementDescriptionsFinished;
    using GameServices::LoadAchievementsFinished;
    using GameServices::LoadScoresFinished;
    using GameServices::LoadUsersFinished;
    using GameServices::ReportProgressFinished;
    using GameServices::ReportScoreFinished;
    using GameServices::RequestForAchievementImageFinished;
    using GameServices::RequestForUserImageFinished;
    void LoadScoresFinished(Dictionary* data) override;
    void LoadAchievementDescriptionsFinished(Dictionary* data) override;
    void RequestForAchievementImageFinished(Dictionary* data) override;
    void LoadAchievementsFinished(Dictionary* data) override;
    void ReportProgressFinished(Dictionary* data) override;
    void LoadUsersFinished(Dictionary* data) override;
    void RequestForUserImageFinished(Dictionary* data) override;
    void ReportScoreFinished(Dictionary* data) override;

    LocalUserIOS* LocalPlayer = nullptr;

private:
    // A record may be made only for a signed-in player and a known identifier.
    bool MayCreate(System::String* platformID);
};

} // namespace game
