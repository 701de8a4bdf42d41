// The build bar's sliding panel: both parts 0.42 apart after 0.3 s of a sine
// ease on unscaled time, a reversal from where the panel is, the flash on game
// time, and a bar that does not slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/hud/ScreenEdgeAnchor.h"
#include "game/hud/SlidingPanel.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/tutorial/TutorialScene.h"

namespace SlidingPanelTests
{
namespace
{
using game::SlidingPanel;
using TavroEngine::Vector3;

class SlidingPanelTest : public TutorialScene
{
protected:
    void SetUp() override
    {
        TutorialScene::SetUp();
        m_Holder = MakeGameObject("BuildBar");
        m_Holder->get_transform()->set_localPosition(Vector3(1, -1, 0.5f));
        m_Holder->AddComponent<game::ScreenEdgeAnchor>();
        m_Panel = m_Holder->AddComponent<SlidingPanel>();
        TavroEngine::GameObject* second = MakeGameObject("Tab");
        second->get_transform()->set_localPosition(Vector3(0, 2, 0));
        m_Panel->secondTransform = second->get_transform();
        m_Panel->openFlash = Sprite("OpenFlash");
        m_Panel->closeFlash = Sprite("CloseFlash");
        Frame();
    }
    game::px2dBaseSprite* Sprite(const char* name)
    {
        auto* sprite =
            game::px2dBaseSprite::AttachSprite<game::px2dSprite>(MakeGameObject(name), m_Collection, 0);
        sprite->SetColor(TavroEngine::Color(1, 1, 1, 0));
        return sprite;
    }
    float PanelY() { return m_Holder->get_transform()->get_localPosition().y; }
    float SecondY() { return m_Panel->secondTransform->get_localPosition().y; }

    TavroEngine::GameObject* m_Holder = nullptr;
    SlidingPanel* m_Panel = nullptr;
};

TEST_F(SlidingPanelTest, OpeningSlidesBothPartsApartWithASineEaseInPointThreeSeconds)
{
    EXPECT_FALSE(m_Panel->get_IsOpen());
    m_Panel->Toggle();
    EXPECT_TRUE(m_Panel->get_IsOpen()) << "at once";
    EXPECT_TRUE(m_Panel->positionsCached);
    EXPECT_EQ(m_Panel->panelOpenPosition, Vector3(1, -1 + 0.42f, 0.5f));
    EXPECT_EQ(m_Panel->secondOpenPosition, Vector3(0, 2 - 0.42f, 0));
    // Halfway through the time (the first step ran at once with the last
    // frame's step): sin of the eased fraction of the way.
    RunFrames(0.15);
    const float e = (10.0f / 60.0f) / 0.3f;
    EXPECT_NEAR(PanelY(), -1 + 0.42f * std::sin(e * 1.5707964f), 1e-3f);
    EXPECT_NEAR(SecondY(), 2 - 0.42f * std::sin(e * 1.5707964f), 1e-3f);
    // While the game is paused it slides on.
    SetTimeScale(0.0f);
    RunFrames(0.2);
    EXPECT_FLOAT_EQ(PanelY(), -1 + 0.42f);
    EXPECT_FLOAT_EQ(SecondY(), 2 - 0.42f);
    EXPECT_FLOAT_EQ(m_Holder->get_transform()->get_localPosition().x, 1);

    m_Panel->Open();
    EXPECT_TRUE(m_Panel->get_IsOpen()) << "an open panel stays open";
    m_Panel->Toggle();
    EXPECT_FALSE(m_Panel->get_IsOpen());
    RunFrames(0.4);
    EXPECT_FLOAT_EQ(PanelY(), -1);
    EXPECT_FLOAT_EQ(SecondY(), 2);
}

TEST_F(SlidingPanelTest, ASecondToggleReversesThePanelFromWhereItIs)
{
    m_Panel->Toggle();
    RunFrames(0.1);
    const float reached = PanelY();
    EXPECT_GT(reached, -1.0f);
    EXPECT_LT(reached, -1 + 0.42f);
    m_Panel->Toggle();
    // The slide starts over from there, and the first step went back.
    EXPECT_LT(PanelY(), reached);
    RunFrames(0.4);
    EXPECT_FLOAT_EQ(PanelY(), -1);
    // The second part's two moves both ran; the later one ended last.
    EXPECT_FLOAT_EQ(SecondY(), 2);
}

TEST_F(SlidingPanelTest, TheFlashRisesAndFallsOnGameTime)
{
    m_Panel->Open();
    // The first step, at once: this frame's game time of a 0.03 s rise.
    const float step = TavroEngine::Time::get_deltaTime();
    EXPECT_NEAR(m_Panel->openFlash->GetColor().a, std::sin(std::min(step, 0.03f) / 0.03f * 1.57f), 1e-4f);
    Frame();
    // The rise completed this frame and the fall took its first step.
    EXPECT_NEAR(m_Panel->openFlash->GetColor().a, std::sin((1 - float(kFrame) / 0.1f) * 1.57f), 1e-4f);
    RunFrames(0.2);
    EXPECT_NEAR(m_Panel->openFlash->GetColor().a, std::sin(0.0f), 1e-6f);
    EXPECT_FLOAT_EQ(m_Panel->closeFlash->GetColor().a, 0.0f);

    // Paused: the close flash stands at its first step.
    SetTimeScale(0.0f);
    Frame();
    m_Panel->Close();
    RunFrames(0.3);
    EXPECT_FLOAT_EQ(m_Panel->closeFlash->GetColor().a, 0.0f);
    EXPECT_FLOAT_EQ(PanelY(), -1) << "the slide does not wait";
    SetTimeScale(1.0f);
    Frame();
    EXPECT_GT(m_Panel->closeFlash->GetColor().a, 0.0f);
}

TEST_F(SlidingPanelTest, ABarWithoutItsAnchorOpensWhereItStands)
{
    TavroEngine::GameObject* holder = MakeGameObject("FixedBar");
    holder->get_transform()->set_localPosition(Vector3(0.3f, 0.4f, 0));
    auto* fixed = holder->AddComponent<SlidingPanel>();
    fixed->secondTransform = MakeGameObject("FixedTab")->get_transform();
    Frame();
    fixed->Toggle();
    RunFrames(0.4);
    EXPECT_TRUE(fixed->get_IsOpen());
    EXPECT_EQ(holder->get_transform()->get_localPosition(), Vector3(0.3f, 0.4f, 0));
    EXPECT_EQ(fixed->secondTransform->get_localPosition(), Vector3(0, 0, 0));
}

} // namespace
} // namespace SlidingPanelTests
