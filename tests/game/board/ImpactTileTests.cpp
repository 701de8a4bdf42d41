// Impact tiles on a real board with live units: a unit knocked into one at
// 0.3 board units a second or faster dies with reason 7; a walking one, a
// slow one and a dead one do not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/Tile.h"
#include "game/player/UserDataManager.h"
#include "managed/engine/physics/Collision.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/units/UnitScene.h"

namespace ImpactTileTests
{
namespace
{
using game::Unit;
using TavroEngine::Vector2;

class ImpactTiles : public UnitScene
{
protected:
    void SetUp() override
    {
        UnitScene::SetUp();
        ASSERT_TRUE(BuildBoard({"11111111", "a0000007", "10000001", "11111111"}, R"([["a", "7"]])"));
        game::UserDataManager::Instance = pravik::New<game::UserDataManager>();
    }
    void TearDown() override
    {
        game::UserDataManager::Instance = nullptr;
        UnitScene::TearDown();
    }
    // The contact of the unit's collider with the tile.
    static TavroEngine::Collision2D* ContactOf(Unit* unit)
    {
        auto* collision = pravik::New<TavroEngine::Collision2D>();
        collision->m_Collider = unit->GetComponent<TavroEngine::Collider2D>();
        collision->m_Rigidbody = unit->GetComponent<TavroEngine::Rigidbody2D>();
        return collision;
    }
};

TEST_F(ImpactTiles, KillOnlyUnitsThrownIntoThemFastEnough)
{
    const struct
    {
        int32_t state;
        float speed;
        bool dies;
    } cases[] = {{Unit::kKnocked, 0.29f, false},
                 {Unit::kKnocked, 0.3f, true},
                 {Unit::kWalking, 1.0f, false},
                 {Unit::kKnocked, 2.0f, true}};
    for (const auto& c : cases)
    {
        Unit* unit = Spawn((2 + 0.5f) * 0.24f, (1 + 0.5f) * 0.24f);
        unit->state = c.state;
        unit->measuredSpeed = c.speed;
        const size_t reports = GameTests::RecordingFlow::s_Reports.size();
        game::ImpactTile::HandleContact(ContactOf(unit));
        EXPECT_EQ(unit->get_IsDead(), c.dies) << c.state << " " << c.speed;
        if (c.dies)
        {
            ASSERT_EQ(GameTests::RecordingFlow::s_Reports.size(), reports + 1);
            EXPECT_EQ(GameTests::RecordingFlow::s_Reports.back().reason, Unit::kThrownAgainstImpact);
            // Dead already: a second contact reports nothing more.
            game::ImpactTile::HandleContact(ContactOf(unit));
            EXPECT_EQ(GameTests::RecordingFlow::s_Reports.size(), reports + 1);
        }
    }
    // A collision with something that is not a unit does nothing.
    TavroEngine::GameObject* stone = MakeGameObject("stone");
    stone->AddComponent<TavroEngine::CircleCollider2D>();
    auto* wall = pravik::New<TavroEngine::Collision2D>();
    wall->m_Collider = stone->GetComponent<TavroEngine::Collider2D>();
    game::ImpactTile::HandleContact(wall);
}

} // namespace
} // namespace ImpactTileTests
