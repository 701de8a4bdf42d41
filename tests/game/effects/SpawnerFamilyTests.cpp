// The spawner families, walked through their member tables: what each
// launched piece, particle and effect got, against its row.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "game/effects/DebrisSprite.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/EffectTables.h"
#include "game/flow/GameGlobals.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Renderer.h"
#include "tests/game/effects/EffectsScene.h"

namespace SpawnerFamilyTests
{
namespace
{
using game::DungeonDecorator;
using game::kThrownPieces;
using game::ThrownPieceRow;
using System::String;
using TavroEngine::Color;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

const Vector2 kAt(0.6f, 0.6f);
const Color kWhite(1, 1, 1, 1);
// Absolute slack added at both ends of a range, so a draw that lands on a limit does not fail
// through float rounding.
constexpr float kSlack = 1e-4f;

// The tests call one static spawner at a time and then read what it did: Launches gives the
// recorded set-up calls of the sprite particles, and Animated gives the animated effects that are
// out. Most spawners draw random values, so results are held against ranges with Within and Varied
// and often repeated over many rounds.
class Spawners : public EffectsScene
{
protected:
    // Drops the recorded calls and also takes back what both pools have out. Without the second
    // part, effects from an earlier round would still be listed by Animated and would count
    // against the pool limits.
    void Clear()
    {
        ClearCalls();
        m_EffectsPool->DespawnAll();
        m_OverlayPool->DespawnAll();
    }
    static bool Within(float v, float lo, float hi) { return v >= lo - kSlack && v <= hi + kSlack; }
    // Checks v against base plus or minus the fraction var: base 2 with var 0.4 allows 1.2 to 2.8.
    // The min and max put the ends in order when base is negative, as -10 with 0.2 gives -12 to
    // -8.
    static bool Varied(float v, float base, float var)
    {
        return Within(v, std::min(base * (1 - var), base * (1 + var)),
                      std::max(base * (1 - var), base * (1 + var)));
    }
};

// Each thrown-piece member, called with count 4, speed 2, direction (0, 2),
// angles 30..60 and prefix "P".
void Throw(game::ThrownPiece member)
{
    String* prefix = String::New("P");
    // A member without a case throws nothing, so the table test stops at its launch count instead
    // of passing over a new row.
    switch (member)
    {
    case game::kDropletsInArc:
        DungeonDecorator::SpawnBloodDropletsInArc(kAt, 4, 30, 60);
        break;
    case game::kBodyParts:
        DungeonDecorator::SpawnBodyParts(kAt, 2.0f, prefix, 3);
        break;
    case game::kGibs:
        DungeonDecorator::SpawnGibs(kAt, 4, 30, 60, 2.0f);
        break;
    case game::kChunk:
        DungeonDecorator::SpawnChunk(kAt);
        break;
    case game::kBreakPieces:
        // Takes no count, yet the table test expects four pieces from it, as from the members that
        // are given 4.
        DungeonDecorator::SpawnBreakPieces(kAt);
        break;
    case game::kDebrisJet:
        // The direction has length 2 on purpose: it scales the speed, and the table test divides
        // that factor out again.
        DungeonDecorator::SpawnDebrisJet(kAt, Vector2(0, 2), 4);
        break;
    case game::kShards:
        DungeonDecorator::SpawnShards(kAt, 4);
        break;
    case game::kShrinkingShards:
        DungeonDecorator::SpawnShrinkingShards(kAt, 4);
        break;
    case game::kFleshBits:
        DungeonDecorator::SpawnFleshBits(kAt, 4);
        break;
    case game::kSplatterBurst:
        DungeonDecorator::SpawnSplatterBurst(kAt, 4);
        break;
    case game::kRecoilDrop:
        DungeonDecorator::SpawnRecoilDrop(kAt, Vector2(0, 2));
        break;
    case game::kRubble:
        DungeonDecorator::SpawnRubble(kAt, 4);
        break;
    case game::kShardBurst:
        DungeonDecorator::SpawnShardBurst(kAt, 30, 60, 2.0f, 4);
        break;
    default:
        break;
    }
}

TEST_F(Spawners, EveryThrownPieceFollowsItsRowOfTheTable)
{
    const float gibsFromMist = 2; // the gibs' mist comes first
    for (int32_t m = 0; m < game::kThrownPieceCount; ++m)
    {
        const ThrownPieceRow& row = kThrownPieces[m];
        SCOPED_TRACE(row.member);
        // The values are drawn at random, so each row is tried twenty times to catch a draw
        // outside its range.
        for (int round = 0; round < 20; ++round)
        {
            Clear();
            Throw(game::ThrownPiece(m));
            std::vector<Launch> launches = Launches();
            // The two mist particles have no row in the table, so they are cut off before the gibs
            // are counted and compared.
            if (m == game::kGibs)
                launches.erase(launches.begin(), launches.begin() + int(gibsFromMist));
            const size_t expected = m == game::kChunk || m == game::kRecoilDrop ? 1
                                    : m == game::kBodyParts                     ? 3
                                                                                : 4;
            ASSERT_EQ(launches.size(), expected);
            for (size_t i = 0; i < launches.size(); ++i)
            {
                const Launch& piece = launches[i];
                // Must hold before the values are indexed: InitStill records a lifetime alone,
                // while Init records all eleven values.
                ASSERT_EQ(piece.init, "Init");
                const std::vector<float>& v = piece.values; // r g b a vx vy h f vz g t
                EXPECT_EQ((std::vector<float>{v[0], v[1], v[2], v[3]}), (std::vector<float>{1, 1, 1, 1}));
                EXPECT_FLOAT_EQ(v[6], row.height);
                EXPECT_FLOAT_EQ(v[7], row.friction);
                EXPECT_FLOAT_EQ(v[9], -25.0f);
                // Kept as drawn, because a fade counted from the end of life is worked out from
                // this piece's own lifetime and not from the row's base.
                const float lifetime = v[10];
                EXPECT_TRUE(Varied(lifetime, row.lifetime, row.lifetimeVar)) << lifetime;
                // A negative speed or vertical speed in a row means that the caller supplies it,
                // and Throw passes 2 wherever a member takes a speed.
                const float caller = 2.0f;
                // The length of the ground velocity. The jet and the recoil drop multiply their
                // speed by the direction's length of 2, so a raw 4 is compared with the row as 2.
                const float speed =
                    std::hypot(v[4], v[5]) / (m == game::kDebrisJet || m == game::kRecoilDrop ? 2.0f : 1.0f);
                // A row with speedTo above zero gives a plain range from speed to speedTo;
                // otherwise it gives a base and a fraction around it.
                if (row.speedTo > 0)
                    EXPECT_TRUE(Within(speed, row.speed, row.speedTo)) << speed;
                else
                    EXPECT_TRUE(Varied(speed, row.speed < 0 ? caller : row.speed, row.speedVar)) << speed;
                EXPECT_TRUE(
                    Varied(v[8], row.verticalSpeed < 0 ? caller : row.verticalSpeed, row.verticalVar));
                if (row.aim == game::PieceAim::Arc)
                {
                    // The velocity's direction turned from radians into degrees, to compare with
                    // the 30 to 60 that Throw passes for arcs.
                    const float degrees = std::atan2(v[5], v[4]) * 57.2958f;
                    EXPECT_TRUE(Within(degrees, 30, 60)) << degrees;
                }
                // The sprite: the row's sprite, a family number or the caller's prefix in order.
                std::string expectedPrefix = row.sprite != nullptr ? row.sprite : "P";
                if (row.spriteKind == game::PieceSprite::Fixed)
                    EXPECT_EQ(piece.sprite, expectedPrefix);
                else
                {
                    // Stops here when the prefix is wrong, since the number is read from the text
                    // behind it: "P2" with prefix "P" gives 2.
                    ASSERT_EQ(piece.sprite.rfind(expectedPrefix, 0), 0u) << piece.sprite;
                    const int number = std::stoi(piece.sprite.substr(expectedPrefix.size()));
                    // Random families may show any number from first to last, both included. The
                    // other numbered kind counts up with the piece, so with first at 1 the third
                    // piece shows 3.
                    if (row.spriteKind == game::PieceSprite::FamilyRandom)
                        EXPECT_TRUE(number >= row.first && number <= row.last) << number;
                    else
                        EXPECT_EQ(number, row.first + int(i));
                }
                // Spin, slide, fade and shrink.
                const std::vector<float> spin = piece.Op("SetSpin");
                // A symmetric spin lies anywhere between -spinA and spinA, zero included. The
                // remaining kind goes either way round but its size stays between spinA and spinB,
                // so slow spins are ruled out.
                if (row.spinKind == game::PieceSpin::None)
                    EXPECT_TRUE(spin.empty());
                else if (row.spinKind == game::PieceSpin::Symmetric)
                    EXPECT_TRUE(Within(spin.at(0), -row.spinA, row.spinA));
                else
                    EXPECT_TRUE(Within(std::fabs(spin.at(0)), row.spinA, row.spinB));
                // Sliding is a field on the particle and not a recorded call, so it is read from
                // the particle itself.
                EXPECT_EQ(piece.particle->slideOnGround, row.slides);
                const std::vector<float> fade = piece.Op("FadeOutFrom");
                if (row.fadeDuration > 0)
                {
                    ASSERT_EQ(fade.size(), 2u);
                    EXPECT_FLOAT_EQ(fade[0], row.fadeDuration);
                    // The second value is when the fade begins. With a lifetime of 2 and a lead of
                    // 0.5 it is 1.5 when counted from the end, and 0.5 when counted from the
                    // launch.
                    EXPECT_NEAR(fade[1], row.fadeFromEnd ? lifetime - row.fadeLead : row.fadeLead, 1e-5f);
                }
                else
                    EXPECT_TRUE(fade.empty());
                EXPECT_EQ(piece.Count("GrowTo"), row.shrinkDuration > 0 ? 1 : 0);
            }
        }
    }
}

TEST_F(Spawners, BodyPartsUseTheCallersSpritesInOrderAndTheThreePieceFormThrowsThree)
{
    DungeonDecorator::SpawnBodyParts(kAt, 1.0f, String::New("P"), 3);
    std::vector<std::string> sprites;
    for (const Launch& l : Launches())
        sprites.push_back(l.sprite);
    EXPECT_EQ(sprites, (std::vector<std::string>{"P1", "P2", "P3"}));
    Clear();
    // The form without a count must give three pieces as well.
    DungeonDecorator::SpawnBodyParts(kAt, 1.0f, String::New("P"));
    EXPECT_EQ(Launches().size(), 3u);
}

TEST_F(Spawners, ADebrisJetsDirectionOfLengthTwoDoublesTheSpeed)
{
    DungeonDecorator::SpawnDebrisJet(kAt, Vector2(2, 0), 50);
    for (const Launch& l : Launches())
    {
        const float speed = std::hypot(l.values[4], l.values[5]);
        // Base speed 2 times the direction's length 2, with 40 percent either way: 2.4 to 5.6.
        ASSERT_TRUE(Within(speed, 2 * 2 * 0.6f, 2 * 2 * 1.4f)) << speed;
        // Turned by at most 60 degrees from the direction.
        ASSERT_LE(std::fabs(std::atan2(l.values[5], l.values[4]) * 57.2958f), 60.0f + 1e-3f);
    }
}

TEST_F(Spawners, TheSplatterBurstFollowsEachPieceWithATumblingSplatAndGoesOnWithoutThem)
{
    DungeonDecorator::SpawnSplatterBurst(kAt, 3);
    std::vector<game::DebrisSprite*> splats = Animated();
    const std::vector<Launch> pieces = Launches();
    // Both counts are checked first: one splat for each of the three pieces.
    ASSERT_EQ(splats.size(), 3u);
    ASSERT_EQ(pieces.size(), 3u);
    for (game::DebrisSprite* splat : splats)
    {
        EXPECT_TRUE(splat->settling);
        EXPECT_FLOAT_EQ(splat->gravity, -10.0f);
        EXPECT_FLOAT_EQ(splat->verticalSpeed, 3.0f);
        EXPECT_FLOAT_EQ(splat->friction, 0.3f);
        EXPECT_TRUE(Within(splat->spin, -3000, 3000));
        EXPECT_TRUE(Within(splat->velocity.x, -0.7f, 0.7f));
        // The three axes are checked one by one, as nothing here requires them to be equal.
        const Vector3 scale = splat->CachedTransform()->get_localScale();
        EXPECT_TRUE(Within(scale.x, 0.8f, 1) && Within(scale.y, 0.8f, 1) && Within(scale.z, 0.8f, 1));
    }
}

TEST_F(Spawners, WithAnEmptyEffectsPoolTheSplatterBurstKeepsMakingPiecesWithoutSplats)
{
    // The limit covers the animated effects alone, so the flying pieces still come and the burst
    // must not stop at the first missing splat.
    LimitAnimated(0);
    DungeonDecorator::SpawnSplatterBurst(kAt, 3);
    EXPECT_EQ(Launches().size(), 3u);
    EXPECT_TRUE(Animated().empty());
}

TEST_F(Spawners, SmokePuffsAndCloudsGrowFadeAndSitAtTheirOrders)
{
    // The number of puffs varies between 10 and 14, so the spawner is run fifty times with a fresh
    // record each time.
    for (int i = 0; i < 50; ++i)
    {
        Clear();
        DungeonDecorator::SpawnSmokePuff(kAt);
        const std::vector<Launch> puff = Launches();
        ASSERT_GE(puff.size(), 10u);
        ASSERT_LE(puff.size(), 14u);
        for (const Launch& l : puff)
        {
            EXPECT_EQ(l.sprite, DungeonDecorator::kSmokeSprite);
            EXPECT_FLOAT_EQ(l.values[3], 0.8f);
            EXPECT_EQ(l.Op("SetSortingOrder"), std::vector<float>{11});
            EXPECT_TRUE(Within(l.Op("GrowTo").at(0), 0.3f, 0.4f));
            // Shrinks to nothing over 1 s after a wait of 0.5 s. The fade below has the same start
            // and length, so size and alpha both reach zero at 1.5 s.
            EXPECT_EQ(l.Op("GrowToAfter"), (std::vector<float>{0, 1, 0.5f}));
            EXPECT_EQ(l.Op("FadeOutFrom"), (std::vector<float>{1, 0.5f}));
            const Vector2 at = l.particle->get_Position();
            // The offset has a fixed length of about 0.099, the diagonal of a square with sides of
            // 0.07, whatever its direction.
            EXPECT_NEAR((at - kAt).get_magnitude(), std::hypot(0.07f, 0.07f), 1e-4f);
        }
    }
    Clear();
    DungeonDecorator::SpawnSmokeCloud(kAt, 3, true, 4);
    for (const Launch& l : Launches())
    {
        EXPECT_EQ(l.Count("SetSortingOrder"), 0); // the launch's order 9 stays, below thrown pieces
        // A fade of 1 s that begins at 3 ends at 4, the last argument of the call.
        EXPECT_EQ(l.Op("FadeOutFrom"), (std::vector<float>{1, 3}));
    }
}

TEST_F(Spawners, ASmokeBurstTakesItsNineteenArgumentsInOrder)
{
    // Equal angles of 90 and zeros in the last four arguments leave no spread in the launch
    // values, so they can be compared directly. Nearly all the arguments differ, so a swapped pair
    // would show.
    DungeonDecorator::SpawnSmokeBurst(3, kAt, 90, 90, 2, 0.5f, 0.25f, 1.5f, -2, Color(1, 0, 0, 1), 3, 45,
                                      0.2f, 0.7f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<Launch> burst = Launches();
    ASSERT_EQ(burst.size(), 3u);
    for (const Launch& l : burst)
    {
        const std::vector<float>& v = l.values;
        EXPECT_EQ((std::vector<float>{v[0], v[1], v[2], v[3]}), (std::vector<float>{1, 0, 0, 1}));
        // Compared with a tolerance because the cosine of 90 degrees is not exactly zero in
        // floats.
        EXPECT_NEAR(v[4], 0.0f, 1e-5f);
        EXPECT_NEAR(v[5], 2.0f, 1e-5f);
        // Init takes the height before the friction, the reverse of the burst's arguments, where
        // 0.5 comes before 0.25.
        EXPECT_EQ((std::vector<float>{v[6], v[7], v[8], v[9], v[10]}),
                  (std::vector<float>{0.25f, 0.5f, 1.5f, -2, 3}));
        EXPECT_EQ(l.Op("SetSpin"), std::vector<float>{45});
        EXPECT_EQ(l.Op("SetSortingOrder"), std::vector<float>{11});
        EXPECT_TRUE(Within(l.Op("GrowTo").at(0), 0.7f, 1.3f));
        EXPECT_EQ(l.Op("GrowToAfter"), (std::vector<float>{0.2f, 0.7f, 0.3f}));
        // The fade takes the last second of the lifetime of 3.
        EXPECT_EQ(l.Op("FadeOutFrom"), (std::vector<float>{1, 2}));
    }
}

TEST_F(Spawners, TheRingBurstSpinsSixRingsFromTheLargestNumberAt70DegreesASecondEach)
{
    DungeonDecorator::SpawnRingBurst(kAt);
    const std::vector<Launch> rings = Launches();
    ASSERT_EQ(rings.size(), 6u);
    for (int k = 0; k < 6; ++k)
    {
        // The numbers run down while the spin runs up: the first launch is ring 6 at 70 degrees a
        // second, the last is ring 1 at 420.
        EXPECT_EQ(rings[k].sprite, std::string(DungeonDecorator::kRingFamily) + std::to_string(6 - k));
        EXPECT_EQ(rings[k].Op("SetSpin"), std::vector<float>{70.0f * float(k + 1)});
        EXPECT_EQ(rings[k].Op("SetSortingOrder"), std::vector<float>{99});
        EXPECT_EQ(rings[k].Op("GrowTo"), (std::vector<float>{1.5f, 0.2f}));
        // Shrinking starts at 0.8 s and takes 0.5 s, so a ring that reached 1.5 at 0.2 s is down
        // to nothing at 1.3 s.
        EXPECT_EQ(rings[k].Op("GrowToAfter"), (std::vector<float>{0, 0.5f, 0.8f}));
    }
}

TEST_F(Spawners, ABoltStretchesBetweenItsEndsAndWithEqualEndsHasScaleZero)
{
    DungeonDecorator::SpawnBolt(Vector2(0, 0), Vector2(0.96f, 0));
    std::vector<Launch> bolt = Launches();
    ASSERT_EQ(bolt.size(), 1u);
    // A scale of 1 covers 0.48, so a bolt 0.96 long is scaled by 2 and centred at 0.48.
    EXPECT_NEAR(bolt[0].particle->CachedTransform()->get_localScale().x, 2.0f, 1e-5f);
    EXPECT_NEAR(bolt[0].particle->get_Position().x, 0.48f, 1e-5f);
    // The second end lies in the direction of angle 0, so a turn of 180 points the sprite from the
    // second end back to the first.
    EXPECT_NEAR(bolt[0].particle->CachedTransform()->get_localEulerAngles().z, 180.0f, 1e-3f);
    Clear();
    // Equal ends must still launch one particle, with a scale of zero on all axes.
    DungeonDecorator::SpawnBolt(kAt, kAt);
    bolt = Launches();
    ASSERT_EQ(bolt.size(), 1u);
    EXPECT_EQ(bolt[0].particle->CachedTransform()->get_localScale(), Vector3(0, 0, 0));
}

TEST_F(Spawners, TheTouchMarkerFadesOnUnscaledTime)
{
    DungeonDecorator::SpawnTouchMarker(kAt);
    const std::vector<Launch> marker = Launches();
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].Op("SetUnscaledTime"), std::vector<float>{1});
    EXPECT_EQ(marker[0].Op("SetSortingOrder"), std::vector<float>{20});
    EXPECT_EQ(marker[0].Op("FadeOut"), std::vector<float>{0.2f});
    // Read before any frame has run, so this is the alpha the fade starts from.
    EXPECT_FLOAT_EQ(marker[0].particle->sprite->GetColor().a, 0.3f);
    EXPECT_FLOAT_EQ(marker[0].particle->CachedTransform()->get_localScale().x, 0.75f);
}

TEST_F(Spawners, AProjectileSticksDeeperInKindsThreeEighteenAndNineteenAndGoesWithItsUnit)
{
    // Kind 5 stands for the shallow case next to the three deep ones.
    for (int32_t kind : {3, 5, 18, 19})
    {
        Clear();
        // A new unit in each round, so that its list of attached objects holds just this round's
        // projectile.
        game::Unit* unit = MakeUnit(0.6f, 0.6f);
        unit->kind = kind;
        DungeonDecorator::SpawnStuckProjectile(unit, Vector2(1, 0));
        const std::vector<Launch> stuck = Launches();
        ASSERT_EQ(stuck.size(), 1u);
        const bool deep = kind != 5;
        // Behind the hit along the throw: depth plus the jitter.
        const float x = stuck[0].particle->get_Position().x;
        if (deep)
            EXPECT_TRUE(Within(-x, 0.05f - 0.02f, 0.07f + 0.02f)) << x;
        else
            EXPECT_TRUE(Within(-x, 0.03f - 0.01f, 0.04f + 0.01f)) << x;
        EXPECT_EQ(stuck[0].particle->CachedTransform()->get_parent(), unit->CachedTransform());
        EXPECT_EQ(stuck[0].Count("Follow"), 1);
        // The fade begins at 19.5 s and takes 0.5 s, so the projectile is invisible after 20 s.
        EXPECT_EQ(stuck[0].Op("FadeOutFrom"), (std::vector<float>{0.5f, 19.5f}));
        // The unit keeps the projectile in its own list of attached objects as well as being its
        // parent.
        EXPECT_EQ(unit->attachedObjects->get_Count(), 1);
    }
}

TEST_F(Spawners, SplatVariantsShowBothClipsAboutEquallyOften)
{
    std::map<std::string, int> clips;
    // The flag alternates so both size ranges get 200 rounds, while the clips are counted over all
    // 400 together.
    for (int i = 0; i < 400; ++i)
    {
        Clear();
        DungeonDecorator::SpawnSplatVariant(kAt, i % 2 == 0);
        const std::vector<game::DebrisSprite*> effects = Animated();
        ASSERT_EQ(effects.size(), 1u);
        ++clips[String::ToUtf8(effects[0]->animator->GetActiveClip()->label)];
        const float s = effects[0]->CachedTransform()->get_localScale().x;
        if (i % 2 == 0)
            ASSERT_TRUE(Within(s, 1.5f, 1.8f));
        else
            ASSERT_TRUE(Within(s, 1.25f, 1.5f));
    }
    // An even choice gives about 200 of 400 with a standard deviation of 10, so 150 lies five
    // deviations below. A clip that was never shown reads as 0 here and fails.
    EXPECT_GT(clips[DungeonDecorator::kSplatVariantClip1], 150);
    EXPECT_GT(clips[DungeonDecorator::kSplatVariantClip2], 150);
}

TEST_F(Spawners, AnimatedMembersPlayTheirClipsAtTheirOrders)
{
    DungeonDecorator::SpawnHitAnimation(kAt, false);
    DungeonDecorator::SpawnImpact(kAt);
    DungeonDecorator::SpawnSmokeBlast(kAt, 30);
    // The effects come back in the order of the three calls: the hit, the impact, the blast.
    const std::vector<game::DebrisSprite*> effects = Animated();
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(String::ToUtf8(effects[0]->animator->GetActiveClip()->label), DungeonDecorator::kHitClipB);
    EXPECT_EQ(effects[0]->GetComponent<TavroEngine::Renderer>()->get_sortingOrder(), 12);
    EXPECT_EQ(effects[1]->GetComponent<TavroEngine::Renderer>()->get_sortingOrder(), 12);
    // The blast takes its order from the caller's 30, while the hit and the impact sit at 12.
    EXPECT_EQ(effects[2]->GetComponent<TavroEngine::Renderer>()->get_sortingOrder(), 30);
    EXPECT_EQ(effects[2]->get_Position(), kAt);
    // The blast's puff follows it.
    EXPECT_GE(Launches().size(), 10u);
}

TEST_F(Spawners, AFollowingAnimationTracksItsTargetAndANullTargetShowsNothing)
{
    // A null target must end the call before an effect is taken from the pool.
    DungeonDecorator::SpawnFollowingAnimation(nullptr, String::New("heal"));
    EXPECT_TRUE(Animated().empty());
    game::Unit* unit = MakeUnit(0.3f, 0.9f);
    DungeonDecorator::SpawnFollowingAnimation(unit, String::New("heal"));
    const std::vector<game::DebrisSprite*> effects = Animated();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->followTarget, unit);
    // The effect stands on its target at once, with no frame run in between.
    EXPECT_EQ(effects[0]->get_Position(), unit->get_Position());
}

