// The stage's flow manager sets the battle rules up: the skill tables at
// the stage's start, the crowd map emptied then, and its report halves
// swapped once a frame.
#include <gtest/gtest.h>

#include "game/board/CrowdMap.h"
#include "game/units/SkillTargeting.h"
#include "tests/game/flow/StageFlowScene.h"

namespace StageRulesTests
{
namespace
{
using game::CrowdMap;
using game::SkillTargeting;

class StageRules : public StageFlowScene
{
protected:
    void TearDown() override
    {
        for (int32_t kind = 0; kind < SkillTargeting::kSelectorCount; ++kind)
            SkillTargeting::SetSelector(kind, nullptr);
        for (int32_t kind = 0; kind < SkillTargeting::kEffectCount; ++kind)
            SkillTargeting::SetEffect(kind, nullptr);
        CrowdMap::Reset();
        StageFlowScene::TearDown();
    }
};

TEST_F(StageRules, AStageStartFillsTheSkillTablesAndEmptiesTheCrowdAndEachFrameSwapsTheReports)
{
    for (int32_t kind = 0; kind < SkillTargeting::kSelectorCount; ++kind)
        SkillTargeting::SetSelector(kind, nullptr);
    CrowdMap::Reset();
    CrowdMap::Join(1.0f, 1.0f);
    MakeStage(100, 1);
    StartFlow();
    for (int32_t kind = 0; kind < SkillTargeting::kSelectorCount; ++kind)
        EXPECT_NE((*SkillTargeting::selectors)[kind], nullptr) << kind;
    EXPECT_EQ(CrowdMap::Groups()->get_Count(), 0);

    CrowdMap::ReportPosition(0.06f, 1.0f, 1.0f);
    EXPECT_EQ(CrowdMap::ReadCount(), 0);
    Step(0.1);
    EXPECT_EQ(CrowdMap::ReadCount(), 1);
    Step(0.1);
    EXPECT_EQ(CrowdMap::ReadCount(), 0);
}

} // namespace
} // namespace StageRulesTests
