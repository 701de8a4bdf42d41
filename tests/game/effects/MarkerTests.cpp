// The board's markers and region overlays, and the shock link the hub
// draws between a source and a unit.
#include <gtest/gtest.h>

#include <cmath>

#include "game/board/RegionOverlay.h"
#include "game/effects/DungeonDecorator.h"
#include "game/effects/TargetMarker.h"
#include "game/effects/TrapMarker.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/ui/px2dUIMask.h"
#include "game/traps/Trap.h"
#include "game/units/ShockLink.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "tests/game/effects/EffectsScene.h"

namespace GameTests
{
// A unit that only stands and counts the hits it takes.
class StruckUnit final : public game::Unit
{
    PRAVIK_OBJECT(StruckUnit, game::Unit)
public:
    void Ctor() { game::Unit::Ctor(); }
    void Start() {}
    void Update() {}
    // Notes the hit without passing it to the base class, so no damage is worked out here. The
    // second argument is dropped, and the answer is false for any amount.
    bool TakeDamage(int32_t damageType, int32_t, int32_t sourceId, float amount) override
    {
        ++hits;
        lastType = damageType;
        lastSource = sourceId;
        lastAmount = amount;
        return false;
    }
    // The hits add up, while the last type, source and amount are overwritten by each new hit and
    // mean something only after the first.
    int32_t hits, lastType, lastSource;
    float lastAmount;
};

namespace
{
pravik::MethodInfo kStruckUnitMethods[] = {PRAVIK_CTOR(StruckUnit, game::kPublicMethod)};
} // namespace
// Registers the class with its constructor table, which the shock link test relies on when it adds
// the unit through AddComponent.
PRAVIK_DEFINE_CLASS(StruckUnit, {.image = game::kGameImage,
                                 .nameSpace = "GameTests",
                                 .name = "StruckUnit",
                                 .methods = kStruckUnitMethods});

} // namespace GameTests

namespace MarkerTests
{
namespace
{
using game::DungeonDecorator;
using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

constexpr float kPi = 3.14159265f;

// Puts one trap in the middle of a five by five board and gives the decorator a trap marker and a
// target marker prefab. The tests spawn through the decorator's static calls, find the result with
// LastMarker, and then mostly drive its Start and Update by hand, with Frame and EndFrame moving
// the clock and closing the frame.
class Markers : public EffectsScene
{
protected:
    void SetUp() override
    {
        EffectsScene::SetUp();
        // A fatal failure during set-up keeps the test body from running, so the tests can use the
        // board and m_Trap unchecked.
        ASSERT_TRUE(BuildBoard({"00000", "00000", "00000", "00000", "00000"}));
        m_Trap = Place(2, 2);
        ASSERT_NE(m_Trap, nullptr);

        TavroEngine::GameObject* trapMarker = DrawnPrefab("Trap marker");
        // Three sparks on the prefab, which is the number of spark angles a started marker must
        // report.
        auto* sparks = pravik::Array<game::px2dBaseSprite*>::New(3);
        for (int i = 0; i < 3; ++i)
        {
            TavroEngine::GameObject* spark = MakeGameObject("Spark", trapMarker);
            sparks->Data()[i] = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(spark, m_EffectArt, 0);
        }
        trapMarker->AddComponent<game::TrapMarker>()->sparks = sparks;
        m_Decorator->trapMarkerPrefab = trapMarker;

        TavroEngine::GameObject* targetMarker = DrawnPrefab("Target marker");
        auto* marker = targetMarker->AddComponent<game::TargetMarker>();
        // The rings get a transform each because they turn in opposite directions.
        marker->innerRing = MakeGameObject("Inner", targetMarker)->get_transform();
        marker->outerRing = MakeGameObject("Outer", targetMarker)->get_transform();
        m_Decorator->targetMarkerPrefab = targetMarker;
    }
    // The marker the hub placed last under its effects root.
    template <typename T> T* LastMarker()
    {
        // Looks at the newest child alone. An empty root gives null, and anything placed under the
        // root after the marker would hide it from this search.
        const int32_t count = m_Root->get_childCount();
        return count == 0 ? nullptr : m_Root->GetChild(count - 1)->GetComponent<T>();
    }
    game::Trap* m_Trap = nullptr;
};

TEST_F(Markers, ATrapMarkerWhoseTimerIsOutIsGoneOnItsFirstFrame)
{
    // The trap was never disabled, so its marker has no time left to show.
    DungeonDecorator::SpawnTrapMarker(m_Trap);
    game::TrapMarker* marker = LastMarker<game::TrapMarker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->get_transform()->get_localPosition(), Vector3(m_Trap->get_X(), m_Trap->get_Y(), 0));
    marker->Update();
    // The marker is checked after the frame has ended, since a destroyed object goes away at the
    // end of the frame and not inside Update.
    EndFrame();
    EXPECT_FALSE(Object::op_Implicit(marker));
}

TEST_F(Markers, ADisabledTrapCarriesItsMarkerUntilItsTimerRunsOut)
{
    // Disabling the trap places the marker by itself, with no spawn call in this test.
    m_Trap->Disable(0.5f);
    game::TrapMarker* marker = LastMarker<game::TrapMarker>();
    ASSERT_NE(marker, nullptr);
    // Start has to come first: it sizes the spark angles, one for each spark.
    marker->Start();
    ASSERT_EQ(marker->sparkAngles->get_Length(), 3);
    // Five frames of 0.05 s make 0.25 s, half of the disabled time, so the marker must still be
    // there.
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.05);
        marker->Update();
    }
    EndFrame();
    EXPECT_TRUE(Object::op_Implicit(marker));
    // Allows up to 0.6 s more, 0.85 s in total, and stops as soon as the marker is gone so that
    // Update is not called on a destroyed one.
    for (int i = 0; i < 12 && Object::op_Implicit(marker); ++i)
    {
        Frame(0.05);
        marker->Update();
        EndFrame();
    }
    EXPECT_FALSE(Object::op_Implicit(marker));
}