TEST_F(Spawners, OverlayParticlesNeverBounceAndDebrisShowsFleshTwiceAsOftenAsRubble)
{
    DungeonDecorator::SpawnScreenDebris(kAt, 1, Vector2(1, 0), 300, true);
    int flesh = 0, rubble = 0;
    for (const Launch& l : Launches())
    {
        EXPECT_EQ(l.Op("SetBounce"), std::vector<float>{0});
        EXPECT_EQ(l.Op("SetAcceleration"), (std::vector<float>{0, -10}));
        EXPECT_EQ(l.Op("SetSortingOrder"), std::vector<float>{300});
        // Searching backwards from position 0 is a test for a leading prefix. The result adds 1 or
        // 0 to the family's count.
        flesh += l.sprite.rfind(DungeonDecorator::kFleshFamily, 0) == 0;
        rubble += l.sprite.rfind(DungeonDecorator::kRubbleFamily, 0) == 0;
    }
    // No piece may come from a third family.
    EXPECT_EQ(flesh + rubble, 300);
    // Two to one means about 200 flesh and 100 rubble. Together the two limits accept 181 to 224
    // flesh pieces out of 300.
    EXPECT_GT(flesh, rubble * 3 / 2); // about twice as often
    EXPECT_LT(flesh, rubble * 3);
}

