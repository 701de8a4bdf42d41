// Sprite particles on the board: their launch, motion against walls, fades
// held to an age, their pool's oldest-first hand-back and the touch marker
// fading on real time while the game is paused.
#include <gtest/gtest.h>

#include <cmath>

#include "game/battle/board/Tile.h"
#include "game/data/board/FieldManager.h"
#include "game/data/effects/DungeonDecorator.h"
#include "game/menus/SpriteParticle.h"
#include "game/menus/SpriteParticlePool.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/math/Transform.h"
#include "tests/game/data/effects/EffectsScene.h"

namespace SpriteParticleTests
{
namespace
{
using game::SpriteParticle;
using game::SpriteParticlePool;
using TavroEngine::Color;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

class Particles : public EffectsScene
{
protected:
    SpriteParticle* Launched(Vector2 at, Vector2 velocity, float height, float friction, float vz, float g,
                             float lifetime)
    {
        SpriteParticle* p = SpriteParticlePool::Spawn();
        p->set_Position(at.x, at.y);
        p->Init(Color(1, 1, 1, 1), velocity, height, friction, vz, g, lifetime);
        return p;
    }
    // One frame of the particles the pool handed out.
    void Step(double seconds)
    {
        Frame(seconds);
        for (TavroEngine::Transform* t : *m_ParticlePool->get_spawned())
            t->GetComponent<SpriteParticle>()->Update();
        EndFrame();
    }
};

TEST_F(Particles, InitHalvesTheVelocityAndVerticalSpeedAndLeavesScaleOneWhateverTheHeight)
{
    SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(2, 0), 1.0f, 0.5f, 4.0f, -2.0f, 3.0f);
    EXPECT_EQ(p->velocity, Vector2(1, 0));
    EXPECT_FLOAT_EQ(p->verticalSpeed, 2.0f);
    EXPECT_FLOAT_EQ(p->get_Height(), 1.0f);
    EXPECT_EQ(p->CachedTransform()->get_localScale(), Vector3(1, 1, 1));
    Step(0.02);
    EXPECT_NEAR(p->CachedTransform()->get_localScale().x, std::clamp(p->get_Height() + 1.0f, 0.0f, 3.0f),
                1e-5f);
    EXPECT_GT(p->CachedTransform()->get_localScale().x, 1.9f);
}

TEST_F(Particles, ALifetimeOfZeroEndsOnTheFirstFrame)
{
    Launched(Vector2(0.6f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 0);
    EXPECT_EQ(m_ParticlePool->get_spawned()->get_Count(), 1);
    Step(0.02);
    EXPECT_EQ(m_ParticlePool->get_spawned()->get_Count(), 0);
    EXPECT_EQ(SpriteParticlePool::liveParticles->get_Count(), 0);
}

TEST_F(Particles, AParticleMovingIntoAWallEndsJustOutsideItWithItsSpeedTurnedAndCut)
{
    ASSERT_TRUE(BuildBoard({"00000", "00000", "00100", "00000", "00000"}));
    game::Tile* wall = m_Board->GetTile(2, 2);
    ASSERT_NE(wall, nullptr);
    ASSERT_FALSE(wall->walkable);
    const Vector2 centre = wall->get_Position();
    // 0.05 left of the wall's centre... its edge first: start left of the cell.
    SpriteParticle* p = Launched(Vector2(centre.x - 0.13f, centre.y), Vector2(4, 0), 0, 0, 0, 0, 5);
    Step(0.02);
    EXPECT_NEAR(p->get_X(), centre.x - 0.1248f, 1e-4f);
    EXPECT_NEAR(p->velocity.x, -0.2f * 2.0f, 1e-4f);
}

TEST_F(Particles, AHeldFadeKeepsTheAlphaUntilItsAgeAndThenReachesNothing)
{
    SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 10);
    p->FadeOutFrom(1.0f, 2.0f);
    for (int i = 0; i < 100; ++i)
        Step(0.02);
    EXPECT_FLOAT_EQ(p->sprite->GetColor().a, 1.0f);
    for (int i = 0; i < 50; ++i)
        Step(0.02);
    EXPECT_NEAR(p->sprite->GetColor().a, 0.0f, 0.05f);
}

TEST_F(Particles, ANegativeSpinNeverTurnsTheSprite)
{
    SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 10);
    p->SetSpin(-50.0f);
    for (int i = 0; i < 10; ++i)
        Step(0.02);
    EXPECT_EQ(p->sprite->get_transform()->get_localEulerAngles().z, 0.0f);
}

