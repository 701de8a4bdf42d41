// The beam strike on real Box2D bodies: where it stands, what its cast
// covers, the damage to every unit along its line, its swell and shrink,
// the scrolling of its layers and its end.
#include <gtest/gtest.h>

#include <cmath>

#include "game/battle/units/BeamStrike.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "tests/game/battle/units/UnitKindScene.h"

namespace
{
using game::BeamStrike;
using game::Unit;
using GameTests::RecordingDecorator;
using TavroEngine::Object;
using TavroEngine::Vector2;

const std::vector<std::string> kHall = {"111111111111", "a00000000007", "111111111111"};

class Beam : public UnitKindScene
{
protected:
    void SetUp() override
    {
        UnitKindScene::SetUp();
        ASSERT_TRUE(BuildBoard(kHall, R"([["a", "7"]])"));
    }
    // A unit that stands anywhere: started, but left out of the frames.
    Unit* Target(float x, float y, int32_t prefab = 0)
    {
        Unit* unit = m_Board->SpawnObjectAt(prefab, 0, x, y);
        unit->maxHP = 500.0f;
        Start(unit);
        return unit;
    }
    BeamStrike* MakeBeam()
    {
        TavroEngine::GameObject* made = MakeGameObject("Beam");
        auto* pivot = pravik::New<TavroEngine::GameObject>(System::String::New("Pivot"));
        pivot->get_transform()->set_parent(made->get_transform());
        auto* beam = made->AddComponent<BeamStrike>();
        beam->pivot = pivot->get_transform();
        beam->layers = pravik::New<System::Collections::Generic::List<game::px2dTiledSprite*>>();
        return beam;
    }
    // Frames of the beam's own update and the routines, until it is gone.
    int RunOut(BeamStrike* beam, float* widest = nullptr)
    {
        int frames = 0;
        for (; frames < 200 && Object::op_Implicit(beam); ++frames)
        {
            beam->Update();
            Frame();
            if (widest != nullptr && Object::op_Implicit(beam))
                *widest = std::max(*widest, beam->get_Width());
        }
        return frames;
    }
};

TEST_F(Beam, ItStandsTenUnitsPastItsStartAndHitsEveryUnitOnItsLineButNotOneElevenUnitsOut)
{
    const Vector2 start(0.6f, 0.36f), target(1.6f, 0.36f);
    Unit* onLine = Target(3.6f, 0.36f);
    Unit* flyer = Target(6.6f, 0.5f, 1);
    Unit* beyond = Target(start.x + 11.0f, 0.36f);
    Unit* behind = Target(start.x - 4.0f, 0.36f);
    Unit* aside = Target(3.6f, 1.2f);
    Frame();
    BeamStrike* beam = MakeBeam();
    beam->Fire(start, target);
    EXPECT_EQ(RecordingDecorator::Count("beamBurst"), 1);
    EXPECT_NEAR(beam->get_Position().x, start.x + 10.0f, 1e-4f);
    EXPECT_NEAR(beam->get_Position().y, start.y, 1e-4f);
    EXPECT_NEAR(beam->pivot->get_localEulerAngles().z, 90.0f, 1e-3f);
    float widest = 0.0f;
    const int frames = RunOut(beam, &widest);
    EXPECT_FALSE(Object::op_Implicit(beam)) << "gone after " << frames << " frames";
    EXPECT_GE(frames, 50); // 1.06 s and its frames' rounding
    EXPECT_LE(frames, 60);
    EXPECT_FLOAT_EQ(widest, 16.0f);
    EXPECT_FLOAT_EQ(onLine->get_HP(), 400.0f);
    EXPECT_FLOAT_EQ(flyer->get_HP(), 400.0f) << "flying units too";
    EXPECT_FLOAT_EQ(behind->get_HP(), 400.0f) << "the cast reaches 5 units behind the start";
    EXPECT_EQ(beyond->get_HP(), 500.0f);
    EXPECT_EQ(aside->get_HP(), 500.0f);
}

TEST_F(Beam, ABeamFiredAtItsOwnStartStandsThereWithoutANaNAndStillEnds)
{
    const Vector2 start(1.2f, 0.36f);
    BeamStrike* beam = MakeBeam();
    beam->Fire(start, start);
    const Vector2 at = beam->get_Position();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
    EXPECT_NEAR(at.x, start.x, 1e-5f);
    EXPECT_FALSE(std::isnan(beam->pivot->get_localEulerAngles().z));
    RunOut(beam);
    EXPECT_FALSE(Object::op_Implicit(beam));
}

TEST_F(Beam, AUnitDestroyedBeforeTheDamageIsSkipped)
{
    Unit* doomed = Target(3.6f, 0.36f);
    Unit* kept = Target(4.6f, 0.36f);
    Frame();
    BeamStrike* beam = MakeBeam();
    beam->Fire(Vector2(0.6f, 0.36f), Vector2(1.6f, 0.36f));
    // Up to the cast (0.66 s and rounding) and not yet the damage.
    for (int i = 0; i < 38; ++i)
    {
        beam->Update();
        Frame();
    }
    ASSERT_EQ(kept->get_HP(), 500.0f);
    Object::Destroy(doomed->get_gameObject());
    RunOut(beam);
    EXPECT_FLOAT_EQ(kept->get_HP(), 400.0f);
    EXPECT_FALSE(Object::op_Implicit(beam));
}

} // namespace