TEST_F(Markers, PickAngleKeepsTheLastOfFifteenRedrawsWhenEveryAngleIsCrowded)
{
    DungeonDecorator::SpawnTrapMarker(m_Trap);
    game::TrapMarker* marker = LastMarker<game::TrapMarker>();
    marker->sparkAngles = pravik::Array<float>::New(6);
    for (int i = 0; i < 6; ++i)
        marker->sparkAngles->Data()[i] = float(i) * kPi / 3.0f;
    // Six sparks 60 degrees apart leave no angle 60 degrees from all: the first
    // draw and fifteen redraws, the last kept.
    SeedRandomState(GetGlobalRandomState(), 77u);
    // Replays the draws PickAngle should make, one plus fifteen. The last one is the expected
    // angle, so an extra or missing draw inside PickAngle would give a different number.
    float expected = 0;
    for (int i = 0; i < 16; ++i)
        expected = TavroEngine::Random::Range(0.0f, 2.0f * kPi);
    // The replay has moved the generator on, so the same seed goes in again to let PickAngle see
    // the same sequence.
    SeedRandomState(GetGlobalRandomState(), 77u);
    EXPECT_FLOAT_EQ(marker->PickAngle(), expected);

    // One spark: a draw far enough from it is kept at once.
    marker->sparkAngles = pravik::Array<float>::New(1);
    marker->sparkAngles->Data()[0] = 0.0f;
    for (int i = 0; i < 50; ++i)
    {
        const float r = marker->PickAngle();
        const float apart = std::fabs(std::fmod(0.0f - r + kPi, 2.0f * kPi) - kPi);
        // Fifteen crowded redraws in a row are all but impossible here.
        EXPECT_GE(apart, kPi / 3.0f - 1e-5f);
    }
}

TEST_F(Markers, ATargetMarkerTurnsItsRingsBothWaysAndGoesWhenTheSpellIsOver)
{
    m_Trap->SpeedBoost(0.5f, 0.3f);
    DungeonDecorator::SpawnTargetMarker(m_Trap);
    game::TargetMarker* marker = LastMarker<game::TargetMarker>();
    ASSERT_NE(marker, nullptr);
    Frame(0.05);
    marker->Update();
    EndFrame();
    ASSERT_TRUE(Object::op_Implicit(marker));
    // The rings turn at 200 degrees a second: a frame of 0.05 s gives 10, which reads as 10 on the
    // inner ring and as 350 on the outer one, because angles are read back between 0 and 360.
    const float turn = TavroEngine::Time::get_deltaTime() * 200.0f;
    // With a turn of zero the inner ring's check would pass without any movement.
    ASSERT_GT(turn, 0.0f);
    EXPECT_NEAR(marker->innerRing->get_localEulerAngles().z, turn, 1e-3f);
    EXPECT_NEAR(marker->outerRing->get_localEulerAngles().z, 360.0f - turn, 1e-3f);
    for (int i = 0; i < 10 && Object::op_Implicit(marker); ++i)
    {
        Frame(0.05);
        marker->Update();
        EndFrame();
    }
    // A cooldown scale of 1 shows that the boost itself has ended, not just its marker.
    EXPECT_EQ(m_Trap->get_CooldownScale(), 1.0f);
    EXPECT_FALSE(Object::op_Implicit(marker));
}

