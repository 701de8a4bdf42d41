// The stage start's set-up steps beyond resources: the tile set's backdrop
// over the board, the camera on the board and the spell the stage begins
// with.
#include <gtest/gtest.h>

#include "game/board/BoardOverlay.h"
#include "game/board/FieldCamera.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TilesetInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/flow/GameGlobals.h"
#include "game/player/UserDataManager.h"
#include "game/spells/SpellState.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/flow/StageFlowScene.h"

using game::GameFlowManager;
using game::UserDataManager;
using System::String;

namespace StageStartTests
{
namespace
{

// Starts a stage on the inherited flow scene and checks what the start leaves in the backdrop
// overlay, the field camera and the equipped spell. Each test makes its stage first, then writes
// the records and saved values the start will read, and only then starts the flow. The data
// repository and the user data are reached through statics, so tests that run several cases in a
// loop drop the stage record at the end of each pass.
class StageStartTest : public StageFlowScene
{
protected:
    void SetBackdrop(const char* a, const char* b)
    {
        game::TilesetInfo* tiles =
            game::DataRepository::GetTilesetInfo(String::New(game::LevelLayout::kDefaultTileset));
        // A fatal assertion in a helper returns only from the helper, so the calling test carries
        // on; here it keeps the two writes below off a null record.
        ASSERT_NE(tiles, nullptr);
        // Assigning by key replaces an earlier value, so the helper can be called again on the
        // same tile set without a duplicate key error.
        tiles->fluid->set_Item(String::New(game::TilesetInfo::kBackdropAKey), String::New(a));
        tiles->fluid->set_Item(String::New(game::TilesetInfo::kBackdropBKey), String::New(b));
    }

    // Puts a spell in the repository whose unlock condition names a player level and nothing else,
    // replacing the record the spell had.
    void AddSpell(int32_t spell, int32_t level)
    {
        auto* info = pravik::New<game::SpellInfo>();
        info->unlockCondition = pravik::New<game::UnlockCondition>();
        info->unlockCondition->level = level;
        game::DataRepository::Instance->spells->set_Item(game::SpellType(spell), info);
    }

