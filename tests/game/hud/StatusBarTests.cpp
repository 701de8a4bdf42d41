// The bar over a damaged board object: a ping fades it in on real time and
// its hold runs on game time; the show-all key shows it at once and its
// release fades it out; a second ping brings a fading bar back; an always
// shown bar stays whatever happens.
#include <gtest/gtest.h>

#include "game/hud/StatusBar.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "managed/engine/core/GameObject.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/settings/InputManager.h"
#include "tests/game/hud/BuildUiScene.h"

namespace StatusBarTests
{
namespace
{
using game::StatusBar;

class StatusBarTest : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        m_Input = static_cast<InputManager*>(CreateObjectOfClass(InputManager::kClassID));
        m_Input->Reset();
        SetManagerPtrInTable(kManagerInputManager, m_Input);
        TavroEngine::GameObject* root = MakeGameObject("Status");
        m_Bar = root->AddComponent<StatusBar>();
        TavroEngine::GameObject* shown = MakeGameObject("Bar", root);
        m_Bar->bar = shown->AddComponent<game::px2dUIProgressBar>();
        m_Bar->frameSprite = Sprite("Frame", shown);
        m_Bar->fillSprite = Sprite("Fill", shown);
        // As the prefab leaves it: hidden, both sprites opaque white.
        m_Bar->HideNow();
    }
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerInputManager, nullptr);
        DestroyObjectWithChecks(m_Input, true);
        BuildUiScene::TearDown();
    }
    void OnFrame() override
    {
        BuildUiScene::OnFrame();
        if (TavroEngine::Object::op_Implicit(m_Bar))
            m_Bar->Update();
        if (m_Input != nullptr)
            m_Input->InputEndOfFrame();
    }
    bool Shown() { return m_Bar->bar->get_gameObject()->get_activeSelf(); }
    float Alpha() { return m_Bar->frameSprite->GetColor().a; }
    void ShowAll(bool held) { m_Input->SetKeyState(StatusBar::kShowAllKey, held); }

    InputManager* m_Input = nullptr;
    StatusBar* m_Bar = nullptr;
};

TEST_F(StatusBarTest, APingFadesInOnRealTimeAndTheHoldWaitsForGameTime)
{
    SetTimeScale(0.0f);
    m_Bar->Ping();
    Advance(0.05);
    EXPECT_TRUE(Shown());
    EXPECT_GT(Alpha(), 0.2f);
    EXPECT_LT(Alpha(), 0.8f);
    Advance(0.1);
    EXPECT_GE(Alpha(), 0.99f);
    EXPECT_FLOAT_EQ(m_Bar->fillSprite->GetColor().a, Alpha()) << "the fill fades with the frame";
    Advance(3.0);
    EXPECT_TRUE(Shown()) << "the hold runs on game time, stopped";
    EXPECT_GE(Alpha(), 0.99f);

    SetTimeScale(1.0f);
    Advance(0.8);
    EXPECT_TRUE(Shown());
    EXPECT_GE(Alpha(), 0.99f);
    // Past the hold each frame takes a tenth of the alpha per 0.01 s.
    Advance(0.9);
    EXPECT_FALSE(Shown()) << "held for its second, then faded out";
    EXPECT_FALSE(m_Bar->requested);
}

TEST_F(StatusBarTest, TheShowAllKeyShowsAHiddenBarAndItsReleaseFadesItOutAtOnce)
{
    ShowAll(true);
    Advance(0.15);
    EXPECT_TRUE(Shown());
    EXPECT_GE(Alpha(), 0.99f);
    ShowAll(false);
    Advance(0.03);
    EXPECT_LT(Alpha(), 0.95f) << "the fade-out starts without waiting for the hold";
    Advance(0.6);
    EXPECT_FALSE(Shown());

    // Held long past the hold, the bar stays.
    ShowAll(true);
    Advance(2.0);
    EXPECT_TRUE(Shown());
    EXPECT_GE(Alpha(), 0.99f);
}

TEST_F(StatusBarTest, ASecondPingDuringTheFadeOutBringsTheBarBackToFull)
{
    m_Bar->Ping();
    Advance(1.2);
    ASSERT_TRUE(Shown());
    const float fading = Alpha();
    EXPECT_LT(fading, 1.0f) << "past the hold, fading out";
    m_Bar->Ping();
    Advance(0.15);
    EXPECT_TRUE(Shown());
    EXPECT_GE(Alpha(), 0.99f);
}

TEST_F(StatusBarTest, AnAlwaysShownBarStaysAndTurningItOffLetsItGo)
{
    m_Bar->SetAlwaysShown(true);
    EXPECT_TRUE(m_Bar->GetAlwaysShown());
    EXPECT_TRUE(Shown());
    Advance(3.0);
    EXPECT_TRUE(Shown());
    m_Bar->SetValue(0.5f);
    EXPECT_FLOAT_EQ(m_Bar->bar->get_Value(), 0.5f);
    m_Bar->SetAlwaysShown(false);
    Advance(0.7);
    EXPECT_FALSE(Shown()) << "nobody asks for it any more";
}

} // namespace
} // namespace StatusBarTests
