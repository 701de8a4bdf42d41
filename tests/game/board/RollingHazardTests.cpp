// The rolling hazard on the 5 x 5 board with real 2-D physics: its roll
// along a path of cells, the units it touches once each, the explosive,
// gold and plain kinds, projectile hits and its removal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/board/RollingHazard.h"
#include "game/player/AchievementTracker.h"
#include "game/traps/Projectile.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "runtime/physics/Physics2DWorld.h"
#include "tests/game/traps/TrapScene.h"
#include <box2d/b2_world.h>

namespace RollingHazardTests
{
namespace
{
using game::RollingHazard;
using TavroEngine::Vector2;

// Drives hazards by hand: Roll notes each one it makes in m_Rolling, and OnFrame updates those
// still alive. A hazard made without Roll gets no updates here unless the test adds it to the list
// itself.
class RollingHazardScene : public TrapScene
{
protected:
    void TearDown() override
    {
        m_Rolling.clear();
        TrapScene::TearDown();
    }
    void OnFrame() override
    {
        // Removed hazards stay in the list, so each is tested for being alive before its update.
        for (RollingHazard* hazard : m_Rolling)
            if (TavroEngine::Object::op_Implicit(hazard))
                hazard->Update();
    }
    // A hazard of the kind on the cells (row, column) in order.
    RollingHazard* Roll(std::vector<std::pair<int32_t, int32_t>> cells, int32_t kind = RollingHazard::kPlain)
    {
        // The path holds the board's own tiles in the order given; with no cells it is an empty
        // list, not null.
        auto* path = pravik::New<System::Collections::Generic::List<game::GameBehaviour*>>();
        for (auto [row, col] : cells)
            path->Add(m_Board->GetTile(row, col));
        TavroEngine::GameObject* made = MakeGameObject("Hazard");
        auto* hazard = made->AddComponent<RollingHazard>();
        hazard->Init(path, kind);
        m_Rolling.push_back(hazard);
        return hazard;
    }
    // Calls the trigger handler directly, so a touch needs no real overlap and happens exactly as
    // often as the test asks.
    void Touch(RollingHazard* hazard, game::Unit* unit)
    {
        hazard->OnTriggerEnter2D(unit->GetComponent<TavroEngine::Collider2D>());
    }
    // A destroyed object's pointer is not null, so the engine's own conversion to bool has to tell
    // whether it is gone.
    static bool Gone(TavroEngine::Object* o) { return !TavroEngine::Object::op_Implicit(o); }

