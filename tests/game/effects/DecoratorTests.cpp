// The effects hub: its start-up, its gore gates, the shared conventions and
// the relays, on real pools with recording particles.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "game/audio/GameSound.h"
#include "game/effects/DebrisSprite.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/SpriteParticlePool.h"
#include "game/flow/GameGlobals.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/pooling/PrefabPool.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/traps/Trap.h"
#include "game/units/Unit.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/shaders/Material.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/effects/EffectsScene.h"

namespace DecoratorTests
{
namespace
{
using game::DungeonDecorator;
using game::GoreGate;
using System::String;
using TavroEngine::Color;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// The tests' usual spawn point; SetUp makes the fixture's unit at the same coordinates, so effects
// placed by point and by unit land together.
const Vector2 kAt(0.6f, 0.6f);
const Color kWhite(1, 1, 1, 1);

// One row of the gate table. The call is stored rather than run while the table is built, so the
// test can clear the scene and set the gore level before it happens. The name serves only the
// failure trace.
struct GatedCall
{
    const char* name;
    GoreGate gate;
    std::function<void()> call;
};

// Every spawner with its gate, called with plain arguments.
std::vector<GatedCall> GatedCalls(game::Unit* unit)
{
    // The scene's art holds P1, P2 and P3 for this prefix; another prefix here would need its
    // numbered sprites added to the art as well.
    String* prefix = String::New("P");
    return {
        {"SpawnBloodDropletsInArc", GoreGate::Gore2,
         [] { DungeonDecorator::SpawnBloodDropletsInArc(kAt, 3, 0, 90); }},
        {"SpawnBloodDroplets", GoreGate::Gore2, [] { DungeonDecorator::SpawnBloodDroplets(kAt, 3); }},
        {"SpawnDebris", GoreGate::Gore2, [] { DungeonDecorator::SpawnDebris(kAt); }},
        {"SpawnBodyParts", GoreGate::Gore1,
         [prefix] { DungeonDecorator::SpawnBodyParts(kAt, 1.0f, prefix, 3); }},
        {"SpawnGibs", GoreGate::Gore1, [] { DungeonDecorator::SpawnGibs(kAt, 3, 0, 360, 1); }},
        {"SpawnChunk", GoreGate::None, [] { DungeonDecorator::SpawnChunk(kAt); }},
        {"SpawnBreakPieces", GoreGate::Gore1, [] { DungeonDecorator::SpawnBreakPieces(kAt); }},
        {"SpawnDebrisJet", GoreGate::None, [] { DungeonDecorator::SpawnDebrisJet(kAt, Vector2(1, 0), 3); }},
        {"SpawnShards", GoreGate::None, [] { DungeonDecorator::SpawnShards(kAt, 3); }},
        {"SpawnShrinkingShards", GoreGate::Gore2, [] { DungeonDecorator::SpawnShrinkingShards(kAt, 3); }},
        {"SpawnFleshBits", GoreGate::Gore1, [] { DungeonDecorator::SpawnFleshBits(kAt, 3); }},
        {"SpawnSplatterBurst", GoreGate::Gore1, [] { DungeonDecorator::SpawnSplatterBurst(kAt, 3); }},
        {"SpawnRecoilDrop", GoreGate::Gore1, [] { DungeonDecorator::SpawnRecoilDrop(kAt, Vector2(0, 1)); }},
        {"SpawnRubble", GoreGate::None, [] { DungeonDecorator::SpawnRubble(kAt, 3); }},
        {"SpawnShardBurst", GoreGate::Gore2, [] { DungeonDecorator::SpawnShardBurst(kAt, 0, 360, 1, 3); }},
        {"SpawnSmokeBurst", GoreGate::Gore1,
         []
         {
             DungeonDecorator::SpawnSmokeBurst(2, kAt, 0, 360, 1, 0.5f, 0.01f, 0, 0, kWhite, 2, 120, 1, 1,
                                               0.1f, 0.2f, 0, 0.2f, 0);
         }},
        {"SpawnSmokePuff", GoreGate::None, [] { DungeonDecorator::SpawnSmokePuff(kAt); }},
        {"SpawnBloodMist", GoreGate::Gore1, [] { DungeonDecorator::SpawnBloodMist(kAt); }},
        {"SpawnSmokeCloud", GoreGate::None, [] { DungeonDecorator::SpawnSmokeCloud(kAt, 2, false, 2); }},
        {"SpawnExplosionSmoke", GoreGate::Gore2, [] { DungeonDecorator::SpawnExplosionSmoke(kAt, 2); }},
        {"SpawnBloodSpurt", GoreGate::Gore2, [] { DungeonDecorator::SpawnBloodSpurt(kAt, 1, 90, 2); }},
        {"SpawnBloodSpray", GoreGate::Gore2,
         [] { DungeonDecorator::SpawnBloodSpray(kAt, 1, Vector2(1, 0), 2); }},
        {"SpawnSparks", GoreGate::Gore2, [] { DungeonDecorator::SpawnSparks(kAt, kWhite); }},
        {"SpawnBloodStain", GoreGate::Gore1, [] { DungeonDecorator::SpawnBloodStain(kAt, 1); }},
        {"SpawnScorchMark", GoreGate::Gore1, [] { DungeonDecorator::SpawnScorchMark(kAt); }},
        {"SpawnHitFlash", GoreGate::Gore2, [] { DungeonDecorator::SpawnHitFlash(kAt, 1); }},
        {"SpawnAttachedFlash", GoreGate::Gore2, [unit] { DungeonDecorator::SpawnAttachedFlash(unit, 1); }},
        {"SpawnGoreParticle", GoreGate::Gore2, [] { DungeonDecorator::SpawnGoreParticle(kAt, 1); }},
        {"SpawnFadingSprite", GoreGate::None, [] { DungeonDecorator::SpawnFadingSprite(kAt); }},
        {"SpawnIconPop", GoreGate::None,
         [unit] { DungeonDecorator::SpawnIconPop(unit, String::New("icon"), 1); }},
        {"SpawnStuckProjectile", GoreGate::None,
         [unit] { DungeonDecorator::SpawnStuckProjectile(unit, Vector2(1, 0)); }},
        {"SpawnRingBurst", GoreGate::None, [] { DungeonDecorator::SpawnRingBurst(kAt); }},
        {"SpawnBolt", GoreGate::None, [] { DungeonDecorator::SpawnBolt(kAt, Vector2(1, 1)); }},
        {"SpawnTouchMarker", GoreGate::None, [] { DungeonDecorator::SpawnTouchMarker(kAt); }},
        {"SpawnSplash", GoreGate::Gore2, [] { DungeonDecorator::SpawnSplash(kAt); }},
        {"SpawnBloodSplat", GoreGate::Gore2, [] { DungeonDecorator::SpawnBloodSplat(kAt); }},
        {"SpawnSplatAnimation", GoreGate::Gore2, [] { DungeonDecorator::SpawnSplatAnimation(kAt); }},
        {"SpawnExplosion", GoreGate::None, [] { DungeonDecorator::SpawnExplosion(kAt, 14); }},
        {"SpawnSmokeBlast", GoreGate::None, [] { DungeonDecorator::SpawnSmokeBlast(kAt, 14); }},
        {"SpawnAnimation", GoreGate::None,
         [] { DungeonDecorator::SpawnAnimation(String::New("splash"), kAt, 3, true); }},
        {"SpawnHitAnimation", GoreGate::None, [] { DungeonDecorator::SpawnHitAnimation(kAt, true); }},
        {"SpawnImpact", GoreGate::None, [] { DungeonDecorator::SpawnImpact(kAt); }},
        {"SpawnTintedSplash", GoreGate::Gore2, [] { DungeonDecorator::SpawnTintedSplash(kAt); }},
        {"SpawnOrientedAnimation", GoreGate::None, [] { DungeonDecorator::SpawnOrientedAnimation(kAt, 30); }},
        {"SpawnLargeSplat", GoreGate::Gore2, [] { DungeonDecorator::SpawnLargeSplat(kAt); }},
        {"SpawnSplatVariant", GoreGate::Gore2, [] { DungeonDecorator::SpawnSplatVariant(kAt, true); }},
        {"SpawnSlashSplat", GoreGate::Gore2, [] { DungeonDecorator::SpawnSlashSplat(kAt); }},
        {"SpawnFollowingAnimation", GoreGate::None,
         [unit] { DungeonDecorator::SpawnFollowingAnimation(unit, String::New("heal")); }},
        {"SpawnScreenSmoke", GoreGate::None,
         [] { DungeonDecorator::SpawnScreenSmoke(Vector3(0, 0, 5), 1, Vector2(1, 0), 0.7f, 1, 231); }},
        {"SpawnScreenBlink", GoreGate::None, [] { DungeonDecorator::SpawnScreenBlink(kAt); }},
    };
}

// Adds one unit and a full reset to the effects scene. The reset matters because evidence is kept
// in three places: the recorded calls, the live instances in the pools and the running sound
// count.
class Decorator : public EffectsScene
{
protected:
    void SetUp() override
    {
        // The base has to come first: it builds the scene, the pools and the decorator, and takes
        // the sound baseline.
        EffectsScene::SetUp();
        m_Unit = MakeUnit(0.6f, 0.6f);
    }
    // Nothing shown since the last clear: no particle, no effect, no sound.
    bool NothingShown() { return Launches().empty() && Animated().empty() && Sounds() == 0; }
    // Brings all three kinds of evidence back to nothing. ClearCalls alone is not enough, since
    // Animated() lists what is still spawned and not what was recorded.
    void Clear()
    {
        ClearCalls();
        // Despawning empties the list that Animated() walks; an effect still playing from an
        // earlier call would otherwise count for the next one.
        m_EffectsPool->DespawnAll();
        m_OverlayPool->DespawnAll();
        // The counter itself is left running and the baseline moves up to it. If it stands at 7,
        // the baseline becomes 7 and Sounds() returns 0 until the next sound.
        m_SoundsAtStart = game::GameSound::sfxCount;
    }
    game::Unit* m_Unit = nullptr;
};

// Runs Initialize on a second decorator, since the scene's own one has already been through it in
// SetUp. The new one has to take over Instance.
TEST_F(Decorator, InitialisationStoresItselfAppliesBothMaterialsAndReadsTheGoreLevel)
{
    auto* first = DrawnPrefab("First")->GetComponent<TavroEngine::Renderer>();
    auto* second = DrawnPrefab("Second")->GetComponent<TavroEngine::Renderer>();
    // The native material is made first and then wrapped, because the decorator's field takes the
    // managed object.
    auto* material = pravik::Cast<TavroEngine::Material>(
        reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(::Material::CreateMaterial(nullptr, 0))));
    auto* decorator = MakeGameObject("Second decorator")->AddComponent<DungeonDecorator>();
    decorator->firstRenderer = first;
    decorator->firstMaterial = material;
    decorator->secondRenderer = second; // no second material: left as it is
    // The option is static and would carry over into later tests, so it is put back straight after
    // Initialize has read it and before the checks.
    const int32_t stored = game::PlayerOptions::goreLevel;
    game::PlayerOptions::goreLevel = 1;
    decorator->Initialize();
    game::PlayerOptions::goreLevel = stored;

