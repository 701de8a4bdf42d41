// The vortex and the spread shot on the 5 x 5 board with real 2-D physics:
// tier values, the pull and its end blast, the fan of shots and the instant
// reload.
#include <gtest/gtest.h>

#include "game/player/AchievementTracker.h"

#include <vector>

#include "game/traps/VortexTrap.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "runtime/physics/Physics2DWorld.h"
#include "tests/game/traps/TrapScene.h"
#include <box2d/b2_world.h>

namespace GameTests
{
// Keeps every shot's start point, in launch order.
class RecordedSpreadShot final : public game::SpreadShotTrap
{
    PRAVIK_OBJECT(RecordedSpreadShot, game::SpreadShotTrap)
public:
    void Ctor() { game::SpreadShotTrap::Ctor(); }
    // The base call has launched the shot by the time it returns, so its start can be read at
    // once. It is copied here because a later launch of the same shot would overwrite it. The cast
    // relies on the scene's projectile prefab carrying a RecordingProjectile.
    game::Projectile* SpawnProjectile(int32_t prefabId, TavroEngine::Vector2 offset, int32_t extra) override
    {
        game::Projectile* shot = game::SpreadShotTrap::SpawnProjectile(prefabId, offset, extra);
        s_Starts.push_back(static_cast<RecordingProjectile*>(shot)->launchedFrom);
        return shot;
    }
    // Static because the board makes a new trap for each case and the test reads the starts
    // without going through one. It must be cleared before each volley.
    static std::vector<TavroEngine::Vector2> s_Starts;
};
std::vector<TavroEngine::Vector2> RecordedSpreadShot::s_Starts;

namespace
{
pravik::MethodInfo kRecordedSpreadMethods[] = {
    PRAVIK_CTOR(RecordedSpreadShot, game::kPublicMethod),
    PRAVIK_METHOD(RecordedSpreadShot, SpawnProjectile, game::kVirtualMethod),
};
} // namespace
PRAVIK_DEFINE_CLASS(RecordedSpreadShot, {.image = game::kGameImage,
                                         .nameSpace = "GameTests",
                                         .name = "RecordedSpreadShot",
                                         .methods = kRecordedSpreadMethods});
} // namespace GameTests

