// The chain lightning trap on the 5 x 5 board with real 2-D physics: what it
// sees past walls, the chain's length and order, charges and the tier-4
// burn.
#include <gtest/gtest.h>

#include <vector>

#include "game/traps/ChainLightningTrap.h"
#include "game/units/ShockLink.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/traps/TrapScene.h"

namespace ChainLightningTests
{
namespace
{
using game::ChainLightningTrap;
using TavroEngine::Vector2;

// Fixture for the chain tests. Targets start at 100 points, so a strike's victims can be read from
// their health as well as from the list that Strike returns.
class ChainLightningScene : public TrapScene
{
protected:
    // Makes the prefab and places the trap in the middle of the board. With the bonus of 5, a
    // struck target goes from 100 to 95.
    ChainLightningTrap* PlaceLightning()
    {
        MakeTrapPrefab<ChainLightningTrap>();
        auto* trap = static_cast<ChainLightningTrap*>(Place(2, 2));
        trap->damageBonus = 5.0f;
        return trap;
    }
    game::Unit* Target(float x, float y)
    {
        game::Unit* unit = MakeUnit(x, y);
        unit->maxHP = unit->hp = 100.0f;
        return unit;
    }
    // Any loss counts, so this is valid only for units made by Target, which start at exactly 100.
    static bool Hit(game::Unit* unit) { return unit->get_HP() < 100.0f; }
};

TEST_F(ChainLightningScene, ChainThreeAmongFiveUnitsHitsThreeEachTheNearestToTheLast)
{
    ChainLightningTrap* trap = PlaceLightning();
    const float x = trap->get_X(), y = trap->get_Y();
    // In the area below the trap: the nearest first; then the chain's
    // nearest from each victim, out of the area too.
    game::Unit* first = Target(x, y - 0.1f);
    game::Unit* second = Target(x + 0.3f, y - 0.1f);
    // Lies 0.35 from the first victim, while the second lies 0.3 away, so the chain goes sideways.
    // From the second it is about 0.46 away against 0.3 for the third, so it is passed over again.
    game::Unit* farInArea = Target(x, y - 0.45f);
    game::Unit* third = Target(x + 0.6f, y - 0.1f);
    game::Unit* fifth = Target(x + 0.9f, y - 0.1f);
    auto* struck = trap->Strike();
    ASSERT_EQ(struck->get_Count(), 3);
    EXPECT_EQ(struck->get_Item(0), first);
    EXPECT_EQ(struck->get_Item(1), second);
    EXPECT_EQ(struck->get_Item(2), third);
    EXPECT_FALSE(Hit(farInArea));
    EXPECT_FALSE(Hit(fifth));
    EXPECT_FLOAT_EQ(first->get_HP(), 95.0f);
    EXPECT_FALSE(trap->started);

    // Tier 2 chains five, and stops early past 0.8.
    trap->SetTier(1);
    trap->SetTier(2);
    EXPECT_EQ(trap->chainLength, 5);
    // Moved 1.4 from the third unit, beyond the reach of 0.8. The unit deep in the area is about
    // 0.7 from the third and is now taken, so the chain ends at four of its five.
    fifth->get_transform()->set_position(TavroEngine::Vector3(x + 2.0f, y - 0.1f, 0.0f));
    struck = trap->Strike();
    EXPECT_EQ(struck->get_Count(), 4) << "the fifth is out of every victim's reach";
}

TEST_F(ChainLightningScene, AUnitBehindAWallIsNeitherTriggerNorVictim)
{
    ChainLightningTrap* trap = PlaceLightning();
    const float x = trap->get_X(), y = trap->get_Y();
    game::Unit* hidden = Target(x, y - 0.4f);
    TavroEngine::GameObject* wall = MakeGameObject("Wall");
    wall->set_layer(14);
    // The thin box sits halfway between the trap and the unit 0.4 below it, and is wide enough to
    // cut the straight line between them.
    wall->get_transform()->set_position(TavroEngine::Vector3(x, y - 0.2f, 0.0f));
    wall->AddComponent<TavroEngine::BoxCollider2D>()->set_size(Vector2(0.3f, 0.05f));
    EXPECT_FALSE(trap->CanSee(hidden));
    EXPECT_FALSE(trap->HasTargetInArea());
    EXPECT_EQ(trap->GetTargetsInArea()->get_Count(), 0);
    EXPECT_EQ(trap->Strike()->get_Count(), 0);
    EXPECT_FALSE(Hit(hidden));
    // Removing the wall at once, with nothing else moved, shows that it alone hid the unit.
    TavroEngine::Object::DestroyImmediate(wall);
    EXPECT_TRUE(trap->HasTargetInArea());
}

TEST_F(ChainLightningScene, ChargesGrowToFiveAndAClipsEndClearsThem)
{
    ChainLightningTrap* trap = PlaceLightning();
    // Set by hand, because charges are to build up here without a strike having begun.
    trap->started = true;
    Run(7.0, 0.05);
    EXPECT_EQ(trap->charges, 5);
    // The callback is invoked directly instead of playing a clip to its end. It has to clear the
    // timer too, or the next charge would start partly filled.
    trap->OnAnimationCompleted(trap->animator,
                               trap->animator->GetLibrary()->FindClip(System::String::New("idle")));
    EXPECT_EQ(trap->charges, 0);
    EXPECT_EQ(trap->chargeTimer, 0.0f);
}

TEST_F(ChainLightningScene, AtTierFourItBurnsTheAreaEveryThreeTenthsOfASecond)
{
    ChainLightningTrap* trap = PlaceLightning();
    for (int32_t tier = 1; tier <= 4; ++tier)
        trap->SetTier(tier);
    // Without this, strikes of the trap's own would take health as well and hide the small burn.
    trap->autoFire = false;
    game::Unit* unit = Target(trap->get_X(), trap->get_Y() - 0.2f);
    Run(1.0, 0.05);
    // Burns at 0, 0.3, 0.6 and 0.9 s (give or take a frame).
    EXPECT_NEAR(unit->get_HP(), 100.0f - 0.4f, 0.11f);
}

} // namespace

namespace
{

// With a beam prefab in place the damage is delayed: Strike returns its victims stunned but
// unhurt, and each link deals its damage when it ends.
TEST_F(ChainLightningScene, EachBoltIsAShockLinkThatStunsAndDealsTheDamageWhenItEnds)
{
    TavroEngine::GameObject* beam = DrawnPrefab("Shock link");
    beam->AddComponent<game::ShockLink>()->body = MakeGameObject("Body", beam)->get_transform();
    m_Decorator->beamPrefab = beam;
    // The links are created under this root, so its child count tells how many are still running.
    m_Decorator->effectsRoot = MakeGameObject("Effects root")->get_transform();
    ChainLightningTrap* trap = PlaceLightning();
    const float x = trap->get_X(), y = trap->get_Y();
    game::Unit* first = Target(x, y - 0.1f);
    game::Unit* second = Target(x + 0.3f, y - 0.1f);
    ASSERT_EQ(trap->Strike()->get_Count(), 2);
    // The trap's bolt and the chained one: both ends of the chain stunned,
    // no damage until the links end.
    EXPECT_EQ(m_Decorator->effectsRoot->get_childCount(), 2);
    EXPECT_TRUE(first->get_IsStunned());
    EXPECT_TRUE(second->get_IsStunned());
    EXPECT_FALSE(Hit(first));
    EXPECT_FALSE(Hit(second));
    // 0.4 s outlasts the links. Each victim has then lost 5 points once, and the root is empty
    // again.
    Run(0.4, 0.05);
    EXPECT_FLOAT_EQ(first->get_HP(), 95.0f);
    EXPECT_FLOAT_EQ(second->get_HP(), 95.0f);
    EXPECT_EQ(m_Decorator->effectsRoot->get_childCount(), 0);
}

} // namespace
} // namespace ChainLightningTests