    EXPECT_EQ(DungeonDecorator::Instance, decorator);
    EXPECT_EQ(decorator->get_GoreLevel(), 1);
    EXPECT_EQ(first->get_sharedMaterial(), material);
    // Only the material given above is ruled out here, which is enough to show that the first
    // renderer's material did not reach the second.
    EXPECT_NE(second->get_sharedMaterial(), material);
}

TEST_F(Decorator, BeforeAnyDecoratorASpawnerDoesNothingAndSaysSoOnce)
{
    // SetUp's Initialize stored the scene's decorator here. TearDown sets the same field to null,
    // so nothing has to be put back.
    DungeonDecorator::Instance = nullptr;
    LogCatcher log;
    DungeonDecorator::SpawnSmokePuff(kAt);
    DungeonDecorator::SpawnExplosion(kAt, 3);
    DungeonDecorator::SpawnScreenBlink(kAt);
    EXPECT_TRUE(Launches().empty());
    EXPECT_TRUE(Animated().empty());
    // Three calls may give one message at the most. The bound also admits none, so the test holds
    // when the message was already given before this catcher started.
    EXPECT_LE(log.Count("before the scene's decorator initialised"), 1);
}

// Walks the whole table at gore 0, 1 and 2 and checks both directions: a shut gate must leave no
// particle, effect or sound, and an open one must leave at least one of them. A spawner that
// silently makes nothing fails as surely as one that ignores its gate.
TEST_F(Decorator, EachGateShowsItsSpawnersOnlyFromItsLevelWithoutAnySideEffectBelow)
{
    for (int32_t level = 0; level <= 2; ++level)
        for (const GatedCall& gated : GatedCalls(m_Unit))
        {
            SCOPED_TRACE(std::string(gated.name) + " at gore " + std::to_string(level));
            // Without this, whatever the previous row spawned would make a shut gate look open.
            Clear();
            SetGore(level);
            gated.call();
            // A gate's integer value is the lowest level that passes it: a gate of value 2 is shut
            // at 0 and 1 and open at 2, while one of value 0 is open throughout.
            const bool allowed = level >= int32_t(gated.gate);
            EXPECT_EQ(!NothingShown(), allowed);
        }
}

TEST_F(Decorator, SwitchingGoreOffTakesEffectForTheNextSpawn)
{
    // SetUp leaves the gore level at 2, so this first call is shown and proves that the later
    // silence comes from the switch.
    DungeonDecorator::SpawnSparks(kAt, kWhite);
    EXPECT_FALSE(Launches().empty());
    m_Decorator->set_GoreLevel(0); // as the options' gore switch does
    // The launch above is still on record and has to go, or the last check would find it.
    Clear();
    DungeonDecorator::SpawnSparks(kAt, kWhite);
    EXPECT_TRUE(Launches().empty());
}

// The explosion itself has no gate, but the parts it sets off keep their own, so level 1 separates
// them: the mark passes and the smoke does not.
TEST_F(Decorator, AtGoreOneTheExplosionFlashesPlaysAtItsOrderAndLeavesAScorchMarkButNoSmoke)
{
    SetGore(1);
    DungeonDecorator::SpawnExplosion(kAt, 14);

    // An assertion that ends the test, because the next line indexes the list.
    ASSERT_EQ(GameTests::FlashingFlow::s_Flashes.size(), 1u);
    EXPECT_FLOAT_EQ(GameTests::FlashingFlow::s_Flashes[0], 0.1f);
    const std::vector<game::DebrisSprite*> effects = Animated();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetComponent<TavroEngine::Renderer>()->get_sortingOrder(), 14);
    EXPECT_EQ(String::ToUtf8(game::GameSound::lastSfx), DungeonDecorator::kExplosionSound);
    const auto launches = Launches();
    ASSERT_EQ(launches.size(), 1u); // the scorch mark alone: no smoke below gore 2
    EXPECT_EQ(launches[0].sprite, DungeonDecorator::kScorchSprite);
    EXPECT_EQ(launches[0].init, "InitStill");
    EXPECT_FLOAT_EQ(launches[0].values[0], 5.0f);
    // The fade lasts 2 from a start of 3 and so ends at 3 + 2 = 5, the same figure InitStill was
    // given above: the mark is fully faded just as its time is up.
    EXPECT_EQ(launches[0].Op("FadeOutFrom"), (std::vector<float>{2.0f, 3.0f}));
}