    // A member rather than a local, so that the callbacks given to StartFlowWith reach it through
    // this.
    game::BoardOverlay* m_Overlay = nullptr;
};

TEST_F(StageStartTest, ATileSetWithABackdropCoversTheBoardWithIt)
{
    MakeStage(0, 1);
    SetBackdrop("b", "c");
    // The overlay is the flow's scene reference, set before the start.
    TavroEngine::GameObject* object = MakeGameObject("Backdrop");
    m_Overlay = object->AddComponent<game::BoardOverlay>();
    // Both layers are attached with index 0, so the 1 and 2 expected after the start must come
    // from the names "b" and "c".
    auto* a =
        game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(DrawnPrefab("LayerA"), m_Collection, 0);
    auto* b =
        game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(DrawnPrefab("LayerB"), m_Collection, 0);
    m_Overlay->layerA = a->get_gameObject();
    m_Overlay->layerB = b->get_gameObject();
    // Hidden beforehand, so that finding it active below proves the start showed it.
    object->SetActive(false);
    StartFlowWith([this](GameFlowManager* flow) { flow->boardBackground = m_Overlay; });

    EXPECT_TRUE(m_Stage->backgroundShown);
    EXPECT_TRUE(object->get_activeSelf());
    EXPECT_EQ(a->GetSpriteIndex(), 1); // "b" of the scene's collection
    EXPECT_EQ(b->GetSpriteIndex(), 2); // "c"
    // 5 x 5 cells of 0.24, the overlay centred on them.
    EXPECT_NEAR(a->GetDimensions().x, 120.0f, 1e-3f);
    // Five cells of 0.24 make 1.2, and the size reads 120, so a layer's dimensions count 100 to
    // one unit of the scene.
    EXPECT_NEAR(b->GetDimensions().y, 120.0f, 1e-3f);
    EXPECT_NEAR(object->get_transform()->get_localPosition().x, 0.6f, 1e-5f);
}

TEST_F(StageStartTest, WithoutABackdropTheOverlayIsPutAway)
{
    for (bool named : {false, true})
    {
        MakeStage(0, 1);
        // Two ways to have no backdrop: the first pass removes the first name's key, the second
        // keeps the key with an empty text. The "c" beside it shows that a second name alone is
        // not enough.
        if (named)
            SetBackdrop("", "c"); // an empty first name means none
        else
            game::DataRepository::GetTilesetInfo(String::New(game::LevelLayout::kDefaultTileset))
                ->fluid->Remove(String::New(game::TilesetInfo::kBackdropAKey));
        TavroEngine::GameObject* object = MakeGameObject("Backdrop");
        m_Overlay = object->AddComponent<game::BoardOverlay>();
        StartFlowWith([this](GameFlowManager* flow) { flow->boardBackground = m_Overlay; });
        EXPECT_FALSE(m_Stage->backgroundShown) << named;
        EXPECT_FALSE(object->get_activeSelf()) << named;
        // The display option that shows the background object is refused.
        m_Stage->displayObjectB = MakeGameObject("Shown");
        // The object is active when false is passed, so its staying active shows that the call
        // changed nothing.
        m_Stage->ApplyDisplayFlagB(false);
        EXPECT_TRUE(m_Stage->displayObjectB->get_activeSelf()) << named;
        game::DataRepository::Instance->stages->Remove(m_StageInfo);
    }
}

TEST_F(StageStartTest, TheCameraIsSetOnTheBoardWithItsBottomMarginAndCentred)
{
    MakeStage(0, 1);
    StartFlow();
    // 5 x 5 cells of 0.24: a level 1.2 square, narrower than the view, with
    // five cells of margin and 0.12 more below.
    EXPECT_NEAR(m_Camera->levelSize.x, 1.2f, 1e-5f);
    EXPECT_NEAR(m_Camera->levelSize.y, 1.2f, 1e-5f);
    // Five cells of margin are 1.2 in all, 0.6 on each side: x runs from -0.6 to 1.2 + 0.6 = 1.8.
    // The extra 0.12 goes to the bottom alone, which gives -0.72 there and leaves the top at 1.8.
    EXPECT_NEAR(m_Camera->boundsMin.x, -0.6f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMin.y, -0.72f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.x, 1.8f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.y, 1.8f, 1e-5f);
    // Centred, then held on the level's middle by the pan's limits (the
    // view counts from the padded level's corner, 0.96 and 0.72 out).
    EXPECT_NEAR(m_Camera->position.x, 0.6f + 0.96f, 1e-5f);
    // The level's middle, 0.6, lies 0.72 + 0.6 = 1.32 above the lower bound of -0.72.
    EXPECT_NEAR(m_Camera->position.y, 0.6f + 0.72f, 1e-5f);
    EXPECT_FALSE(m_Camera->get_IsMoving());
}

TEST_F(StageStartTest, TheSavedSpellIsEquippedOnlyWhileItIsUnlocked)
{
    struct Case
    {
        int32_t saved;
        int32_t requiredLevel; // 0: no record for the spell
        bool locks;
        int32_t equipped;
    };
    // The value 8 means no spell. In order: level 1 is reached and spell 3 stays; level 5 is not
    // and it is dropped; with the locks off level 5 does not matter; a spell without a record is
    // dropped; and 8 stays 8.
    for (Case c : {Case{3, 1, true, 3}, Case{3, 5, true, 8}, Case{3, 5, false, 3}, Case{3, 0, true, 8},
                   Case{8, 1, true, 8}})
    {
        MakeStage(0, 1);
        // Both branches settle the record, so a pass does not depend on what an earlier one wrote
        // for the same spell.
        if (c.requiredLevel > 0)
            AddSpell(c.saved, c.requiredLevel);
        else
            game::DataRepository::Instance->spells->Remove(game::SpellType(c.saved));
        game::GameGlobals::progressionLocks = c.locks;
        UserDataManager::get_Unlocks()->set_SelectedSpell(c.saved);
        StartFlow();
        EXPECT_EQ(UserDataManager::get_Unlocks()->get_SelectedSpell(), c.equipped)
            << c.requiredLevel << c.locks;
        // The cooldown exists exactly when a spell is equipped, so it has to agree with the saved
        // value in each case.
        EXPECT_EQ(m_Stage->get_SpellCooldown() != nullptr, c.equipped != 8) << c.requiredLevel << c.locks;
        game::DataRepository::Instance->stages->Remove(m_StageInfo);
    }
    // The flag is static and outlives the test; setting it here keeps the end state independent of
    // which case runs last.
    game::GameGlobals::progressionLocks = true;
}

TEST_F(StageStartTest, TheSpellTutorialStageLendsTheFirstSpellUntilItIsWon)
{
    AddSpell(0, 1);
    // -1 stands for a stage with no result, 0 for a result without gems and 1 for a win. The order
    // matters: the passes share one stage id, so a result recorded earlier would still be there if
    // -1 came later.
    for (int32_t gems : {-1, 0, 1})
    {
        MakeStage(0, 1);
        m_StageInfo->uniqueID =
            String::New(GameFlowManager::kTutorialStages[GameFlowManager::kSpellTutorialSelector]);
        if (gems >= 0)
            UserDataManager::get_Progress()->RecordStageResult(m_StageInfo->uniqueID, gems, 10, 0, false);
        // Nothing is equipped before the start, so a 0 afterwards can only be the lent spell.
        UserDataManager::get_Unlocks()->set_SelectedSpell(8);
        StartFlow();
        // A recorded result with no gems does not count as won, so the spell is lent in that pass
        // too.
        const bool lent = gems < 1;
        EXPECT_EQ(UserDataManager::get_Unlocks()->get_SelectedSpell(), lent ? 0 : 8) << gems;
        EXPECT_EQ(m_Stage->get_SpellCooldown() != nullptr, lent) << gems;
        game::DataRepository::Instance->stages->Remove(m_StageInfo);
    }
}

} // namespace
} // namespace StageStartTests
