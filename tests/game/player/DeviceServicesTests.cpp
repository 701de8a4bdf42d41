// The tracker on the device's game services: answers arrive on a later
// frame, and an unlock made signed out reaches the platform at the next
// sign-in.
#include <string>

#include "game/data/GameRecords.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserProgress.h"
#include "game/plugins/game_services/GameServicesIOS.h"
#include "game/windows/AchievementToastPopup.h"
#include "platform/uikit/UIKitGameServices.h"
#include "tests/game/player/PlayerDataScene.h"
#include "tests/game/support/BridgeEvents.h"

namespace DeviceServicesTests
{
namespace
{

using game::AchievementTracker;
using System::String;

// Clears the binding and each feature pointer held in its statics. The two flags go back to false
// as well, so a binding destroyed or quit in one test does not count as gone in the next. It runs
// in both SetUp and TearDown.
void ForgetBinding()
{
    game::PlatformBinding::Instance = nullptr;
    game::PlatformBinding::s_Destroyed = false;
    game::PlatformBinding::s_Quitting = false;
    game::PlatformBinding::s_CloudServices = nullptr;
    game::PlatformBinding::s_GameServices = nullptr;
    game::PlatformBinding::s_UI = nullptr;
    game::PlatformBinding::s_Utility = nullptr;
}

class DeviceServices : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        LoadGameData();
        Start();
        game::GameGlobals::achievementsSilent = false;
        game::GameGlobals::achievementsReported = true;
        AchievementTracker::Reset();
        game::AchievementToastPopup::Reset();
        ForgetBinding();
        m_Events = std::make_unique<BridgeEvents>();
    }
    void TearDown() override
    {
        // The event pump goes first, before the statics that its callbacks report to are reset.
        m_Events.reset();
        AchievementTracker::Reset();
        game::AchievementToastPopup::Reset();
        ForgetBinding();
        game::GameServices::SetAchievementMetadataCollection(nullptr);
        UIKitSetGameServicesFile(nullptr);
        PlayerDataScene::TearDown();
    }
    static void UseState(const std::string& json)
    {
        std::string error;
        // ASSERT_TRUE returns from this helper only. A state that fails to load marks the test as
        // failed, but the test body runs on.
        ASSERT_TRUE(UIKitGameServicesLoadState(json, error)) << error;
    }
    void StartTracker()
    {
        // Asking for the services also makes sure that the device's implementation was chosen.
        // With any other type the cast gives null, and the set-up below is skipped.
        ASSERT_NE(pravik::As<game::GameServicesIOS>(game::PlatformBinding::get_GameServices()), nullptr);
        // The codenames are the platform's identifiers as well.
        auto* ids = pravik::Array<game::AchievementMetadata*>::New(AchievementTracker::kAchievementCount);
        for (int32_t n = 0; n < AchievementTracker::kAchievementCount; ++n)
        {
            auto* record = pravik::New<game::AchievementMetadata>();
            record->GlobalID = String::New("ach." + std::to_string(n));
            // One platform entry per record, holding the same string as the global identifier.
            // Record 7 is therefore "ach.7" on both sides, the id used in the scripted state.
            record->PlatformIDs = pravik::Array<game::PlatformValue*>::New(
                {pravik::New<game::PlatformValue>(0, record->GlobalID)});
            ids->Data()[n] = record;
        }
        // The metadata is in place before Init, because a sign-in answer is already pending when
        // StartTracker returns.
        game::GameServices::SetAchievementMetadataCollection(ids);
        AchievementTracker::Init();
        auto* table = pravik::New<AchievementTracker::Map<int32_t, game::AchievementInfo*>>();
        for (int32_t n = 0; n < AchievementTracker::kAchievementCount; ++n)
        {
            auto* info = pravik::New<game::AchievementInfo>();
            info->codename = String::New("ach." + std::to_string(n));
            table->set_Item(n, info);
        }
        // Replaces the tracker's table after Init. Index and codename agree with the metadata, so
        // Unlock(7) concerns "ach.7".
        AchievementTracker::Achievements = table;
    }
    // Runs the given number of frames and returns how many events they delivered in total.
    int Frames(int count)
    {
        int delivered = 0;
        for (int i = 0; i < count; ++i)
            delivered += m_Events->Deliver();
        return delivered;
    }
    std::unique_ptr<BridgeEvents> m_Events;
};

TEST_F(DeviceServices, AnUnlockSignedOutIsSentAtTheNextSignInOnALaterFrame)
{
    UseState(R"({"signInAllowed": false,
                 "achievements": [{"id": "ach.7", "percent-complete": 0}, {"id": "ach.8", "percent-complete": 0}]})");
    StartTracker();
    EXPECT_EQ(m_Events->Pending().size(), 1u) << "the sign-in answers on a later frame";
    Frames(1);
    EXPECT_FALSE(AchievementTracker::IsSignedIn());
    // The unlock is kept in the saved progress and queues a toast although the player is signed
    // out. Only the message to the platform has to wait.
    AchievementTracker::Unlock(7);
    EXPECT_TRUE(game::UserDataManager::get_Progress()->GetAchievement(7)->isUnlocked);
    EXPECT_EQ(game::AchievementToastPopup::GetPending()->get_Count(), 1);
    EXPECT_TRUE(m_Events->Pending().empty()) << "nothing sent signed out";

    // The player allows the sign-in: the next one reconciles.
    UseState(
        R"({"achievements": [{"id": "ach.7", "percent-complete": 0}, {"id": "ach.8", "percent-complete": 0}]})");
    AchievementTracker::SignIn();
    // Each answer can start the next request, which is itself answered on a later frame, so one
    // delivery would not reach the report. Five frames cover the four steps named here with one to
    // spare.
    Frames(5); // sign-in, descriptions, achievements, the report
    EXPECT_TRUE(AchievementTracker::IsSignedIn());
    const std::string state = UIKitGameServicesStateText();
    // The searched text runs over a line break, which ties the percentage to this id. Searching
    // for 100.0 alone could match another achievement, and a change in the layout of the state
    // text fails the check too.
    EXPECT_NE(state.find(R"("id": "ach.7",
      "percent-complete": 100.0)"),
              std::string::npos)
        << state;
    EXPECT_NE(state.find(R"("id": "ach.8",
      "percent-complete": 0.0)"),
              std::string::npos)
        << "never unlocked here: " << state;
}

} // namespace
} // namespace DeviceServicesTests