// The order of steps inside a spawner shows when its effect cannot be had: what comes before the
// effect still happens, what comes after it does not.
TEST_F(Decorator, WithAnEmptyEffectsPoolTheExplosionStillFlashesButLeavesNoScorchOrSmoke)
{
    LimitAnimated(0);
    DungeonDecorator::SpawnExplosion(kAt, 14);
    EXPECT_EQ(GameTests::FlashingFlow::s_Flashes.size(), 1u);
    EXPECT_TRUE(Animated().empty());
    EXPECT_TRUE(Launches().empty());

    // The impact's sound comes before its effect; the blood splat's droplets after it.
    DungeonDecorator::SpawnImpact(kAt);
    // The count runs from SetUp, so exactly 1 also shows that the explosion above played no sound
    // once its effect was refused.
    EXPECT_EQ(Sounds(), 1);
    DungeonDecorator::SpawnBloodSplat(kAt);
    EXPECT_TRUE(Launches().empty());
}

// Checks a random count by its range and by its spread: every run must lie in 2 to 5, and over all
// runs each of the four must turn up. A draw that left out its upper end would pass the first
// check and fail the second.
TEST_F(Decorator, OverAThousandCallsSparksAndDebrisMakeTwoToFiveEachAndBothEnds)
{
    // The plus sign turns each captureless lambda into a plain function pointer. The two then
    // share one type, which the braced list needs.
    for (auto spawn :
         {+[] { DungeonDecorator::SpawnSparks(kAt, kWhite); }, +[] { DungeonDecorator::SpawnDebris(kAt); }})
    {
        std::set<size_t> seen;
        for (int i = 0; i < 1000; ++i)
        {
            // Launches() covers everything since the last clear, so each round has to start from
            // none to count its own burst.
            Clear();
            spawn();
            const size_t made = Launches().size();
            ASSERT_GE(made, 2u);
            ASSERT_LE(made, 5u);
            seen.insert(made);
        }
        // If the four counts are equally likely, missing one of them in a thousand rounds has a
        // chance of about 4 × 0.75^1000, which is practically nil.
        EXPECT_EQ(seen, (std::set<size_t>{2, 3, 4, 5}));
    }
}