TEST_F(Spawners, AGapInTheOverlayPoolSkipsOnlyItsOwnParticle)
{
    // Five particles are asked for and two can be had, so the other three are skipped without an
    // error.
    LimitOverlay(2);
    DungeonDecorator::SpawnScreenSpray(kAt, 1, Vector2(1, 0), 5, false);
    EXPECT_EQ(Launches().size(), 2u);
    // A pool that gives again later in the same burst: the burst goes on.
    Clear();
    LimitOverlay(1);
    // At its limit the pool now hands its oldest particle out again. Launches counts set-ups and
    // not live particles, so one particle used three times gives three.
    m_OverlayParticles->limitRecyclesOldest = true;
    DungeonDecorator::SpawnScreenSpray(kAt, 1, Vector2(1, 0), 3, false);
    EXPECT_EQ(Launches().size(), 3u);
}

TEST_F(Spawners, ScreenSmokeBlinkAndSpriteRunOnUnscaledTimeAndTheOthersDoNot)
{
    DungeonDecorator::SpawnScreenSmoke(Vector3(0.1f, 0.2f, 9), 1, Vector2(2, 0), 0.7f, 1, 231);
    DungeonDecorator::SpawnScreenBlink(kAt);
    DungeonDecorator::SpawnScreenSprite(String::New("icon"), kAt, Vector3(2, 3, 1));
    DungeonDecorator::SpawnScreenBloodSpray(kAt, 1, Vector2(1, 0), 1);
    const std::vector<Launch> overlay = Launches();
    ASSERT_EQ(overlay.size(), 4u);
    // The launches are in call order, so the first three are the smoke, the blink and the sprite.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(overlay[i].Op("SetUnscaledTime"), std::vector<float>{1});
    // Empty means that the blood spray never makes the call, not that it passes false.
    EXPECT_TRUE(overlay[3].Op("SetUnscaledTime").empty());
    EXPECT_EQ(overlay[0].Op("SetSortingOrder"), std::vector<float>{231});
    // The 9 given as z has no part in the board position.
    EXPECT_EQ(overlay[0].particle->get_Position(), Vector2(0.1f, 0.2f));
    EXPECT_EQ(overlay[0].Op("GrowTo"), (std::vector<float>{4 * 0.7f, 1.5f}));
    // The direction is taken unnormalised: speed 1 var 0.5 along (2, 0).
    EXPECT_TRUE(Within(overlay[0].values[4], 1.0f, 3.0f));
    EXPECT_EQ(overlay[2].particle->CachedTransform()->get_localScale(), Vector3(2, 3, 1));
}