// A frame that dips a sliding particle below the floor lands it back on it:
// the scale is the floor's, not the dip's, in the same frame.
TEST_F(Particles, ASlidingParticleThatDipsBelowTheFloorEndsTheFrameOnItAtScaleOne)
{
    SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(2, 0), 0.001f, 0.0f, 0.0f, -5.0f, 10);
    p->slideOnGround = true;
    p->GrowTo(2.0f, 5.0f);
    for (int i = 0; i < 3; ++i)
    {
        Step(0.02);
        EXPECT_EQ(p->get_Height(), 0.0f) << "frame " << i;
        EXPECT_EQ(p->CachedTransform()->get_localScale(), Vector3(1, 1, 1)) << "frame " << i;
    }
    EXPECT_GT(p->get_X(), 0.6f) << "it slides on";
}

// However a particle is placed (its transform before its start, its place
// through the particle after), every frame moves on from where it stands.
TEST_F(Particles, EachFrameMovesOnFromWhereTheParticleWasLastPlaced)
{
    const float kStep = 0.02f;
    // No friction, no height motion: half the velocity a second.
    SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(1, 0), 0, 0, 0, 0, 10);
    Step(kStep);
    EXPECT_FLOAT_EQ(p->get_X(), 0.6f + 0.5f * kStep);

    p->set_Position(0.5f, 0.7f);
    Step(kStep);
    EXPECT_FLOAT_EQ(p->get_X(), 0.5f + 0.5f * kStep);
    EXPECT_FLOAT_EQ(p->get_Y(), 0.7f);
    EXPECT_FLOAT_EQ(p->CachedTransform()->get_localPosition().z, 0.7f + p->depthOffset);

    // Moved by its transform and started again.
    p->CachedTransform()->set_localPosition(Vector3(0.4f, 0.6f, 0.0f));
    p->Init(Color(1, 1, 1, 1), Vector2(1, 0), 0, 0, 0, 0, 10);
    Step(kStep);
    EXPECT_FLOAT_EQ(p->get_X(), 0.4f + 0.5f * kStep);

    // Rising: the place goes with the scale in one write, and the next
    // frame moves on from it.
    p->set_Position(0.6f, 0.6f);
    p->Init(Color(1, 1, 1, 1), Vector2(1, 0), 0.5f, 0, 1.0f, -1.0f, 10);
    Step(kStep);
    Step(kStep);
    EXPECT_FLOAT_EQ(p->get_X(), 0.6f + 0.5f * kStep + 0.5f * kStep);
    EXPECT_GT(p->CachedTransform()->get_localScale().x, 1.5f);
}

// The turn goes to whichever sprite the particle shows, even one it takes
// up after spinning another.
TEST_F(Particles, TheSpinTurnsTheSpriteTheParticleShowsNowAfterItTakesUpAnother)
{
    SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 10);
    SpriteParticle* other = Launched(Vector2(1.2f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 10);
    p->SetSpin(90.0f);
    for (int i = 0; i < 4; ++i)
        Step(0.02);
    TavroEngine::Transform* first = p->sprite->get_transform();
    const float firstTurn = first->get_localEulerAngles().z;
    EXPECT_GT(firstTurn, 0.0f);
    ASSERT_EQ(other->sprite->get_transform()->get_localEulerAngles().z, 0.0f);
    p->sprite = other->sprite;
    for (int i = 0; i < 4; ++i)
        Step(0.02);
    EXPECT_GT(other->sprite->get_transform()->get_localEulerAngles().z, 0.0f);
    EXPECT_EQ(first->get_localEulerAngles().z, firstTurn) << "the sprite it left keeps its turn";
}

TEST_F(Particles, WithTheGameStoppedTheTouchMarkerStillFadesOnRealTime)
{
    SetTimeScale(0.0f);
    game::DungeonDecorator::SpawnTouchMarker(Vector2(0.6f, 0.6f));
    ASSERT_EQ(m_ParticlePool->get_spawned()->get_Count(), 1);
    for (int i = 0; i < 30 && m_ParticlePool->get_spawned()->get_Count() > 0; ++i)
        Step(0.05);
    EXPECT_EQ(m_ParticlePool->get_spawned()->get_Count(), 0) << "gone within its half second of real time";
}

} // namespace
} // namespace SpriteParticleTests
