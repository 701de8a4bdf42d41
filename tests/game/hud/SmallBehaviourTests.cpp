// The small stage and menu behaviours: a countdown bar that empties over
// its time of the game clock and hides at 0, the gem counter that pulses
// only while the player has gems, shows 0 all the same and slides its
// holder open and shut once each way.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/board/FlickerDecoration.h"
#include "game/hud/CountdownBar.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/screens/GemCounter.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/screens/MenuScene.h"

namespace SmallBehaviourTests
{
namespace
{
using TavroEngine::Vector3;

class SmallBehaviourScene : public MenuScene
{
};

TEST_F(SmallBehaviourScene, ACountdownEmptiesOverItsTimeAndNoTimeHidesIt)
{
    auto* countdown = MakeGameObject("Countdown")->AddComponent<game::CountdownBar>();
    countdown->bar = MakeGameObject("Bar")->AddComponent<game::px2dUIProgressBar>();
    countdown->SetDuration(2.0f);
    EXPECT_TRUE(countdown->bar->get_gameObject()->get_activeSelf());
    RunFor(1.0);
    EXPECT_NEAR(countdown->remaining, 1.0f, 0.02f);
    EXPECT_NEAR(countdown->bar->get_Value(), 0.5f, 0.02f);
    countdown->SetDuration(0.0f);
    EXPECT_FALSE(countdown->bar->get_gameObject()->get_activeSelf());
    RunFor(0.5);
    EXPECT_EQ(countdown->remaining, 0.0f);
}

TEST_F(SmallBehaviourScene, TheGemCounterPulsesOnlyWithGemsAndSlidesOnceEachWay)
{
    game::UserDataManager::get_Instance();
    game::UserDataManager::get_Progress()->Gems = 0;
    TavroEngine::GameObject* holder = MakeGameObject("Gems");
    holder->get_transform()->set_localPosition(Vector3(1.0f, 1.0f, 0.0f));
    auto* counter = holder->AddComponent<game::GemCounter>();
    counter->countText = MakeText<game::px2dTextMesh>("Count", holder, MakeFont(0.01f, 0.01f));
    Frame(); // its start
    counter->Refresh();
    EXPECT_EQ(Utf8(counter->countText->GetText()), "0");
    RunFor(2.5);
    EXPECT_EQ(counter->timer, 0.0f); // no gems: no pulse clock
    game::UserDataManager::get_Progress()->Gems = 12;
    counter->Refresh();
    EXPECT_EQ(Utf8(counter->countText->GetText()), "12");
    RunFor(1.0);
    EXPECT_NEAR(counter->timer, 1.0f, 0.02f);
    RunFor(1.1);
    EXPECT_LT(counter->timer, 0.2f); // pulsed past 2 s and began again

    counter->Close(); // shut already: nothing
    EXPECT_FALSE(counter->busy);
    counter->Open();
    RunFor(0.4);
    EXPECT_TRUE(counter->open);
    EXPECT_NEAR(holder->get_transform()->get_localPosition().y, 1.0f - 0.21f, 1e-4f);
    counter->Open(); // open already: nothing
    EXPECT_FALSE(counter->busy);
    counter->Close();
    RunFor(0.4);
    EXPECT_FALSE(counter->open);
    EXPECT_NEAR(holder->get_transform()->get_localPosition().y, 1.0f, 1e-4f);
}

TEST_F(SmallBehaviourScene, AFlickerDecorationKeepsItsOwnerAndFlickersItsLightEvery0Point06Seconds)
{
    TavroEngine::GameObject* holder = MakeGameObject("Torch");
    holder->get_transform()->set_position(Vector3(0.0f, 0.0f, 2.0f));
    auto* torch = holder->AddComponent<game::FlickerDecoration>();
    TavroEngine::GameObject* glow = Drawn("Glow", holder);
    glow->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    torch->glowSprite =
        game::px2dBaseSprite::AttachSprite<game::px2dSprite>(glow, MakeCollection({"glow"}), 0);
    TavroEngine::GameObject* light = Drawn("Light", holder);
    torch->lightSprite =
        game::px2dBaseSprite::AttachSprite<game::px2dSprite>(light, MakeCollection({"light"}), 0);
    EXPECT_EQ(torch->slot, -1);
    EXPECT_EQ(torch->setKey, 1);
    auto* owner = pravik::New<pravik::Object>();
    torch->Init(System::String::Empty(), owner, 3);
    EXPECT_EQ(torch->slot, 3);
    EXPECT_EQ(torch->owner, owner);
    // The glow is brought forward by the decoration's depth.
    EXPECT_FLOAT_EQ(glow->get_transform()->get_localPosition().z, -2.0f);
    float lowest = 1.0f, highest = 0.0f;
    int changes = 0;
    float last = torch->lightSprite->GetColor().a;
    for (int i = 0; i < 120; ++i)
    {
        Frame();
        const float alpha = torch->lightSprite->GetColor().a;
        lowest = std::min(lowest, alpha);
        highest = std::max(highest, alpha);
        changes += alpha != last ? 1 : 0;
        last = alpha;
    }
    EXPECT_GE(lowest, 0.9f);
    EXPECT_LE(highest, 1.0f);
    // 1.2 s at one change per 0.06 s (six or seven frames of 0.01 s).
    EXPECT_GE(changes, 15);
    EXPECT_LE(changes, 21);
}

} // namespace
} // namespace SmallBehaviourTests