TEST_F(Spawners, TheTintedSplashTintsItsEffectAndLeavesEightSmokeBursts)
{
    DungeonDecorator::SpawnTintedSplash(kAt);
    const std::vector<game::DebrisSprite*> effects = Animated();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->sprite->GetColor(), Color(1, 0, 1, 1));
    const std::vector<Launch> smoke = Launches();
    ASSERT_EQ(smoke.size(), 8u);
    for (const Launch& l : smoke)
    {
        // Index 1 of the recorded values is the green channel, which matches the magenta tint of
        // the effect.
        EXPECT_FLOAT_EQ(l.values[1], 0.0f); // no green
        const std::vector<float> grow = l.Op("GrowToAfter");
        // The second value of GrowToAfter is its duration. It must equal this particle's own drawn
        // lifetime, so a separate draw for each would fail.
        EXPECT_FLOAT_EQ(grow.at(1), l.values[10]); // scale duration = the lifetime draw
    }
}

TEST_F(Spawners, TheOrientedAnimationTurnsByItsAngleFadesInAndLeavesAfterASecond)
{
    DungeonDecorator::SpawnOrientedAnimation(kAt, 35);
    const std::vector<game::DebrisSprite*> effects = Animated();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_NEAR(effects[0]->CachedTransform()->get_localEulerAngles().z, 35.0f, 1e-3f);
    EXPECT_FLOAT_EQ(effects[0]->sprite->GetColor().a, 0.0f);
    // Alpha gained per second: from 0 to full in 0.3 s.
    EXPECT_NEAR(effects[0]->fadeRate, 1 / 0.3f, 1e-4f);
    // Just past the one second the effect stays, after which the pool must have it back.
    Run(1.1);
    EXPECT_TRUE(Animated().empty());
}

} // namespace
} // namespace SpawnerFamilyTests
