// The beam strike on real Box2D bodies: where it stands, what its cast
// covers, the damage to every unit along its line, its swell and shrink,
// the scrolling of its layers and its end.
#include <gtest/gtest.h>

#include <cmath>

#include "game/toolkit2d/sprites/px2dSpriteCollectionData.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/units/BeamStrike.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "tests/game/units/UnitKindScene.h"

namespace BeamStrikeTests
{
namespace
{
using game::BeamStrike;
using game::Unit;
using GameTests::RecordingDecorator;
using TavroEngine::Object;
using TavroEngine::Vector2;

// The open row runs between a and 7, the pair that the board is given as its route.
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
        // A hit takes 100, so 400 left means exactly one hit; a unit struck twice would show 300.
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
        // The list starts empty, so the tests of damage and timing need no sprites; the test of
        // the layers adds its own.
        beam->layers = pravik::New<System::Collections::Generic::List<game::px2dTiledSprite*>>();
        return beam;
    }
    // Frames of the beam's own update and the routines, until it is gone.
    int RunOut(BeamStrike* beam, float* widest = nullptr)
    {
        int frames = 0;
        // A destroyed object still has a non-null pointer, so the loop asks the engine whether the
        // beam is alive. The cap of 200 frames ends the loop for a beam that never goes away.
        for (; frames < 200 && Object::op_Implicit(beam); ++frames)
        {
            beam->Update();
            Frame();
            // The frame just run may have destroyed the beam, so its life is checked again before
            // the width is read.
            if (widest != nullptr && Object::op_Implicit(beam))
                *widest = std::max(*widest, beam->get_Width());
        }
        return frames;
    }
};

TEST_F(Beam, ItStandsTenUnitsPastItsStartAndHitsEveryUnitOnItsLineButNotOneElevenUnitsOut)
{
    // The target only gives the direction, here straight along x. The beam stands ten units from
    // the start, at x = 10.6, although the target is one unit away.
    const Vector2 start(0.6f, 0.36f), target(1.6f, 0.36f);
    Unit* onLine = Target(3.6f, 0.36f);
    Unit* flyer = Target(6.6f, 0.5f, 1);
    // At x = 11.6 this unit lies past the far end of the cast. The next one, four units behind the
    // start, is still inside it, and the last is 0.84 off the line and is missed by its sideways
    // distance.
    Unit* beyond = Target(start.x + 11.0f, 0.36f);
    Unit* behind = Target(start.x - 4.0f, 0.36f);
    Unit* aside = Target(3.6f, 1.2f);
    Frame();
    BeamStrike* beam = MakeBeam();
    beam->Fire(start, target);
    // The burst has to come from Fire itself, as no frame has run since the call.
    EXPECT_EQ(RecordingDecorator::Count("beamBurst"), 1);
    EXPECT_NEAR(beam->get_Position().x, start.x + 10.0f, 1e-4f);
    EXPECT_NEAR(beam->get_Position().y, start.y, 1e-4f);
    // A turn of 90 degrees takes the pivot's downward direction to +x, so layers that scroll down
    // under the pivot run from the start towards the target.
    EXPECT_NEAR(beam->pivot->get_localEulerAngles().z, 90.0f, 1e-3f);
    float widest = 0.0f;
    const int frames = RunOut(beam, &widest);
    EXPECT_FALSE(Object::op_Implicit(beam)) << "gone after " << frames << " frames";
    // At 0.02 s a frame, 1.06 s makes 53 frames; the bounds leave room for waits that end a frame
    // or more late.
    EXPECT_GE(frames, 50); // 1.06 s and its frames' rounding
    EXPECT_LE(frames, 60);
    // The width is read after each frame, so this also shows that the full 16 is held at the end
    // of some frame and not stepped over.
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
    // The direction has no length here, and dividing by that length would give NaN, which would
    // then spread to the position and the angle.
    beam->Fire(start, start);
    const Vector2 at = beam->get_Position();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
    // With no direction there is no shift of ten units either: x stays 1.2 and does not become
    // 11.2.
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
    // This guards the timing. If the damage had already come, destroying the other unit now would
    // prove nothing.
    ASSERT_EQ(kept->get_HP(), 500.0f);
    // The beam has already picked its units, so its list now holds a destroyed one. It has to pass
    // over that unit and still reach the one behind it.
    Object::Destroy(doomed->get_gameObject());
    RunOut(beam);
    EXPECT_FLOAT_EQ(kept->get_HP(), 400.0f);
    EXPECT_FALSE(Object::op_Implicit(beam));
}

