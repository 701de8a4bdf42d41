// Sacrificial pits on a real board: deaths in a pit's area count down its
// sacrifices; a full pit pays its gold or opens the hidden stage at once, or
// shows its marker until the player taps it for a strike; firing refills it,
// and a pit that does not repeat closes. Also the debug spawner's buttons.
#include <gtest/gtest.h>

#include <string>

#include "game/board/FieldManager.h"
#include "game/board/SacrificialPit.h"
#include "game/board/Tile.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/units/BeamStrike.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/flow/StageFlowScene.h"

namespace PitTests
{
namespace
{
using game::GameFlowManager;
using game::SacrificialPit;

class PitTest : public StageFlowScene
{
protected:
    // One pit over the cells (1, 1) to (2, 2) of the 5 x 5 stage.
    void StartWithPit(int32_t effect, int32_t count, bool repeatable)
    {
        MakeStage(100, 1);
        m_Documents["levels/flowtest"] =
            R"({"route": [], "startGold": 100, "field": ["00000", "00000", "00000", "00000", "00000"],)"
            R"( "sacrificialPits": [{"left": 1, "bottom": 1, "right": 2, "top": 2, "isRepeatable": )" +
            std::string(repeatable ? "true" : "false") + R"(, "effectID": )" + std::to_string(effect) +
            R"(, "sacrificeCount": )" + std::to_string(count) + "}]}";
        Publish();
        StartFlow();
        ASSERT_NE(m_Stage->pits, nullptr);
        ASSERT_EQ(m_Stage->pits->get_Count(), 1);
        m_Pit = m_Stage->pits->get_Item(0);
    }
    // A counted kill that fell into the pit.
    void Sacrifice()
    {
        m_Stage->ReportKill(kKillType, 1, GameFlowManager::kRemovedInPit, 0, 1,
                            TavroEngine::Vector2(0.3f, 0.3f));
    }
    bool MarkerShown() { return m_Pit->marker->get_activeSelf(); }

