// The tracker on the device's game services: completions arrive on a later
// frame, an unlock made signed out reaches the state file at the next
// sign-in, and two processes' worth of cloud stores on one folder.
#include <filesystem>
#include <fstream>

#include "game/battle/player/AchievementTracker.h"
#include "game/battle/player/UserProgress.h"
#include "game/battle/windows/AchievementToastPopup.h"
#include "game/data/GameRecords.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/platform/GameServicesIOS.h"
#include "platform/uikit/LocalGameServices.h"
#include "tests/game/battle/player/PlayerDataScene.h"

namespace DeviceServicesTests
{
namespace
{
using game::AchievementTracker;
using System::String;

// Gives each test a state file of its own in the temporary folder and clears the static state of
// the tracker and the toast popup on both sides of the test, so that nothing carries over.
class DeviceServices : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        LoadGameData();
        Start();
        m_File = (std::filesystem::temp_directory_path() / "tavro-device-services-test.json").string();
        // A file left behind by an interrupted run would otherwise be taken for this test's state.
        std::filesystem::remove(m_File);
        game::GameGlobals::achievementsSilent = false;
        game::GameGlobals::achievementsReported = true;
        AchievementTracker::Reset();
        game::AchievementToastPopup::Reset();
    }
    void TearDown() override
    {
        AchievementTracker::Reset();
        game::AchievementToastPopup::Reset();
        game::GameServices::set_Instance(nullptr);
        // The services let go of the path before the file is deleted.
        UIKitSetGameServicesFile(nullptr);
        std::filesystem::remove(m_File);
        PlayerDataScene::TearDown();
    }
    void UseState(const std::string& json)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed over and the services object is created.
        std::ofstream(m_File) << json;
        UIKitSetGameServicesFile(m_File.c_str());
        game::GameServices::set_Instance(pravik::New<game::GameServicesIOS>());
    }
    void StartTracker()
    {
        AchievementTracker::Init();
        auto* table = pravik::New<AchievementTracker::Map<int32_t, game::AchievementInfo*>>();
        for (int32_t n = 0; n < AchievementTracker::kAchievementCount; ++n)
        {
            auto* info = pravik::New<game::AchievementInfo>();
            // The codenames match the keys in the JSON state: number 7 becomes "ach.7".
            info->codename = String::New("ach." + std::to_string(n));
            table->set_Item(n, info);
        }
        AchievementTracker::Achievements = table;
    }
    // The dispatcher's update of each frame.
    static void Frames(int count)
    {
        // Each delivery stands for one frame; no real time passes.
        for (int i = 0; i < count; ++i)
            game::GameServicesIOS::DeliverPending();
    }
    std::string m_File;
};

TEST_F(DeviceServices, AnUnlockSignedOutIsSentAtTheNextSignInOnALaterFrame)
{
    UseState(
        R"({"signInAllowed": false, "achievements": {"ach.7": {"percent": 0}, "ach.8": {"percent": 0}}})");
    StartTracker();
    EXPECT_EQ(game::GameServicesIOS::PendingCount(), 1) << "the sign-in answers on a later frame";
    Frames(1);
    EXPECT_EQ(game::GameServicesIOS::PendingCount(), 0);
    // Unlocking signed out still records the progress and queues a toast; just the report to the
    // services is held back.
    AchievementTracker::Unlock(7);
    EXPECT_TRUE(game::UserDataManager::get_Progress()->GetAchievement(7)->isUnlocked);
    EXPECT_EQ(game::AchievementToastPopup::GetPending()->get_Count(), 1);
    EXPECT_EQ(game::GameServicesIOS::PendingCount(), 0) << "nothing sent signed out";

    // The player allows the sign-in: the next one reconciles.
    std::ofstream(m_File)
        << R"({"signInAllowed": true, "achievements": {"ach.7": {"percent": 0}, "ach.8": {"percent": 0}}})";
    // The path is set again after the file is rewritten, so that the next sign-in meets the new
    // state.
    UIKitSetGameServicesFile(m_File.c_str());
    AchievementTracker::SignIn();
    // Each answer triggers the next request, so the chain needs one frame per step.
    Frames(3); // sign-in, load, report
    // A second store reads the file afresh, so the checks below see what was really written to
    // disk.
    UIKitLocalGameServices reread(m_File);
    const auto achievements = reread.LoadAchievements();
    ASSERT_EQ(achievements.size(), 2u);
    EXPECT_EQ(achievements[0].percent, 100.0);
    EXPECT_GT(achievements[0].reported, 0);
    // The achievement that was never unlocked stays at zero, so the sign-in sends just what was
    // earned.
    EXPECT_EQ(achievements[1].percent, 0.0);
}

} // namespace
} // namespace DeviceServicesTests
