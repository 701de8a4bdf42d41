// The small stage and menu behaviours: a countdown bar that empties over
// its time of the game clock and hides at 0, the gem counter that pulses
// only while the player has gems, shows 0 all the same and slides its
// holder open and shut once each way.
#include <gtest/gtest.h>

#include "game/battle/player/UserDataManager.h"
#include "game/battle/player/UserProgress.h"
#include "game/flow/CountdownBar.h"
#include "game/flow/GemCounter.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Transform.h"
#include "tests/game/menus/MenuScene.h"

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

} // namespace