// A limit of 0 gives the spawners no particle at all; one that used the result unchecked would
// crash here.
TEST_F(Decorator, AnExhaustedParticlePoolEndsABurstWithoutFailing)
{
    LimitParticles(0);
    DungeonDecorator::SpawnSmokePuff(kAt);
    DungeonDecorator::SpawnRubble(kAt, 5);
    EXPECT_TRUE(Launches().empty());
}

// With room for two, the third shard takes over the first one's particle. The record still holds
// three launches, two of them naming the same particle, while only two instances are live.
TEST_F(Decorator, AFullParticlePoolHandsBackItsOldestParticle)
{
    LimitParticles(2);
    DungeonDecorator::SpawnShards(kAt, 3);
    const auto launches = Launches();
    ASSERT_EQ(launches.size(), 3u);
    EXPECT_EQ(launches[2].particle, launches[0].particle);
    EXPECT_EQ(LiveParticles(), 2);
}

// Zero and negative counts are both tried. Each spawner's loop must run no times, whereas steps
// placed ahead of the loop still run.
TEST_F(Decorator, CountsBelowOneMakeNothingButTheSoundsThatComeFirstStillPlay)
{
    DungeonDecorator::SpawnShards(kAt, 0);
    DungeonDecorator::SpawnExplosionSmoke(kAt, -1);
    DungeonDecorator::SpawnSmokeCloud(kAt, 0, true, 1);
    EXPECT_TRUE(NothingShown());
    // Rubble takes its sound from this group, so the group gets one entry to make the sound
    // countable.
    game::GameGlobals::sfxGroups->set_Item(String::New(DungeonDecorator::kRubbleSoundGroup),
                                           pravik::New<System::Collections::Generic::List<String*>>());
    game::GameGlobals::sfxGroups->get_Item(String::New(DungeonDecorator::kRubbleSoundGroup))
        ->Add(String::New("crash"));
    DungeonDecorator::SpawnRubble(kAt, 0);
    // The groups are static, so the entry is removed before the checks and cannot reach another
    // test.
    game::GameGlobals::sfxGroups->Remove(String::New(DungeonDecorator::kRubbleSoundGroup));
    // NothingShown() held just above, so this single sound can only be the rubble's.
    EXPECT_EQ(Sounds(), 1);
    EXPECT_TRUE(Launches().empty());
    // The gibs' mist comes before their count.
    DungeonDecorator::SpawnGibs(kAt, 0, 0, 360, 1);
    const auto launches = Launches();
    // Both launches are made although the count is 0, so neither belongs to the counted gibs; the
    // first is the mist.
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].sprite, DungeonDecorator::kMistSprite);
}

