// Sprite particles on the board: their launch, motion against walls, fades
// held to an age, their pool's oldest-first hand-back and the touch marker
// fading on real time while the game is paused.
#include <gtest/gtest.h>

#include <cmath>

#include "game/board/FieldManager.h"
#include "game/board/Tile.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticle.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Renderer.h"
#include "tests/game/effects/EffectsScene.h"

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

// Walls and pits as the board's cells stand on the frame the particle meets
// them: from each side a wall puts it just outside, that component turned
// and cut; a cell that became a wall or stopped being one after the board
// was built counts as what it is now.
TEST_F(Particles, AWallMetFromAnySideAsItStandsNowPutsTheParticleJustOutsideIt)
{
    enum Change
    {
        kAsBuilt,
        kOpened,
        kClosed,
    };
    struct Case
    {
        const char* name;
        Vector2 direction;
        Change change;
        bool stopped;
    };
    const Case cases[] = {
        {"from the left", Vector2(1, 0), kAsBuilt, true},
        {"from the right", Vector2(-1, 0), kAsBuilt, true},
        {"from below", Vector2(0, 1), kAsBuilt, true},
        {"from above", Vector2(0, -1), kAsBuilt, true},
        {"a wall opened since", Vector2(1, 0), kOpened, false},
        {"a floor walled since", Vector2(0, -1), kClosed, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(BuildBoard({"00000", "00000", "00100", "00000", "00000"})) << c.name;
        game::Tile* wall = m_Board->GetTile(2, 2);
        game::Tile* floor = m_Board->GetTile(1, 1);
        ASSERT_FALSE(wall->walkable) << c.name;
        ASSERT_TRUE(floor->walkable) << c.name;
        // The board's cells as read before the change.
        m_Board->GetCellSurfaceAtPosition(0.1f, 0.1f);
        if (c.change == kOpened)
            wall->walkable = true;
        if (c.change == kClosed)
            floor->walkable = false;
        const Vector2 centre = (c.change == kClosed ? floor : wall)->get_Position();
        SpriteParticle* p = Launched(centre - c.direction * 0.13f, c.direction * 4.0f, 0, 0, 0, 0, 5);
        Step(0.02);
        const Vector2 expected =
            c.stopped ? centre - c.direction * 0.1248f : centre - c.direction * 0.13f + c.direction * 0.04f;
        EXPECT_NEAR(p->get_X(), expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(p->get_Y(), expected.y, 1e-4f) << c.name;
        const Vector2 velocity = c.direction * (c.stopped ? -0.4f : 2.0f);
        EXPECT_NEAR(p->velocity.x, velocity.x, 1e-4f) << c.name;
        EXPECT_NEAR(p->velocity.y, velocity.y, 1e-4f) << c.name;
        p->Despawn();
    }
}

// A particle coming down on a pit falls on into it; on a floor it stays,
// and with no speed left its height motion ends.
TEST_F(Particles, ALandingOnAPitDropsTheParticleInAndOnAFloorLeavesItThere)
{
    for (const bool pit : {true, false})
    {
        ASSERT_TRUE(BuildBoard({"000", "000", "000"}));
        game::Tile* cell = m_Board->GetTile(1, 1);
        if (pit)
            cell->isPit = true;
        const Vector2 centre = cell->get_Position();
        SpriteParticle* p = Launched(centre, Vector2(0, 0), 0.001f, 0, 0, -5.0f, 5);
        Step(0.02);
        const char* name = pit ? "pit" : "floor";
        EXPECT_EQ(p->inPit, pit) << name;
        EXPECT_FLOAT_EQ(p->verticalSpeed, pit ? -1.3f : -0.1f) << name;
        EXPECT_EQ(p->verticalAcceleration, pit ? -0.01f : 0.0f) << name;
        if (pit)
            EXPECT_LT(p->get_Height(), 0.0f) << "it goes on down";
        else
            EXPECT_EQ(p->get_Height(), 0.0f) << "it stays on the floor";
        p->Despawn();
    }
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

// A spinning particle turns its own transform in the write that places and
// scales it: moving or not, in the air or not, it ends each frame where a
// particle placing and scaling itself and turning another's transform leaves
// the two.
TEST_F(Particles, ASpinningParticleEndsWherePlacingScalingAndTurningApartWouldLeaveIt)
{
    struct Case
    {
        const char* what;
        float speed, height, verticalSpeed, gravity;
    };
    const Case cases[] = {
        {"moving, no height motion", 1.0f, 0.0f, 0.0f, 0.0f},
        {"still, no height motion", 0.0f, 0.0f, 0.0f, 0.0f},
        {"moving in the air", 1.0f, 1.0f, 3.0f, -5.0f},
        {"still in the air", 0.0f, 1.0f, 3.0f, -5.0f},
        {"moving, landing on the floor", 1.0f, 0.05f, 0.0f, -5.0f},
    };
    for (const Case& c : cases)
    {
        const Vector2 velocity(c.speed, 0.3f * c.speed);
        auto launch = [&](Vector2 at)
        { return Launched(at, velocity, c.height, 0.1f, c.verticalSpeed, c.gravity, 10); };
        SpriteParticle* own = launch(Vector2(0.6f, 0.6f));
        SpriteParticle* apart = launch(Vector2(0.6f, 0.6f));
        SpriteParticle* shown = Launched(Vector2(1.2f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 10);
        apart->sprite = shown->sprite;
        own->SetSpin(123.0f);
        apart->SetSpin(123.0f);
        for (int i = 0; i < 7; ++i)
        {
            Step(0.02);
            const TavroEngine::Quaternion turnedOwn = own->CachedTransform()->get_localRotation();
            const TavroEngine::Quaternion turnedApart = shown->CachedTransform()->get_localRotation();
            EXPECT_EQ(turnedOwn.x, turnedApart.x) << c.what << " frame " << i;
            EXPECT_EQ(turnedOwn.y, turnedApart.y) << c.what << " frame " << i;
            EXPECT_EQ(turnedOwn.z, turnedApart.z) << c.what << " frame " << i;
            EXPECT_EQ(turnedOwn.w, turnedApart.w) << c.what << " frame " << i;
            const Vector3 placedOwn = own->CachedTransform()->get_localPosition();
            const Vector3 placedApart = apart->CachedTransform()->get_localPosition();
            EXPECT_EQ(placedOwn.x, placedApart.x) << c.what << " frame " << i;
            EXPECT_EQ(placedOwn.y, placedApart.y) << c.what << " frame " << i;
            EXPECT_EQ(placedOwn.z, placedApart.z) << c.what << " frame " << i;
            const Vector3 scaledOwn = own->CachedTransform()->get_localScale();
            const Vector3 scaledApart = apart->CachedTransform()->get_localScale();
            EXPECT_EQ(scaledOwn.x, scaledApart.x) << c.what << " frame " << i;
            EXPECT_EQ(scaledOwn.z, scaledApart.z) << c.what << " frame " << i;
            EXPECT_EQ(own->get_Height(), apart->get_Height()) << c.what << " frame " << i;
        }
        EXPECT_GT(std::fabs(own->CachedTransform()->get_localRotation().z), 0.05f) << c.what;
        EXPECT_EQ(own->get_X() > 0.6f, c.speed > 0.0f) << c.what;
        if (c.verticalSpeed > 0.0f)
        {
            EXPECT_NE(own->CachedTransform()->get_localScale().x, 1.0f) << c.what << ": the height shows";
        }
        for (SpriteParticle* p : {own, apart, shown})
            p->Despawn();
    }
}

// A turning particle whose sprite is taken away or destroyed raises on its
// spinning frame, however long it kept the sprite before; one that does not
// turn never asks for its sprite.
TEST_F(Particles, ALostSpriteRaisesOnATurningFrameAndOnlyThere)
{
    struct Case
    {
        const char* what;
        float spin;
        bool destroy, anothers;
        int raised;
    };
    const Case cases[] = {
        {"taken away, turning", 90.0f, false, false, 1},
        {"taken away, not turning", -50.0f, false, false, 0},
        {"its own destroyed, turning", 90.0f, true, false, 1},
        {"its own destroyed, not turning", -50.0f, true, false, 0},
        {"another's destroyed, turning", 90.0f, true, true, 1},
        {"another's destroyed, not turning", -50.0f, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(1, 0), 1, 0.1f, 2, -5, 10);
        SpriteParticle* other = Launched(Vector2(1.2f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 10);
        game::px2dBaseSprite* own = p->sprite;
        SpriteParticle* holder = c.anothers ? other : p;
        p->sprite = holder->sprite;
        p->SetSpin(c.spin);
        for (int i = 0; i < 4; ++i)
            Step(0.02);
        if (c.destroy)
            TavroEngine::Object::DestroyImmediate(holder->sprite);
        else
            p->sprite = nullptr;
        int raised = 0;
        for (int i = 0; i < 2; ++i)
        {
            Frame(0.02);
            try
            {
                p->Update();
            }
            catch (const pravik::ManagedException&)
            {
                ++raised;
            }
            EndFrame();
        }
        EXPECT_EQ(raised, c.raised) << c.what;
        p->sprite = own;
        // One whose sprite is gone stays out of the pool (it could not start
        // again), still, so that later frames ask nothing of its sprite.
        for (SpriteParticle* kept : {p, other})
        {
            if (!c.destroy || kept != holder)
                kept->Despawn();
            else
                kept->SetSpin(0.0f);
        }
    }
}

// A particle's renderer shows the order for its height from its first
// frame on (11 above half a tile, 9 below), given once for each crossing;
// an order given through the particle lasts until its next frame, and a
// particle started without a renderer orders the one it gets later.
TEST_F(Particles, TheRendererTakesTheHeightsOrderOnceACrossing)
{
    struct Case
    {
        const char* what;
        float height, verticalSpeed, gravity;
        int crossings;
    };
    const Case cases[] = {
        {"rising from low, then falling", 0.2f, 6.0f, -5.0f, 2},
        {"falling from high", 1.0f, 0.0f, -5.0f, 2},
        {"staying low", 0.1f, 0.2f, -1.0f, 0},
    };
    for (const Case& c : cases)
    {
        SpriteParticle* p =
            Launched(Vector2(0.6f, 0.6f), Vector2(0.3f, 0), c.height, 0, c.verticalSpeed, c.gravity, 10);
        auto* renderer = p->GetComponent<TavroEngine::Renderer>();
        ASSERT_EQ(renderer->get_sortingOrder(), SpriteParticle::kLaunchOrder) << c.what;
        GameTests::RecordingParticle::s_Calls.clear();
        int changes = 0, shown = SpriteParticle::kLaunchOrder;
        for (int i = 0; i < 60 && p->get_Height() > 0.0f; ++i)
        {
            Step(0.02);
            const int expected = p->get_Height() > 0.5f ? 11 : 9;
            changes += expected != shown ? 1 : 0;
            shown = expected;
            ASSERT_EQ(renderer->get_sortingOrder(), expected) << c.what << " frame " << i;
        }
        size_t given = 0;
        for (const GameTests::ParticleCall& call : GameTests::RecordingParticle::s_Calls)
            given += call.particle == p && call.op == "SetSortingOrder" ? 1 : 0;
        EXPECT_EQ(changes, c.crossings) << c.what;
        EXPECT_EQ(given, size_t(changes)) << c.what << ": one order a crossing";
        p->Despawn();
    }

    SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(0.3f, 0), 1.0f, 0, 1.0f, -5.0f, 10);
    auto* renderer = p->GetComponent<TavroEngine::Renderer>();
    Step(0.02);
    p->SetSortingOrder(3);
    EXPECT_EQ(renderer->get_sortingOrder(), 3);
    Step(0.02);
    EXPECT_EQ(renderer->get_sortingOrder(), 11) << "the height's order again";

    TavroEngine::Object::DestroyImmediate(renderer);
    p->set_Position(0.6f, 0.6f);
    p->Init(Color(1, 1, 1, 1), Vector2(0.3f, 0), 1.0f, 0, 1.0f, -5.0f, 10);
    Step(0.02);
    auto* later = p->get_gameObject()->AddComponent<TavroEngine::MeshRenderer>();
    Step(0.02);
    EXPECT_EQ(later->get_sortingOrder(), 11) << "the renderer it got after its start";
    p->Despawn();
}

// An extra step given to a particle after frames that had none takes
// effect from its next frame on: real time with the game stopped, a held
// fade, a growth, the removal of the unit it follows. A start again leaves
// none of them.
TEST_F(Particles, AnExtraStepGivenAfterPlainFramesTakesEffectAndAStartDropsIt)
{
    enum Extra
    {
        kUnscaledTime,
        kHeldFade,
        kGrowth,
        kFollow,
    };
    const struct
    {
        const char* what;
        Extra extra;
    } cases[] = {
        {"unscaled time", kUnscaledTime},
        {"held fade", kHeldFade},
        {"growth", kGrowth},
        {"follow", kFollow},
    };
    for (const auto& c : cases)
    {
        SpriteParticle* p = Launched(Vector2(0.6f, 0.6f), Vector2(0, 0), 0, 0, 0, 0, 10);
        for (int i = 0; i < 3; ++i)
            Step(0.02);
        game::Unit* unit = c.extra == kFollow ? MakeUnit(1.2f, 1.2f) : nullptr;
        switch (c.extra)
        {
        case kUnscaledTime:
            p->SetUnscaledTime(true);
            SetTimeScale(0.0f);
            break;
        case kHeldFade:
            p->FadeOutFrom(0.1f, p->age + 0.05f);
            break;
        case kGrowth:
            p->GrowTo(2.0f, 0.1f);
            break;
        case kFollow:
            p->Follow(unit);
            Step(0.02);
            ASSERT_TRUE(SpriteParticlePool::liveParticles->Contains(p)) << c.what;
            unit->removed = true;
            break;
        }
        const float age = p->age;
        const float alpha = p->sprite->GetColor().a;
        Step(0.02);
        switch (c.extra)
        {
        case kUnscaledTime:
            EXPECT_GT(p->age, age) << c.what << ": it ages with the game stopped";
            break;
        case kHeldFade:
            EXPECT_EQ(p->sprite->GetColor().a, alpha) << c.what << ": held";
            for (int i = 0; i < 6; ++i)
                Step(0.02);
            EXPECT_LT(p->sprite->GetColor().a, 0.5f) << c.what << ": then faded";
            break;
        case kGrowth:
            EXPECT_GT(p->CachedTransform()->get_localScale().x, 1.1f) << c.what;
            break;
        case kFollow:
            EXPECT_FALSE(SpriteParticlePool::liveParticles->Contains(p)) << c.what << ": gone with its unit";
            break;
        }

        // Started again, the particle runs as a plain one.
        if (!SpriteParticlePool::liveParticles->Contains(p))
            p = SpriteParticlePool::Spawn();
        p->set_Position(0.6f, 0.6f);
        p->Init(Color(1, 1, 1, 1), Vector2(0, 0), 0, 0, 0, 0, 10);
        for (int i = 0; i < 8; ++i)
            Step(0.02);
        EXPECT_FLOAT_EQ(p->age, c.extra == kUnscaledTime ? 0.0f : 8 * 0.02f) << c.what;
        EXPECT_EQ(p->sprite->GetColor().a, 1.0f) << c.what;
        EXPECT_EQ(p->CachedTransform()->get_localScale().x, 1.0f) << c.what;
        EXPECT_TRUE(SpriteParticlePool::liveParticles->Contains(p)) << c.what;
        SetTimeScale(1.0f);
        p->Despawn();
    }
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
