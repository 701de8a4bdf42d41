// The battle screen's small behaviours: the placement marker's tints,
// arrows and chosen direction, the range indicator's rally marker, the
// self-destroying object and the rotator.
#include <gtest/gtest.h>

#include "game/board/Tile.h"
#include "game/hud/RangeIndicator.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/traps/Trap.h"
#include "managed/engine/core/Time.h"
#include "tests/game/traps/TrapScene.h"

namespace PlacementMarkerTests
{
namespace
{
using game::PlacementMarker;
using TavroEngine::Color;
using TavroEngine::Vector3;

class SmallBehaviours : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        TavroEngine::GameObject* holder = MakeGameObject("Marker");
        m_Marker = holder->AddComponent<PlacementMarker>();
        m_Marker->preview = Sprite("Preview", holder);
        // One index serves for everything: arrow i stands for direction i and for bit i of the
        // mask given to SetPlacementState.
        m_Marker->arrows = pravik::Array<game::px2dBaseSprite*>::New(4);
        for (int i = 0; i < 4; ++i)
            m_Marker->arrows->Data()[i] = Sprite(("Arrow" + std::to_string(i)).c_str(), holder);
    }
    game::px2dBaseSprite* Sprite(const char* name, TavroEngine::GameObject* parent)
    {
        TavroEngine::GameObject* made = MakeGameObject(name, parent);
        return game::px2dBaseSprite::AttachSprite<game::px2dSprite>(made, m_Collection, 0);
    }
    // Arrow 0 is the leftmost character, while bit 0 of a mask literal is the rightmost digit, so
    // the two read in opposite orders.
    std::string Shown()
    {
        std::string shown;
        for (int i = 0; i < 4; ++i)
            shown += m_Marker->arrows->Data()[i]->get_gameObject()->get_activeSelf() ? '1' : '0';
        return shown;
    }
    float PreviewAngle()
    {
        return m_Marker->preview->get_transform()->get_localRotation().get_eulerDegrees().z;
    }

    PlacementMarker* m_Marker = nullptr;
};

TEST_F(SmallBehaviours, TheMarkerTintsByStateAndOffersTheArrowsTheKindMayFace)
{
    // The first flag makes the mask count, as for a wall kind; the second says that the kind has a
    // direction at all. The calls to Show further down switch them off one after the other.
    m_Marker->Show(System::String::New("b"), true, true);
    EXPECT_TRUE(m_Marker->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Marker->get_SelectedDirection(), -1);
    m_Marker->SetPlacementState(0, 0b1111);
    EXPECT_EQ(m_Marker->preview->GetColor(), Color(0.0f, 1.0f, 1.0f, 0.75f));
    EXPECT_EQ(Shown(), "0000") << "an accepted spot shows no arrows";
    // A directional wall kind: the blocked sides have no arrow.
    m_Marker->SetPlacementState(1, 0b0101);
    EXPECT_EQ(m_Marker->preview->GetColor(), Color(1.0f, 0.0f, 1.0f, 0.75f));
    EXPECT_EQ(Shown(), "0101");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Marker->arrows->Data()[i]->GetColor(), Color(0.5f, 0.5f, 0.5f, 0.5f));
    // State -1 changes nothing.
    m_Marker->SetPlacementState(-1, 0);
    EXPECT_EQ(Shown(), "0101");
    EXPECT_EQ(m_Marker->preview->GetColor(), Color(1.0f, 0.0f, 1.0f, 0.75f));
    // A floor kind: every arrow whatever the mask; a kind without a
    // direction: none.
    m_Marker->Show(System::String::New("b"), false, true);
    // All four bits are set, yet every arrow shows, because the mask is ignored when the first
    // flag is false.
    m_Marker->SetPlacementState(2, 0b1111);
    EXPECT_EQ(Shown(), "1111");
    m_Marker->Show(System::String::New("b"), false, false);
    // Here no side is blocked, and it is the missing direction alone that keeps the arrows hidden.
    m_Marker->SetPlacementState(2, 0);
    EXPECT_EQ(Shown(), "0000");
    m_Marker->Hide();
    EXPECT_FALSE(m_Marker->get_gameObject()->get_activeSelf());
}

