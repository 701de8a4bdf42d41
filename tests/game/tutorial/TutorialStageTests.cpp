// Where the stage flow meets the tutorial: the tutorial stages start their
// step at the stage's start (the battle tutorial under the HUD's tutorial
// layer), building the taught trap kinds and starting the battle end the
// steps that wait for them.
#include <gtest/gtest.h>

#include "game/data/DataRepository.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/player/UserDataManager.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/tutorial/TutorialScene.h"

namespace TutorialStageTests
{
namespace
{
using game::GameFlowManager;
using game::TutorialController;
using System::String;

class TutorialStageTest : public TutorialScene
{
protected:
    // A stage of the key on the first sample layout, current, and a flow
    // manager started on it.
    GameFlowManager* StartStage(const char* key)
    {
        auto* stage = pravik::New<game::StageInfo>();
        stage->uniqueID = String::New(key);
        stage->level = String::New("crypt-1");
        stage->wave = String::Empty();
        stage->altKey = String::Empty();
        game::UserDataManager::set_CurrentStage(stage);
        GameFlowManager* flow = MakeGameObject("StageFlow")->AddComponent<GameFlowManager>();
        flow->hud = game::HudController::Instance;
        flow->Start();
        return flow;
    }
};

TEST_F(TutorialStageTest, DataWithoutTheTutorialsPrefabsStartsTheStageAndSaysWhatIsMissing)
{
    m_Resources.byPath.erase(game::TutorialSpotlight::kPrefabPath);
    m_Resources.byPath.erase(game::TutorialTextBox::kPrefabPath);
    m_Resources.byPath.erase(TutorialController::kWindowPrefabPath);
    TutorialController::currentStep = 1;
    GameFlowManager* flow = nullptr;
    EXPECT_NO_THROW(flow = StartStage("crypt-1"));
    EXPECT_EQ(TutorialController::GetCurrentStep(), 2);
    EXPECT_EQ(TavroEngine::Object::FindObjectOfType<game::TutorialSpotlight>(), nullptr);
    // The start went on past the tutorial: the waves and pits are set up.
    ASSERT_NE(flow, nullptr);
    EXPECT_NE(flow->pits, nullptr);
    TutorialController::currentStep = 17;
    EXPECT_NO_THROW(StartStage("crypt-2")); // a window step
}

TEST_F(TutorialStageTest, EachTutorialStageStartsItsStepWhenItIsNext)
{
    struct Case
    {
        const char* key;
        int32_t standing;
        int32_t step;
    };
    const Case cases[] = {
        {"crypt-1", 1, 2}, {"crypt-2", 17, 18}, {"crypt-3", 17, 18}, {"crypt-4", 18, 19}, {"crypt-5", 19, 20},
    };
    for (const Case& c : cases)
    {
        TutorialController::currentStep = c.standing;
        StartStage(c.key);
        EXPECT_EQ(TutorialController::GetCurrentStep(), c.step) << c.key;
        EXPECT_TRUE(TutorialController::IsActive()) << c.key;
        TutorialController::active = false;
    }
    // The battle tutorial goes under the HUD's tutorial layer.
    TutorialController::currentStep = 1;
    StartStage("crypt-1");
    ASSERT_NE(Spotlight(), nullptr);
    EXPECT_EQ(Spotlight()->get_transform()->get_parent(), m_HudChild->get_transform());
    // A stage whose step is not next, or no tutorial stage, shows nothing.
    TutorialController::currentStep = 17;
    StartStage("crypt-1");
    EXPECT_EQ(TutorialController::GetCurrentStep(), 17);
    StartStage("crypt-9");
    EXPECT_EQ(TutorialController::GetCurrentStep(), 17);
}

TEST_F(TutorialStageTest, BuildingTheTaughtKindsAndStartingTheBattleEndTheirSteps)
{
    GameFlowManager* flow = StartStage("crypt-9");
    flow->SetGold(100000);
    // Free cells of the first sample layout.
    int32_t row = -1;
    int32_t column = -1;
    for (int32_t r = 0; r < m_Board->get_Rows() && row < 0; ++r)
        for (int32_t c = 0; c < m_Board->get_Columns(); ++c)
            if (game::Tile* tile = m_Board->GetTile(r, c);
                tile != nullptr && tile->walkable && tile->trap == nullptr)
            {
                row = r;
                column = c;
                break;
            }
    ASSERT_GE(row, 0);

    TutorialController::focusTarget = MakeCard(8);
    TutorialController::currentStep = 12;
    TutorialController::StartStep(13, nullptr);
    flow->BuildTrap(row, column, 0, 0);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 13) << "another kind";
    ASSERT_NE(flow->BuildTrap(row, column + 1, 8, 0), nullptr);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 14);

    TutorialController::currentStep = 16;
    flow->BuildTrap(row + 1, column, 0, 0);
    EXPECT_EQ(TutorialController::GetCurrentStep(), 17);

    EXPECT_TRUE(flow->StartBattle());
    EXPECT_EQ(TutorialController::GetCurrentStep(), 17);
    EXPECT_FALSE(TutorialController::IsActive());
    EXPECT_EQ(SavedStep(), 17);
}

} // namespace
} // namespace TutorialStageTests
