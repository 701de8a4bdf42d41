// The stage's camera as the flow drives it: set up on the board with the
// build bar's margin below and centred at the start, shaken when a unit
// reaches an exit.
#include <gtest/gtest.h>

#include "game/board/FieldCamera.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/flow/StageFlowScene.h"

namespace StageCameraTests
{
namespace
{

class StageCameraTest : public StageFlowScene
{
};

TEST_F(StageCameraTest, TheStageStartSetsTheCameraUpOnTheBoardAndCentresIt)
{
    MakeStage(0, 1);
    StartFlow();
    // A 5 x 5 board: 1.2 x 1.2, five cells of bounds around it, 0.12 more
    // below for the build bar.
    EXPECT_NEAR(m_Camera->boundsMin.x, -0.6f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMin.y, -0.72f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.x, 1.8f, 1e-5f);
    EXPECT_NEAR(m_Camera->boundsMax.y, 1.8f, 1e-5f);
    // Narrower and lower than the view: pinned at half the padded level.
    const TavroEngine::Vector3 view = m_Camera->view->get_localPosition();
    EXPECT_NEAR(view.x, 1.56f, 1e-5f);
    EXPECT_NEAR(view.y, 1.32f, 1e-5f);
}

TEST_F(StageCameraTest, AUnitAtAnExitShakesTheCamera)
{
    MakeStage(0, 1);
    StartFlow();
    m_Camera->vignette =
        game::px2dBaseSprite::AttachSprite<game::px2dSprite>(MakeGameObject("Vignette"), m_Collection, 0);
    m_Stage->OnUnitRemoved(kKillType, true, game::GameFlowManager::kRemovedAtExit, -1, 1, 0.0f, 0.0f);
    EXPECT_EQ(m_Camera->vignette->GetColor(), TavroEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_Stage->get_Lives(), 19);
}

} // namespace
} // namespace StageCameraTests