TEST_F(SmallBehaviours, AChosenDirectionTurnsThePreviewAndLightsItsArrow)
{
    m_Marker->Show(System::String::New("c"), true, true);
    m_Marker->SetPlacementState(1, 0b0101);
    // Bit 0 is set in the mask, so arrow 0 is hidden and cannot be chosen.
    m_Marker->SelectDirection(0);
    EXPECT_EQ(m_Marker->get_SelectedDirection(), -1) << "a hidden arrow changes nothing";
    EXPECT_NEAR(PreviewAngle(), 0.0f, 1e-3f);
    // Together with the two choices further down, the angles are 270, 90, 0 and 180 for directions
    // 0 to 3. They are not the index times 90, so the order matters to whoever sets up the arrows.
    const struct
    {
        int32_t direction;
        float angle;
    } angles[] = {{1, 90.0f}, {3, 180.0f}};
    // The second pass also proves that arrow 1 goes back to grey once arrow 3 is lit: only one is
    // lit at a time.
    for (const auto& a : angles)
    {
        m_Marker->SelectDirection(a.direction);
        EXPECT_EQ(m_Marker->get_SelectedDirection(), a.direction);
        EXPECT_NEAR(PreviewAngle(), a.angle, 1e-3f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_Marker->arrows->Data()[i]->GetColor(),
                      i == a.direction ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(0.5f, 0.5f, 0.5f, 0.5f));
    }
    // Shown again as a floor kind, so directions 0 and 2, blocked until now, can be chosen too.
    m_Marker->Show(System::String::New("c"), false, true);
    m_Marker->SetPlacementState(1, 0);
    m_Marker->SelectDirection(0);
    EXPECT_NEAR(PreviewAngle(), 270.0f, 1e-3f);
    m_Marker->SelectDirection(2);
    EXPECT_NEAR(PreviewAngle(), 0.0f, 1e-3f);
    m_Marker->SelectDirection(-1);
    EXPECT_EQ(m_Marker->get_SelectedDirection(), -1);
    EXPECT_NEAR(PreviewAngle(), 0.0f, 1e-3f) << "clearing the choice does not turn the preview";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Marker->arrows->Data()[i]->GetColor(), Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Takes any angle in degrees and is not tied to the four directions.
    m_Marker->SetRotation(45);
    EXPECT_NEAR(PreviewAngle(), 45.0f, 1e-3f);
}

TEST_F(SmallBehaviours, TheIndicatorMarksABarracksRallyCell)
{
    game::Trap* trap = Place(2, 2);
    game::RangeIndicator* indicator = trap->indicator;
    ASSERT_NE(indicator, nullptr);
    indicator->Show();
    indicator->Show();
    EXPECT_TRUE(indicator->IsShown()) << "a second show does nothing";
    indicator->Hide();
    indicator->Hide();
    EXPECT_FALSE(indicator->IsShown());

    TavroEngine::GameObject* holder = MakeGameObject("Barracks", m_Board->trapParent->get_gameObject());
    auto* barracks = holder->AddComponent<game::BarracksTrap>();
    barracks->set_Position(1.0f, 1.0f);
    // The corners span 0.4 by 0.4 around the barracks; the sprite's size of 44 by 44 below belongs
    // to this range.
    barracks->rangeCornerA = TavroEngine::Vector2(-0.2f, -0.2f);
    barracks->rangeCornerB = TavroEngine::Vector2(0.2f, 0.2f);
    TavroEngine::Transform* marker = indicator->marker;
    // An offset unlike the default makes it visible whether Attach moves the marker, and the z of
    // -2 is what has to survive the move to a tile.
    marker->set_localPosition(Vector3(0.5f, 0.25f, -2.0f));
    indicator->Attach(barracks);
    EXPECT_TRUE(marker->get_gameObject()->get_activeSelf());
    EXPECT_EQ(marker->get_localPosition(), Vector3(0.5f, 0.25f, -2.0f)) << "no rally cell yet: it stays";
    EXPECT_EQ(indicator->sprite->GetDimensions(), TavroEngine::Vector2(44.0f, 44.0f));
    barracks->rallyTile = m_Board->GetTile(1, 3);
    // The rally tile is set directly on the field, so the indicator is attached again to pick it
    // up.
    indicator->Attach(barracks);
    const Vector3 at = marker->get_position();
    EXPECT_FLOAT_EQ(at.x, barracks->rallyTile->get_transform()->get_position().x);
    EXPECT_FLOAT_EQ(at.y, barracks->rallyTile->get_transform()->get_position().y);
    // Only x and y come from the tile. The marker keeps its local z of -2, counted from the
    // indicator, so its depth does not depend on the tile's.
    EXPECT_FLOAT_EQ(at.z, indicator->get_transform()->get_position().z - 2.0f) << "its own z";
    // A trap that is not a barracks has no rally cell, so attaching to it switches the marker off
    // again.
    indicator->Attach(trap);
    EXPECT_FALSE(marker->get_gameObject()->get_activeSelf());
}

TEST_F(SmallBehaviours, SelfDestroyersGoAtTheFramesEndAndRotatorsTurnOnGameTime)
{
    TavroEngine::GameObject* doomed = MakeGameObject("Doomed");
    doomed->AddComponent<game::SelfDestroyer>()->DestroySelf();
    // The local pointer does not change when the object is destroyed, so op_Implicit is asked
    // whether it still lives. The destruction waits for EndFrame.
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(doomed));
    EndFrame();
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(doomed));

    auto* rotator = MakeGameObject("Spinner")->AddComponent<game::Rotator>();
    EXPECT_EQ(rotator->speed, 5.0f);
    rotator->speed = 30.0f;
    Frame(0.05);
    // The expected turn uses the engine's own delta, not the 0.05 asked for. At 30 degrees a
    // second, a delta of 0.05 gives 1.5 degrees about the y axis.
    const float dt = TavroEngine::Time::get_deltaTime();
    rotator->Update();
    EXPECT_NEAR(rotator->get_transform()->get_localRotation().get_eulerDegrees().y, 30.0f * dt, 1e-3f);
}

} // namespace
} // namespace PlacementMarkerTests