    std::vector<RollingHazard*> m_Rolling;
};

TEST_F(RollingHazardScene, ItRollsCellToCellTurningThroughCornersAndLeavesAtItsPathsEnd)
{
    RollingHazard* hazard = Roll({{1, 1}, {1, 2}, {2, 2}, {2, 3}});
    // One cell of 0.24 takes 0.048 seconds, the figure the steps below are measured against.
    EXPECT_FLOAT_EQ(hazard->segmentTime, 0.24f / 5.0f);
    EXPECT_FLOAT_EQ(hazard->get_HitPoints(), 10.0f);
    EXPECT_NEAR(hazard->get_X(), 0.36f, 1e-5f);
    // Steps of a known length: the frame's own time less what the step adds.
    auto stepTo = [&](float elapsed)
    {
        // Update adds the frame's time to segmentElapsed; taking it off first makes the segment
        // stand at exactly the elapsed time asked for, wherever the frame before had left it.
        hazard->segmentElapsed = elapsed - TavroEngine::Time::get_deltaTime();
        hazard->Update();
    };
    Frame(0.012);
    // 0.024 of 0.048 seconds is half the segment, so x lies midway between the column centres 0.36
    // and 0.60.
    stepTo(0.024f);
    EXPECT_NEAR(hazard->get_X(), 0.48f, 1e-4f) << "half the first cell";
    EXPECT_NEAR(hazard->get_Y(), 0.36f, 1e-5f);
    EXPECT_NEAR(hazard->get_transform()->get_localEulerAngles().z, 90.0f, 1e-2f) << "rolling right";
    // 0.036 of 0.048 seconds is three quarters of the segment, a quarter past its middle. The
    // heading is then (0.75, 0.25), about 18.4 degrees above rolling right, which gives 108.4 with
    // the 90 added.
    stepTo(0.036f);
    // Past the cell's middle the heading blends a quarter into the turn up.
    EXPECT_NEAR(hazard->get_transform()->get_localEulerAngles().z,
                std::atan2(0.25f, 0.75f) * 57.29578f + 90.0f, 1e-2f);
    // Three segments need 0.144 seconds, about twelve frames; the limit of 40 only stops the loop
    // if the hazard never finishes.
    for (int frame = 0; frame < 40 && !hazard->removing; ++frame)
        Frame(0.012);
    // The centre of the last cell (2, 3): 3.5 and 2.5 cells of 0.24.
    EXPECT_NEAR(hazard->get_X(), 0.84f, 1e-4f);
    EXPECT_NEAR(hazard->get_Y(), 0.60f, 1e-4f);
    EXPECT_TRUE(hazard->removing);
    EXPECT_FALSE(hazard->broken) << "rolling off is no break";
    Frame(0.012);
    EndFrame();
    EXPECT_TRUE(Gone(hazard));
}

TEST_F(RollingHazardScene, ShortPathsAndNoSpeedEndWithoutReadingPastThePath)
{
    RollingHazard* twoCells = Roll({{1, 1}, {1, 2}});
    RollingHazard* oneCell = Roll({{3, 3}});
    // No frame has run yet, so Init itself must have ended this hazard, and the empty one below.
    EXPECT_TRUE(oneCell->removing) << "nothing to roll along";
    EXPECT_NEAR(oneCell->get_X(), 0.84f, 1e-5f);
    RollingHazard* empty = Roll({});
    EXPECT_TRUE(empty->removing);
    std::vector<RollingHazard*> unmoving;
    // Dividing the cell by these speeds would give an infinite or a negative segment time; zero is
    // expected for both.
    for (float speed : {0.0f, -5.0f})
    {
        TavroEngine::GameObject* still = MakeGameObject("Still");
        auto* stuck = still->AddComponent<RollingHazard>();
        // The speed is set before Init, which works out the segment time from it; Roll calls Init
        // at once and leaves no room for this.
        stuck->speed = speed;
        auto* path = pravik::New<System::Collections::Generic::List<game::GameBehaviour*>>();
        path->Add(m_Board->GetTile(0, 0));
        path->Add(m_Board->GetTile(0, 1));
        stuck->Init(path, RollingHazard::kPlain);
        EXPECT_FLOAT_EQ(stuck->segmentTime, 0.0f) << speed;
        m_Rolling.push_back(stuck);
        unmoving.push_back(stuck);
    }
    Frame(0.05);
    for (RollingHazard* stuck : unmoving)
    {
        EXPECT_TRUE(stuck->removing) << "a hazard without a forward speed is done at once";
        EXPECT_NEAR(stuck->get_X(), 0.36f, 1e-5f) << "at the path's end, not beyond it";
    }
    Run(0.1);
    EndFrame();
    for (RollingHazard* h : {twoCells, oneCell, empty, unmoving[0], unmoving[1]})
        EXPECT_TRUE(Gone(h));
}

TEST_F(RollingHazardScene, APlainHazardBreaksAtItsTenthDistinctUnit)
{
    RollingHazard* hazard = Roll({{2, 0}, {2, 4}});
    std::vector<game::Unit*> units;
    for (int i = 0; i < 10; ++i)
        units.push_back(MakeUnit(0.12f + 0.01f * float(i), 0.6f));
    game::Unit* knocked = MakeUnit(0.2f, 0.7f);
    knocked->state = game::Unit::kKnocked;
    Touch(hazard, knocked);
    game::Unit* flyer = MakeUnit(0.2f, 0.7f, 1, 18);
    Touch(hazard, flyer);
    EXPECT_FLOAT_EQ(knocked->get_HP(), 10.0f) << "a knocked unit is rolled past";
    EXPECT_FLOAT_EQ(flyer->get_HP(), 10.0f) << "and so is a flyer";
    for (int i = 0; i < 9; ++i)
    {
        Touch(hazard, units[i]);
        // The second touch by the same unit must cost neither side anything: nine units leave the
        // hazard 10 - 9 = 1 point, and each unit loses 2 once.
        Touch(hazard, units[i]);
    }
    EXPECT_FLOAT_EQ(hazard->get_HitPoints(), 1.0f) << "each unit once";
    EXPECT_FLOAT_EQ(units[0]->get_HP(), 8.0f);
    EXPECT_FALSE(hazard->broken);
    // The tenth unit takes the last hit point.
    Touch(hazard, units[9]);
    EXPECT_TRUE(hazard->broken);
    Frame(0.02);
    EndFrame();
    EXPECT_TRUE(Gone(hazard)) << "a frame after its break";
}

TEST_F(RollingHazardScene, AHazardNotYetSetOnItsCourseRollsIntoNobody)
{
    // Init is never called, so the hazard has no path, and the touch must leave the unit unharmed.
    auto* hazard = MakeGameObject("Standing hazard")->AddComponent<RollingHazard>();
    game::Unit* unit = MakeUnit(0.2f, 0.6f);
    Touch(hazard, unit);
    EXPECT_FLOAT_EQ(unit->get_HP(), 10.0f);
    EXPECT_FALSE(hazard->broken);
}

TEST_F(RollingHazardScene, AnExplosiveHazardBlastsEveryoneCloseAtItsFirstTouchThenBreaks)
{
    // The tracker is used through static calls, so it is reset before and after to keep this
    // test's achievements apart from other tests.
    game::AchievementTracker::Reset();
    RollingHazard* hazard = Roll({{2, 2}, {2, 3}}, RollingHazard::kExplosive);
    const float x = hazard->get_X(), y = hazard->get_Y();
    game::Unit* touched = MakeUnit(x + 0.1f, y);
    game::Unit* near = MakeUnit(x - 0.3f, y);
    game::Unit* far = MakeUnit(x, y + 0.5f);
    game::Unit* flyer = MakeUnit(x, y - 0.1f, 1, 18);
    // A step of zero time lets Box2D take in the new bodies without moving them.
    GetBox2DWorld()->Step(0.0f, 1, 1);
    Touch(hazard, touched);
    // The touched unit pays for the contact (2) and the blast (5); the near one, 0.3 away, only
    // for the blast.
    EXPECT_FLOAT_EQ(touched->get_HP(), 10.0f - 2.0f - 5.0f);
    EXPECT_FLOAT_EQ(near->get_HP(), 5.0f);
    EXPECT_FLOAT_EQ(far->get_HP(), 10.0f) << "beyond 0.36";
    EXPECT_FLOAT_EQ(flyer->get_HP(), 10.0f) << "ground units only";
    EXPECT_TRUE(hazard->broken);
    EXPECT_LT(hazard->get_HitPoints(), 0.0f);
    hazard->Explode();
    EXPECT_FLOAT_EQ(near->get_HP(), 5.0f) << "a broken hazard explodes no more";
    game::AchievementTracker::Reset();
}

TEST_F(RollingHazardScene, AGoldHazardPaysAGoldForEachUnitItTouches)
{
    RollingHazard* hazard = Roll({{2, 0}, {2, 4}}, RollingHazard::kGold);
    const int32_t gold = m_Flow->get_Gold();
    for (int i = 0; i < 3; ++i)
        Touch(hazard, MakeUnit(0.2f + 0.01f * float(i), 0.6f));
    EXPECT_EQ(m_Flow->get_Gold(), gold + 3);
    // Paying gold does not spare the hazard: each touch still costs it one point.
    EXPECT_FLOAT_EQ(hazard->get_HitPoints(), 7.0f);
}

TEST_F(RollingHazardScene, ProjectileHitsWearItDownAndAPiercingShotFliesOn)
{
    RollingHazard* plain = Roll({{2, 0}, {2, 4}});
    plain->get_gameObject()->set_layer(24);
    // Roll adds no collider itself, and the shot's trigger handler below is handed one.
    plain->get_gameObject()->AddComponent<TavroEngine::CircleCollider2D>();
    TavroEngine::GameObject* shotObject = MakeGameObject("Shot");
    shotObject->AddComponent<TavroEngine::Rigidbody2D>();
    auto* shot = shotObject->AddComponent<game::Projectile>();
    shot->hitsStructures = true;
    shot->piercing = true;
    shot->damage = 4.0f;
    shot->Launch(nullptr, 7, Vector2(0.0f, 0.6f), Vector2(1.0f, 0.0f));
    // Unlike a unit's touches, repeated hits by one shot all count: 10 - 2 x 4 = 2.
    for (int i = 0; i < 2; ++i)
        shot->OnTriggerEnter2D(plain->GetComponent<TavroEngine::Collider2D>());
    EXPECT_FLOAT_EQ(plain->get_HitPoints(), 2.0f);
    EXPECT_FALSE(shot->spent) << "a hazard does not stop a piercing shot";
    EXPECT_FALSE(plain->broken);
    plain->TakeHit(4.0f, 0.0f, 0.6f);
    EXPECT_TRUE(plain->broken);
    // Hit points are not held at zero: 2 - 4 leaves -2.
    EXPECT_FLOAT_EQ(plain->get_HitPoints(), -2.0f);

    RollingHazard* explosive = Roll({{3, 0}, {3, 4}}, RollingHazard::kExplosive);
    explosive->TakeHit(0.5f, 0.0f, 0.84f);
    EXPECT_TRUE(explosive->broken) << "its first hit";
    // A hit of 0.5 would leave 9.5 by plain subtraction; an explosive hazard drops to zero
    // whatever the damage.
    EXPECT_FLOAT_EQ(explosive->get_HitPoints(), 0.0f);
}

} // namespace
} // namespace RollingHazardTests