TEST_F(Markers, ASingleCellRegionGetsMasksOfThreeByFourAndFourByElevenCellsAndPatternsOf72Pixels)
{
    TavroEngine::GameObject* made = MakeGameObject("Region");
    auto* overlay = made->AddComponent<game::RegionOverlay>();
    overlay->scroller = MakeGameObject("Scroller", made)->get_transform();
    overlay->topMask = MakeGameObject("Top", made)->AddComponent<game::px2dUIMask>();
    overlay->rightMask = MakeGameObject("Right", made)->AddComponent<game::px2dUIMask>();
    // Both patterns hang under the scroller, so moving that one transform moves them together.
    overlay->patterns = pravik::Array<game::px2dTiledSprite*>::New(2);
    for (int i = 0; i < 2; ++i)
        overlay->patterns->Data()[i] = game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(
            MakeGameObject("Pattern", overlay->scroller->get_gameObject()), m_EffectArt, 0);
    Transform* parent = MakeGameObject("Board overlays")->get_transform();
    // The two equal pairs name one cell, row 2 and column 3. Its centre is 3.5 cells across and
    // 2.5 up, that is 0.84 and 0.6 with cells of 0.24.
    overlay->Setup(2, 3, 2, 3, parent);

    const float w = 0.24f, h = 0.24f;
    EXPECT_EQ(made->get_transform()->get_parent(), parent);
    const Vector3 at = made->get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, 3.5f * w, 1e-5f);
    EXPECT_NEAR(at.y, 2.5f * h, 1e-5f);
    EXPECT_NEAR(at.z, 3.02f, 1e-5f);
    EXPECT_NEAR(overlay->topMask->size.x, 3 * w, 1e-5f);
    EXPECT_NEAR(overlay->topMask->size.y, 4 * h, 1e-5f);
    EXPECT_NEAR(overlay->rightMask->size.x, 4 * w, 1e-5f);
    EXPECT_NEAR(overlay->rightMask->size.y, 11 * h, 1e-5f);
    // 2.5 cells is half of the one-cell region plus half of the mask's four cells. The right mask
    // is moved sideways by the same sum.
    EXPECT_NEAR(overlay->topMask->get_transform()->get_localPosition().y, 2.5f * h, 1e-5f);
    EXPECT_NEAR(overlay->rightMask->get_transform()->get_localPosition().x, 2.5f * w, 1e-5f);
    for (game::px2dTiledSprite* pattern : *overlay->patterns)
        EXPECT_EQ(pattern->GetDimensions(), Vector2(72, 72));

    // The scroller drifts right and up and wraps within a tile width.
    for (int i = 0; i < 200; ++i)
    {
        // The 200 steps cover 7.4 s. The position is checked after each one, so a single frame
        // spent at or beyond the wrap point fails.
        Frame(0.037);
        overlay->Update();
        const Vector3 p = overlay->scroller->get_localPosition();
        ASSERT_GE(p.x, 0.0f);
        ASSERT_LT(p.x, w);
        ASSERT_GE(p.y, 0.0f);
        ASSERT_LT(p.y, w);
    }
}

TEST_F(Markers, AShockLinkStunsBothEndsStretchesBetweenThemAndHitsItsTargetOnceAfterAThirdOfASecond)
{
    TavroEngine::GameObject* beam = DrawnPrefab("Shock link");
    beam->AddComponent<game::ShockLink>()->body = MakeGameObject("Body", beam)->get_transform();
    // The spawner takes its prefab from the decorator, so this must be set before the beam is
    // spawned.
    m_Decorator->beamPrefab = beam;
    game::Unit* from = MakeUnit(0.24f, 0.6f);
    TavroEngine::GameObject* struck = MakeGameObject("Struck");
    struck->get_transform()->set_position(Vector3(0.72f, 0.6f, 0.0f));
    auto* to = struck->AddComponent<GameTests::StruckUnit>();
    // The ends are 0.48 apart, at x 0.24 and 0.72. The link sits midway at 0.48, and its length of
    // 1 stands for 0.48 of distance.
    DungeonDecorator::SpawnBeamFromObject(from, to, 3.0f);
    game::ShockLink* link = LastMarker<game::ShockLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(from->get_IsStunned());
    EXPECT_TRUE(to->get_IsStunned());
    EXPECT_NEAR(link->get_X(), 0.48f, 1e-5f);
    EXPECT_NEAR(link->length, 1.0f, 1e-5f);
    // 0.25 s is short of a third of a second, so there is no hit yet. The next run brings it to
    // 0.4 s, when the link must have struck once and gone.
    Run(0.25, 0.05);
    EXPECT_TRUE(Object::op_Implicit(link));
    EXPECT_EQ(to->hits, 0);
    Run(0.15, 0.05);
    EXPECT_FALSE(Object::op_Implicit(link));
    EXPECT_EQ(to->hits, 1);
    EXPECT_EQ(to->lastType, 1);
    EXPECT_EQ(to->lastSource, game::ShockLink::kDamageKind);
    // The damage given to the spawner arrives unchanged.
    EXPECT_FLOAT_EQ(to->lastAmount, 3.0f);
}

} // namespace
} // namespace MarkerTests