TEST_F(Decorator, NumberedSpritesAreThePrefixAndTheDecimalNumberAndRangesHoldBothEnds)
{
    EXPECT_EQ(String::ToUtf8(DungeonDecorator::Numbered("fx_gib", 7)), "fx_gib7");
    EXPECT_EQ(String::ToUtf8(DungeonDecorator::Numbered(String::New("P"), 12)), "P12");
    std::set<int32_t> whole;
    for (int i = 0; i < 500; ++i)
        whole.insert(DungeonDecorator::Integer(2, 5));
    // Both ends belong to the range, so Integer(2, 5) has four outcomes and not three.
    EXPECT_EQ(whole, (std::set<int32_t>{2, 3, 4, 5}));
    for (int i = 0; i < 200; ++i)
    {
        // The second argument is a fraction of the first, not an amount: 2 × 0.25 = 0.5 either way
        // gives 1.5 to 2.5.
        const float v = DungeonDecorator::Vary(2.0f, 0.25f);
        ASSERT_GE(v, 1.5f);
        ASSERT_LE(v, 2.5f);
        const Vector2 d = DungeonDecorator::RandomDirection();
        // The direction has length 1 up to float rounding, hence the small tolerance.
        ASSERT_NEAR(d.get_magnitude(), 1.0f, 1e-5f);
    }
}

TEST_F(Decorator, AFloatingTextIsNotShownWhileTheGameIsOver)
{
    // The flag is static; the scene's SetUp and TearDown both set it back to false.
    game::GameGlobals::gameOver = true;
    DungeonDecorator::SpawnFloatingText(String::New("+5"), kAt, kWhite);
    EXPECT_TRUE(Animated().empty());
    // Animated() looks at one prefab's instances only. The reserve's own count covers the other
    // prefabs registered with it too.
    EXPECT_EQ(m_EffectsPool->get_Count(), 0);
}

// The recording flow object still exists here, only Instance no longer points to it, so an empty
// list shows that it was not reached some other way.
TEST_F(Decorator, TheScreenFlashWithoutAFlowManagerDoesNothing)
{
    game::GameFlowManager::Instance = nullptr;
    DungeonDecorator::FlashScreen(0.5f);
    EXPECT_TRUE(GameTests::FlashingFlow::s_Flashes.empty());
}

} // namespace
} // namespace DecoratorTests
