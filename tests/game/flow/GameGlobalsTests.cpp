// The game's constants and small operations: the table the static
// constructor fills, the rounding, the star rating against the lives and
// the bonus, the side masks and the effect groups.
#include <gtest/gtest.h>

#include <cmath>

#include "game/data/DataRepository.h"
#include "game/flow/GameGlobals.h"
#include "game/player/UserDataManager.h"
#include "tests/game/flow/FlowScene.h"

namespace GameGlobalsTests
{
namespace
{
using game::GameGlobals;
using game::ModeType;
using game::UserDataManager;

// A mask has bit n set for layer n: 8192 is 1 << 13, 262144 is 1 << 18, and 4194336 joins layers 5
// and 22 (32 + 4194304). The grid agrees with the view: 4.8 / 0.24 gives 20 columns, and 2.7 /
// 0.24 = 11.25 gives 11 whole rows.
TEST(GameGlobals, TheStaticConstructorSetsTheConstantsAndMasks)
{
    GameGlobals::EnsureConstructed();
    EXPECT_FLOAT_EQ(GameGlobals::viewWidth, 4.8f);
    EXPECT_FLOAT_EQ(GameGlobals::viewHeight, 2.7f);
    EXPECT_FLOAT_EQ(GameGlobals::tileWidth, 0.24f);
    EXPECT_FLOAT_EQ(GameGlobals::tileHeight, 0.24f);
    EXPECT_FLOAT_EQ(GameGlobals::forceFactor, 0.5f);
    EXPECT_EQ(GameGlobals::gridRows, 11);
    EXPECT_EQ(GameGlobals::gridColumns, 20);
    EXPECT_EQ(GameGlobals::goldPerLevel, 50);
    EXPECT_TRUE(GameGlobals::progressionLocks);
    EXPECT_FALSE(GameGlobals::overlaysHidden);
    EXPECT_EQ(GameGlobals::layerMask13, 8192);
    EXPECT_EQ(GameGlobals::layerMask14, 16384);
    EXPECT_EQ(GameGlobals::layerMaskSide1, 32768);
    EXPECT_EQ(GameGlobals::layerMaskSide2, 262144);
    EXPECT_EQ(GameGlobals::uiLayerMask, 4194336);
    EXPECT_EQ(GameGlobals::layerMask23And24, 25165824);
    EXPECT_EQ(GameGlobals::specialIdA, 5000);
    EXPECT_EQ(GameGlobals::specialIdB, 5001);

    // The index turns clockwise by quarters, with y upwards: down, left, up, right.
    ASSERT_EQ(GameGlobals::directions->get_Count(), 4);
    EXPECT_FLOAT_EQ(GameGlobals::directions->get_Item(0).y, -1.0f);
    EXPECT_FLOAT_EQ(GameGlobals::directions->get_Item(1).x, -1.0f);
    EXPECT_FLOAT_EQ(GameGlobals::directions->get_Item(2).y, 1.0f);
    EXPECT_FLOAT_EQ(GameGlobals::directions->get_Item(3).x, 1.0f);

    ASSERT_EQ(GameGlobals::textTables->get_Count(), 2);
    EXPECT_EQ(GameGlobals::textTables->get_Item(1)->get_Count(), 7);
}

// Sizes are matched by position, so a group moved or inserted in the middle fails here even when
// its own members are right.
TEST(GameGlobals, TheEffectGroupsHoldTheirMembersInOrder)
{
    GameGlobals::EnsureConstructed();
    const int32_t sizes[] = {5, 6, 13, 7, 9, 5, 3, 2, 3, 4, 1, 3, 11, 6, 3, 3, 3, 2, 4, 5, 3};
    ASSERT_EQ(GameGlobals::sfxGroups->get_Count(), GameGlobals::kSfxGroupCount);
    int32_t index = 0;
    int32_t total = 0;
    for (auto group : *GameGlobals::sfxGroups)
    {
        EXPECT_EQ(group.value->get_Count(), sizes[index]) << index;
        if (sizes[index] == 1)
        {
            EXPECT_TRUE(System::String::Equals(group.value->get_Item(0), group.key));
        }
        total += group.value->get_Count();
        ++index;
    }
    EXPECT_EQ(total, 101); // the sizes as listed
}

// Null, empty and unknown names are tried apart, since a lookup may treat a null key differently
// from an absent one.
TEST(GameGlobals, AGroupSoundWithNoSuchGroupPlaysNothingAndThrowsNothing)
{
    GameGlobals::EnsureConstructed();
    EXPECT_NO_THROW(GameGlobals::PlayGroupSfxAt(nullptr, 0.0f, 0.0f));
    EXPECT_NO_THROW(GameGlobals::PlayGroupSfxAt(System::String::New(""), 0.0f, 0.0f));
    EXPECT_NO_THROW(GameGlobals::PlayGroupSfxAt(System::String::New("no such group"), 1.0f, 1.0f));
}

// The half cent is added to negative values too, so they move towards zero: -1.234 + 0.005 =
// -1.229, cut to -1.22, while 1.234 becomes 1.239 and is cut to 1.23.
TEST(GameGlobals, RoundingAddsHalfACentAndCutsTowardZero)
{
    EXPECT_FLOAT_EQ(GameGlobals::Round2(1.234f), 1.23f);
    EXPECT_FLOAT_EQ(GameGlobals::Round2(-1.234f), -1.22f);
    EXPECT_FLOAT_EQ(GameGlobals::Round2(2.0f), 2.0f);
    // Single precision decides the half: 1.235 + 0.005 lands where it lands.
    const float expected = std::trunc((1.235f + 0.005f) * 100.0f) / 100.0f;
    EXPECT_FLOAT_EQ(GameGlobals::Round2(1.235f), expected);
}

// Sides 1 and 2 have a bit each, and the 0 and -3 tried here give both: 32768 + 262144 = 294912.
// RotateMask4 shifts four bits up and wraps the top one round, so 1000 by one step becomes 0001.
TEST(GameGlobals, MasksOfSidesAndRotations)
{
    EXPECT_EQ(GameGlobals::LayerMaskForSide(1), 32768);
    EXPECT_EQ(GameGlobals::LayerMaskForSide(2), 262144);
    EXPECT_EQ(GameGlobals::LayerMaskForSide(0), 294912);
    EXPECT_EQ(GameGlobals::LayerMaskForSide(-3), 294912);
    EXPECT_EQ(GameGlobals::RotateMask4(0b0001, 1), 0b0010);
    EXPECT_EQ(GameGlobals::RotateMask4(0b1000, 1), 0b0001);
    EXPECT_EQ(GameGlobals::RotateMask4(0b0110, 0), 0b0110);
    // Not a test of parity, as 7 answers false.
    EXPECT_TRUE(GameGlobals::IsOddKind(5));
    EXPECT_FALSE(GameGlobals::IsOddKind(7));
    EXPECT_EQ(GameGlobals::OffsetId2000(7), 2007);
}

class StarsScene : public FlowScene
{
protected:
    void SetUp() override
    {
        FlowScene::SetUp();
        Publish();
        // A fatal failure in SetUp makes Google Test skip the test body, so no rating is checked
        // without the sample data.
        ASSERT_NE(game::DataRepository::get_Instance(), nullptr);
        UserDataManager::get_Instance();
    }
};

// Without the bonus the limits are 20 x 0.95 = 19 for three stars and half of 20 for two; fewer
// lives give one star, and none gives no star.
TEST_F(StarsScene, StarsFollowTheLivesAgainstTwentyAndTheLifeBonus)
{
    struct Case
    {
        int32_t lives;
        int32_t stars;
    };
    for (Case c : {Case{20, 3}, Case{19, 3}, Case{18, 2}, Case{10, 2}, Case{9, 1}, Case{1, 1}, Case{0, 0}})
        EXPECT_EQ(GameGlobals::GetStars(c.lives), c.stars) << c.lives;

    // The first bonus (50 lives a level in the sample) raises the maximum to
    // 70: 70 x 0.95 = 66.5 rounds to the even 66 for three stars; 35 for two.
    UserDataManager::get_Upgrades()->SetBonusLevel(0, 2);
    EXPECT_EQ(GameGlobals::GetStars(65), 2);
    EXPECT_EQ(GameGlobals::GetStars(66), 3);
    EXPECT_EQ(GameGlobals::GetStars(34), 1);
    EXPECT_EQ(GameGlobals::GetStars(35), 2);
}

// Casual fixes one star and Swarm three, even with no lives left. Casual goes off before Swarm
// goes on, so that each is rated alone.
TEST_F(StarsScene, TheFirstTwoRunesFixTheRating)
{
    game::UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    unlocks->SetModeActive(ModeType::Casual, true);
    EXPECT_EQ(GameGlobals::GetStars(20), 1);
    EXPECT_EQ(GameGlobals::GetStars(0), 1);
    unlocks->SetModeActive(ModeType::Casual, false);
    unlocks->SetModeActive(ModeType::Swarm, true);
    EXPECT_EQ(GameGlobals::GetStars(0), 3);
}

} // namespace
} // namespace GameGlobalsTests