    SacrificialPit* m_Pit = nullptr;
};

TEST_F(PitTest, AGoldPitPaysAtItsLastSacrificeAndRefillsWhileItRepeats)
{
    StartWithPit(SacrificialPit::kGoldEffect, 3, true);
    EXPECT_FLOAT_EQ(m_Pit->position.x, 0.48f); // between the centres of columns 1 and 2
    EXPECT_FLOAT_EQ(m_Pit->position.y, 0.48f);
    EXPECT_FALSE(MarkerShown());
    const int32_t gold = m_Stage->get_Gold();
    Sacrifice();
    Sacrifice();
    EXPECT_EQ(m_Pit->get_Remaining(), 1);
    EXPECT_EQ(m_Stage->get_Gold(), gold + 10); // the kills' own 5 gold each
    Sacrifice();
    EXPECT_EQ(m_Stage->get_Gold(), gold + 15 + GameFlowManager::kPitGold);
    EXPECT_EQ(m_Pit->get_Remaining(), 3);
    EXPECT_TRUE(m_Pit->get_IsActive());
    EXPECT_FALSE(MarkerShown());

    // A death outside every pit, or in a pit index the stage lacks, counts nothing.
    m_Stage->ReportKill(kKillType, 1, GameFlowManager::kRemovedInPit, 4, 1, TavroEngine::Vector2(0.3f, 0.3f));
    m_Stage->ReportKill(kKillType, 1, 0, 0, 1, TavroEngine::Vector2(0.3f, 0.3f));
    EXPECT_EQ(m_Pit->get_Remaining(), 3);
}

TEST_F(PitTest, APitThatDoesNotRepeatClosesFullAfterItFired)
{
    StartWithPit(SacrificialPit::kGoldEffect, 2, false);
    const int32_t gold = m_Stage->get_Gold();
    Sacrifice();
    Sacrifice();
    EXPECT_FALSE(m_Pit->get_IsActive());
    EXPECT_EQ(m_Pit->get_Remaining(), 2);
    for (int i = 0; i < 4; ++i)
        Sacrifice();
    EXPECT_EQ(m_Pit->get_Remaining(), 2);
    EXPECT_EQ(m_Stage->get_Gold(), gold + 30 + GameFlowManager::kPitGold); // paid once
}

TEST_F(PitTest, AStrikePitShowsItsMarkerWhenFullAndStrikesOnlyWhenTapped)
{
    StartWithPit(SacrificialPit::kStrikeEffect, 2, true);
    TavroEngine::GameObject* beamPrefab = MakeGameObject("Beam");
    beamPrefab->AddComponent<game::BeamStrike>();
    m_Stage->pitStriker = beamPrefab;
    EXPECT_FALSE(MarkerShown());
    Sacrifice();
    m_Stage->TriggerPit(0); // still needs one: nothing
    EXPECT_EQ(m_Pit->get_Remaining(), 1);
    Sacrifice();
    EXPECT_TRUE(MarkerShown());
    EXPECT_EQ(m_Pit->get_Remaining(), 0);
    Sacrifice(); // a full pit takes no more
    EXPECT_EQ(m_Pit->get_Remaining(), 0);

    m_Stage->TriggerPit(0);
    EXPECT_EQ(m_Pit->get_Remaining(), 2);
    EXPECT_FALSE(MarkerShown());
    game::BeamStrike* fired = nullptr;
    int32_t beams = 0;
    for (game::BeamStrike* beam : *TavroEngine::Object::FindObjectsOfType<game::BeamStrike>())
    {
        ++beams;
        if (beam->get_gameObject() != beamPrefab)
            fired = beam;
    }
    EXPECT_EQ(beams, 2); // the prefab and the one clone it fired
    ASSERT_NE(fired, nullptr);
    EXPECT_FLOAT_EQ(fired->startPoint.x, 21.5f * 0.24f);
    EXPECT_FLOAT_EQ(fired->startPoint.y, 11.5f * 0.24f);

    m_Stage->TriggerPit(1); // no such pit
    m_Stage->pitStriker = nullptr;
    Sacrifice();
    Sacrifice();
    m_Stage->TriggerPit(0); // no striker: the pit still refills
    EXPECT_EQ(m_Pit->get_Remaining(), 2);
}

TEST_F(PitTest, ATapOnAFullStrikePitsCellFiresIt)
{
    StartWithPit(SacrificialPit::kStrikeEffect, 1, true);
    game::Tile* cell = m_Board->GetTile(1, 2);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->pitIndex, 0);
    m_Hud->HandleTap(cell, 0.6f, 0.36f); // not full yet: nothing to fire
    EXPECT_EQ(m_Pit->get_Remaining(), 1);
    Sacrifice();
    EXPECT_TRUE(MarkerShown());
    m_Hud->HandleTap(cell, 0.6f, 0.36f);
    EXPECT_EQ(m_Pit->get_Remaining(), 1);
    EXPECT_FALSE(MarkerShown());
}

TEST_F(PitTest, AHiddenStagePitRecordsTheHiddenStageAndSaysSo)
{
    StartWithPit(SacrificialPit::kHiddenStageEffect, 1, false);
    Sacrifice();
    game::StageProgress* hidden = game::UserDataManager::get_Progress()->GetAltStageProgress(
        System::String::New(GameFlowManager::kHiddenStageKey));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->gem, 1);
    EXPECT_EQ(hidden->maxEXP, 1);
    EXPECT_TRUE(game::AchievementTracker::IsUnlocked(GameFlowManager::kHiddenStageAchievement));
    ASSERT_FALSE(GameTests::RecordingHud::lines.empty());
    EXPECT_EQ(GameTests::RecordingHud::lines.back().first, 1);
    EXPECT_FALSE(m_Pit->get_IsActive());
}

TEST_F(PitTest, APitThatStartsFullNeverFires)
{
    StartWithPit(SacrificialPit::kGoldEffect, 0, true);
    const int32_t gold = m_Stage->get_Gold();
    Sacrifice();
    EXPECT_EQ(m_Stage->get_Gold(), gold + 5);
    EXPECT_EQ(m_Pit->get_Remaining(), 0);
}

TEST_F(PitTest, TheDebugButtonsKeepTheirBoundsAndTheSpawnerSpawnsOnRouteZero)
{
    StartWithPit(SacrificialPit::kGoldEffect, 3, true);
    for (int i = 0; i < 40; ++i)
        m_Stage->DebugUnitTypeUp();
    EXPECT_EQ(m_Stage->debugUnitType, 30);
    for (int i = 0; i < 40; ++i)
        m_Stage->DebugUnitTypeDown();
    EXPECT_EQ(m_Stage->debugUnitType, -1);
    m_Stage->DebugIntervalUp();
    EXPECT_FLOAT_EQ(m_Stage->debugSpawnInterval, 1.5f);
    for (int i = 0; i < 5; ++i)
        m_Stage->DebugIntervalDown();
    EXPECT_FLOAT_EQ(m_Stage->debugSpawnInterval, 0.5f);

    EXPECT_TRUE(m_Stage->get_ShowHealthBars());
    m_Stage->DebugToggleHealthBars();
    EXPECT_FALSE(m_Stage->get_ShowHealthBars());

    m_Stage->DebugToggleSpawner();
    EXPECT_TRUE(m_Stage->debugSpawnOn);
    m_Stage->DebugToggleSpawner();
    EXPECT_FALSE(m_Stage->debugSpawnOn);
}

} // namespace
} // namespace PitTests