// A quad of the beam's art.
game::px2dSpriteRecord* BeamQuad()
{
    auto* record = pravik::New<game::px2dSpriteRecord>();
    record->spriteName = System::String::New("beam");
    // The corners go bottom left, bottom right, top left, top right, and the texture coordinates
    // below follow the same order; the two arrays have to stay in step.
    record->vertexPositions = pravik::Array<TavroEngine::Vector3>::New(
        {TavroEngine::Vector3(-0.1f, -0.1f, 0), TavroEngine::Vector3(0.1f, -0.1f, 0),
         TavroEngine::Vector3(-0.1f, 0.1f, 0), TavroEngine::Vector3(0.1f, 0.1f, 0)});
    record->vertexUvs =
        pravik::Array<Vector2>::New({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    // The centre comes first and then the size: corners from -0.1 to 0.1 give a centre of 0 and a
    // size of 0.2.
    record->trimmedBounds = pravik::Array<TavroEngine::Vector3>::New(
        {TavroEngine::Vector3(0, 0, 0), TavroEngine::Vector3(0.2f, 0.2f, 0)});
    record->fullBounds = pravik::Array<TavroEngine::Vector3>::New(
        {TavroEngine::Vector3(0, 0, 0), TavroEngine::Vector3(0.2f, 0.2f, 0)});
    // At 0.01 units a texel, the quad of 0.2 units is 20 texels wide. The layers' dimensions are
    // in texels and their positions in units, which is where the factor of 100 in the scrolling
    // comes from.
    record->unitsPerTexel = Vector2(0.01f, 0.01f);
    record->vertexNormals = pravik::Array<TavroEngine::Vector3>::New(0);
    record->vertexTangents = pravik::Array<TavroEngine::Vector4>::New(0);
    record->triangleIndices = game::px2dSpriteRecord::NewQuadIndices();
    return record;
}

TEST_F(Beam, EachLayerScrollsFasterThanTheOneBehindItAndTakesTheBeamsWidth)
{
    auto* collection = MakeGameObject("Beam art")->AddComponent<game::px2dSpriteCollectionData>();
    collection->spriteRecords = pravik::Array<game::px2dSpriteRecord*>::New({BeamQuad()});
    collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    collection->collectionName = System::String::New("beam art");
    collection->formatVersion = 3;
    BeamStrike* beam = MakeBeam();
    for (int i = 0; i < 2; ++i)
    {
        TavroEngine::GameObject* layer = MakeGameObject("Layer");
        layer->get_transform()->set_parent(beam->pivot);
        layer->AddComponent<TavroEngine::MeshFilter>();
        layer->AddComponent<TavroEngine::MeshRenderer>();
        beam->layers->Add(game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(layer, collection, 0));
    }
    beam->Fire(Vector2(0.6f, 0.36f), Vector2(0.6f, 1.6f));
    for (game::px2dTiledSprite* layer : *beam->layers)
    {
        // Fire gives the layers their first size itself, as no update has run yet.
        EXPECT_EQ(layer->GetDimensions().x, 2.0f);
        EXPECT_EQ(layer->GetDimensions().y, 1000.0f);
    }
    // The clock moves without a whole frame, so the routine that swells the beam gets no turn and
    // the work of Update can be seen alone.
    AdvanceClock(kStep);
    ASSERT_FLOAT_EQ(TavroEngine::Time::get_deltaTime(), kStep);
    beam->Update();
    // 200 and 300 a second: 4 and 6 this frame, moved down by a hundredth of that.
    const float moved[2] = {4.0f, 6.0f};
    for (int i = 0; i < 2; ++i)
    {
        game::px2dTiledSprite* layer = beam->layers->get_Item(i);
        EXPECT_NEAR(layer->GetDimensions().y, 1000.0f + moved[i], 1e-3f) << i;
        EXPECT_NEAR(layer->get_transform()->get_localPosition().y, -moved[i] / 100.0f, 1e-5f) << i;
    }
    // The width the routine gives takes effect at the next update.
    beam->set_Width(9.0f);
    EXPECT_EQ(beam->layers->get_Item(0)->GetDimensions().x, 2.0f);
    AdvanceClock(kStep);
    beam->Update();
    EXPECT_EQ(beam->layers->get_Item(0)->GetDimensions().x, 9.0f);
    // The growth adds up over the updates: the second layer gains 6 in each of the two, from 1000
    // to 1012.
    EXPECT_NEAR(beam->layers->get_Item(1)->GetDimensions().y, 1012.0f, 1e-3f);
}

TEST_F(Beam, AUnitThatWalksIntoTheLineAfterTheCastIsNotHit)
{
    Frame();
    BeamStrike* beam = MakeBeam();
    beam->Fire(Vector2(0.6f, 0.36f), Vector2(1.6f, 0.36f));
    // The cast comes 0.66 s in, and the damage 0.1 s and a frame or two later.
    float elapsed = 0.0f;
    for (; elapsed < 0.75f; elapsed += kStep)
    {
        beam->Update();
        Frame();
    }
    // It stands where the first test's unit lost 100, so only its late arrival can spare it: the
    // units to hit are fixed at the cast and not looked up again when the damage comes.
    Unit* late = Target(3.6f, 0.36f);
    Frame();
    // The beam has to run to its end before the check, or the full 500 might only mean that the
    // damage had not come yet.
    RunOut(beam);
    EXPECT_EQ(late->get_HP(), 500.0f);
}

} // namespace
} // namespace BeamStrikeTests