namespace VortexSpreadTests
{
namespace
{
using game::SpreadShotTrap;
using game::VortexTrap;
using TavroEngine::Vector2;

class VortexScene : public TrapScene
{
protected:
    // A unit with a body of its own, as the pull and the blast push it.
    game::Unit* MakeBodiedUnit(float x, float y)
    {
        game::Unit* unit = MakeUnit(x, y);
        // Set by hand because StillUnit's Start is empty and will not fill the field in.
        unit->body = unit->get_gameObject()->AddComponent<TavroEngine::Rigidbody2D>();
        return unit;
    }
    // One 0.02 s step with 8 velocity and 3 position iterations. Box2D turns a force into velocity
    // only during a step, so a test must call this before it reads the effect of a pull.
    void StepPhysics() { GetBox2DWorld()->Step(0.02f, 8, 3); }
};

// Each case starts from a freshly placed trap, so tiers do not pile up between cases. Tier 1 takes
// force from 200 to 400 and glow from 1 to 1.5, tier 2 takes duration from 2 to 3, and tier 3
// changes none of the three.
TEST_F(VortexScene, TiersSetOnlyTheirOwnValues)
{
    const struct
    {
        std::vector<int32_t> tiers;
        float force, duration, glow;
    } cases[] = {
        {{}, 200.0f, 2.0f, 1.0f},     {{1}, 400.0f, 2.0f, 1.5f},       {{2}, 200.0f, 3.0f, 1.0f},
        {{1, 2}, 400.0f, 3.0f, 1.5f}, {{1, 2, 3}, 400.0f, 3.0f, 1.5f},
    };
    // Must precede Place: it puts a VortexTrap in the kind-5 slot, which is what makes the cast
    // below valid.
    MakeTrapPrefab<VortexTrap>();
    for (const auto& c : cases)
    {
        auto* vortex = static_cast<VortexTrap*>(Place(2, 2));
        for (int32_t tier : c.tiers)
            vortex->SetTier(tier);
        EXPECT_EQ(vortex->pullForce, c.force) << c.tiers.size();
        EXPECT_EQ(vortex->pullDuration, c.duration) << c.tiers.size();
        EXPECT_EQ(vortex->glowScale, c.glow) << c.tiers.size();
        // Frees the cell and ends the frame, so the next case can place its trap on the same spot.
        m_Board->RemoveOccupant(2, 2);
        EndFrame();
    }
}

TEST_F(VortexScene, ThePullDrawsTheUnitsInForItsDurationAndAnEmptyAreaStillRuns)
{
    MakeTrapPrefab<VortexTrap>();
    auto* vortex = static_cast<VortexTrap*>(Place(2, 2, 1));
    vortex->autoFire = false; // only the test's activations pull
    const float x = vortex->get_X(), y = vortex->get_Y();
    // No count can be -1, so a later 0 proves that a pull frame ran and found nobody, while an
    // unchanged -1 proves that none ran.
    vortex->heldReported = -1;
    // Called directly in place of the activation clip's event frame, so the pull begins at a known
    // moment.
    vortex->OnAnimationEvent(nullptr, nullptr, 0);
    Frame(0.05);
    EXPECT_EQ(vortex->heldReported, 0) << "an empty area reports no unit";

    game::Unit* unit = MakeBodiedUnit(x - 0.2f, y);
    Frame(0.05);
    EXPECT_EQ(vortex->heldReported, 1);
    StepPhysics();
    const Vector2 pulled = unit->body->get_velocity();
    // 200 a second over the frame's 0.05 s, as a force through one 0.02 s step.
    EXPECT_NEAR(pulled.x, 200.0f * 0.05f * 0.02f / unit->body->get_mass(), 1e-4f) << "toward the trap";

    // The pull ends after its 2 s (on the frame past them); a new activation
    // starts another.
    Run(2.1);
    // By now 0.05 + 0.05 + 2.1 = 2.2 s have passed since the activation. The unit's count is wiped
    // so that a pull still running would show itself in the next frame.
    vortex->heldReported = -1;
    Frame(0.05);
    EXPECT_EQ(vortex->heldReported, -1);
    vortex->OnAnimationEvent(nullptr, nullptr, 0);
    Frame(0.05);
    EXPECT_EQ(vortex->heldReported, 1);
    // This second pull has used 0.05 s of its 2 s, so running out of time cannot explain the
    // silent frame that follows.
    vortex->Disable(1.0f);
    vortex->heldReported = -1;
    Frame(0.05);
    EXPECT_EQ(vortex->heldReported, -1) << "disabling stops the pull at once";
}

TEST_F(VortexScene, APullFrameHoldingTwentyUnitsEarnsTheHeldUnitsAchievement)
{
    using game::AchievementId;
    using game::AchievementTracker;
    // The tracker's state is static: it is reset here against earlier tests and again at the end
    // for later ones.
    AchievementTracker::Reset();
    MakeTrapPrefab<VortexTrap>();
    auto* vortex = static_cast<VortexTrap*>(Place(2, 2, 1));
    vortex->autoFire = false;
    // Nineteen units, one short of the goal, stacked 0.002 apart; the last is 18 x 0.002 = 0.036
    // above the first, so they all fit in the area. They have no bodies, so the pull does not move
    // them.
    for (int i = 0; i < 19; ++i)
        MakeUnit(vortex->get_X() - 0.2f, vortex->get_Y() + 0.002f * float(i));
    vortex->OnAnimationEvent(nullptr, nullptr, 0);
    Frame(0.05);
    ASSERT_EQ(vortex->heldReported, 19);
    EXPECT_FALSE(AchievementTracker::IsUnlocked(int32_t(AchievementId::HeldUnits)));
    // The twentieth joins while the same pull is running, so the count is taken anew in each frame
    // and not fixed at the activation.
    MakeUnit(vortex->get_X() - 0.2f, vortex->get_Y() - 0.01f);
    Frame(0.05);
    ASSERT_EQ(vortex->heldReported, 20);
    EXPECT_TRUE(AchievementTracker::IsUnlocked(int32_t(AchievementId::HeldUnits)));
    AchievementTracker::Reset();
}

TEST_F(VortexScene, AtTierThreeThePullEndsFlingingTheUnitsIntoItsCentre)
{
    MakeTrapPrefab<VortexTrap>();
    auto* vortex = static_cast<VortexTrap*>(Place(2, 2, 1));
    vortex->SetTier(1);
    vortex->SetTier(2);
    vortex->SetTier(3);
    vortex->autoFire = false; // only the test's activation pulls
    game::Unit* unit = MakeBodiedUnit(vortex->get_X() - 0.2f, vortex->get_Y());
    vortex->OnAnimationEvent(nullptr, nullptr, 0);
    // 58 frames of 0.05 s end at 2.9 s, inside the 3 s that tier 2 gives, so the unit must not be
    // knocked yet. The next 8 frames reach 3.3 s, past the blast at 3.15 s.
    Run(2.9);
    EXPECT_NE(unit->get_State(), game::Unit::kKnocked);
    Run(0.4); // the 3 s pull, then 0.15 s
    EXPECT_EQ(unit->get_State(), game::Unit::kKnocked);
    // The unit stands 0.2 to the left of the trap, so a fling into the centre has a positive x.
    EXPECT_GT(unit->body->get_velocity().x, 0.0f);
}

// Adds nothing to TrapScene; it gives these tests a suite name of their own.
class SpreadShotScene : public TrapScene
{
};

// Starts are compared by index, so launch order matters as well as place. Tier 0 fires at 0.06, 0
// and -0.06 across the barrel; tier 3 widens the outer pair to 0.07 and then adds two shots at
// 0.03 and -0.03. The shared x of -0.12 is the muzzle, to the left of the trap.
TEST_F(SpreadShotScene, ATierThreeShotFacingLeftStartsFiveParallelShotsFromItsMuzzle)
{
    MakeTrapPrefab<GameTests::RecordedSpreadShot>();
    const struct
    {
        int32_t tier;
        std::vector<Vector2> starts;
    } cases[] = {
        {0, {Vector2(-0.12f, 0.06f), Vector2(-0.12f, 0.0f), Vector2(-0.12f, -0.06f)}},
        {3,
         {Vector2(-0.12f, 0.07f), Vector2(-0.12f, 0.0f), Vector2(-0.12f, -0.07f), Vector2(-0.12f, 0.03f),
          Vector2(-0.12f, -0.03f)}},
    };
    for (const auto& c : cases)
    {
        auto* shot = static_cast<SpreadShotTrap*>(Place(2, 2, 1));
        for (int32_t tier = 1; tier <= c.tier; ++tier)
            shot->SetTier(tier);
        GameTests::RecordedSpreadShot::s_Starts.clear();
        shot->OnAnimationEvent(nullptr, nullptr, 0);
        const auto& starts = GameTests::RecordedSpreadShot::s_Starts;
        // Stops the test on a wrong count, because the loop below uses the same index on both
        // lists.
        ASSERT_EQ(starts.size(), c.starts.size()) << c.tier;
        for (size_t i = 0; i < starts.size(); ++i)
        {
            EXPECT_NEAR(starts[i].x - shot->get_X(), c.starts[i].x, 1e-5f) << c.tier << " " << i;
            EXPECT_NEAR(starts[i].y - shot->get_Y(), c.starts[i].y, 1e-5f) << c.tier << " " << i;
        }
        m_Board->RemoveOccupant(2, 2);
        EndFrame();
    }
}

TEST_F(SpreadShotScene, TheInstantReloadChanceDecidesWhetherItWaitsForItsCooldown)
{
    MakeTrapPrefab<SpreadShotTrap>();
    auto* shot = static_cast<SpreadShotTrap*>(Place(2, 2));
    auto* activation = shot->animator->GetLibrary()->FindClip(System::String::New("activate"));
    auto* reload = shot->animator->GetLibrary()->FindClip(System::String::New("reload"));
    // Chances 0 and 1 make the random draw certain, and twenty rounds of each would show a draw
    // that slips past either end.
    for (float chance : {0.0f, 1.0f})
    {
        shot->instantReloadChance = chance;
        for (int i = 0; i < 20; ++i)
        {
            // Fire is called directly even when the round before left the trap waiting, so no
            // cooldown has to be run down between rounds.
            shot->Fire();
            shot->OnAnimationCompleted(shot->animator, activation);
            EXPECT_FALSE(shot->isActivating);
            EXPECT_EQ(shot->get_IsReady(), chance == 1.0f) << chance;
            if (chance == 1.0f)
            {
                EXPECT_EQ(shot->cooldownTimer, 0.0f);
            }
        }
    }
    // Its reload only plays the clip; the clip's end readies it.
    shot->instantReloadChance = 0.0f;
    // With the chance at 0 this shot leaves the trap not ready, so readiness seen later must come
    // from the reload clip's end.
    shot->Fire();
    shot->OnAnimationCompleted(shot->animator, activation);
    shot->Reload();
    EXPECT_FALSE(shot->get_IsReady());
    EXPECT_EQ(shot->animator->GetActiveClip()->label->ToUtf8(), "reload");
    shot->OnAnimationCompleted(shot->animator, reload);
    EXPECT_TRUE(shot->get_IsReady());
}

} // namespace
} // namespace VortexSpreadTests
