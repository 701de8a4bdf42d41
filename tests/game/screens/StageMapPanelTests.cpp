// The stage map's sliding panel and its nodes: the slides' legs and busy
// time, requests while sliding ignored, a hide while hidden leaving the
// backdrop alone, and a node's click and the ticket its hover hands back.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/DataRepository.h"
#include "game/data/StageInfo.h"
#include "game/player/UserDataManager.h"
#include "game/screens/StageMapNode.h"
#include "game/screens/StageMapPanel.h"
#include "game/screens/StageSelectScreen.h"
#include "game/toolkit2d/ui/px2dUIHoverItem.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/screens/MenuScene.h"

namespace StageMapPanelTests
{
namespace
{
using game::StageMapPanel;
using TavroEngine::Vector3;

constexpr float kRestY = 2.5f; // above the screen while hidden

class StageMapPanelScene : public MenuScene
{
protected:
    // An inactive holder with its body at kRestY is the hidden state that Show starts from. The
    // backdrop is not a child of the holder, so its active flag has to be switched separately from
    // the panel's.
    StageMapPanel* MakePanel()
    {
        TavroEngine::GameObject* holder = MakeGameObject("MapPanel");
        holder->SetActive(false);
        StageMapPanel* panel = holder->AddComponent<StageMapPanel>();
        panel->panelTransform = MakeGameObject("Body", holder)->get_transform();
        panel->panelTransform->set_localPosition(Vector3(0.0f, kRestY, 0.0f));
        panel->backdrop = MakeGameObject("Backdrop");
        panel->backdrop->SetActive(false);
        return panel;
    }
    float Y(StageMapPanel* panel) { return panel->panelTransform->get_localPosition().y; }
};

TEST_F(StageMapPanelScene, ShowDropsThePanel2Point6ThenSettles2Point5DownIn0Point48Seconds)
{
    StageMapPanel* panel = MakePanel();
    panel->Show();
    EXPECT_TRUE(panel->opened);
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(panel->backdrop->get_activeSelf());
    // The lowest y is sampled once a frame, so the tight check below passes only if a frame lands
    // exactly on the end of the first leg. From 2.5 the body drops to -0.1 and then settles at 0.
    float lowest = Y(panel);
    double slid = 0.0;
    while (panel->IsBusy() && slid < 2.0)
    {
        Frame();
        slid += kFrame;
        lowest = std::min(lowest, Y(panel));
    }
    // The tolerance is two and a half frames, room for each leg to end on a frame boundary.
    EXPECT_NEAR(slid, 0.48, 0.025);
    EXPECT_NEAR(lowest, kRestY - 2.6f, 1e-5f);
    EXPECT_NEAR(Y(panel), kRestY - 2.5f, 1e-5f);

    panel->Hide();
    // The backdrop goes off with the call itself, while the panel still has its slide ahead.
    EXPECT_FALSE(panel->backdrop->get_activeSelf());
    lowest = Y(panel);
    slid = 0.0;
    while (panel->IsBusy() && slid < 2.0)
    {
        Frame();
        slid += kFrame;
        lowest = std::min(lowest, Y(panel));
    }
    EXPECT_NEAR(slid, 0.33, 0.025);
    EXPECT_NEAR(lowest, kRestY - 2.6f, 1e-5f) << "a small dip before it leaves";
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    // The body has to end at its starting height, because the slides are measured from where it
    // stands; any remainder would shift the next Show.
    EXPECT_NEAR(Y(panel), kRestY, 1e-5f);
}

TEST_F(StageMapPanelScene, AShowDuringTheSlideOutDoesNothingAndThePanelEndsHidden)
{
    StageMapPanel* panel = MakePanel();
    panel->Show();
    RunFor(0.6);
    panel->Hide();
    // The slide in is over after 0.6 s, and 0.1 s is well inside the 0.33 s slide out. The Show
    // that follows must neither bring the backdrop back nor be remembered for later, so 0.5 s on
    // the panel is hidden.
    RunFor(0.1);
    panel->Show();
    EXPECT_FALSE(panel->backdrop->get_activeSelf());
    RunFor(0.5);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(Y(panel), kRestY, 1e-5f);
}

TEST_F(StageMapPanelScene, AHideWhileHiddenLeavesTheBackdropAsItIs)
{
    StageMapPanel* panel = MakePanel();
    // The backdrop is switched on by hand, as if something else were using it. A Hide that skipped
    // its check for an already hidden panel would turn it off.
    panel->backdrop->SetActive(true);
    panel->Hide();
    EXPECT_TRUE(panel->backdrop->get_activeSelf());
    EXPECT_FALSE(panel->IsBusy());
    EXPECT_FALSE(panel->opened);
    // MarkOpened sets the flag on its own, without a Show.
    panel->MarkOpened();
    EXPECT_TRUE(panel->opened);
}

TEST_F(StageMapPanelScene, ANodeClickPicksItsStageAndItsHoverHandsBackTheTicketItGot)
{
    Publish();
    game::DataRepository::get_Instance();
    game::UserDataManager::get_Instance();
    StageMapPanel* panel = MakePanel();
    auto* map = MakeGameObject("Map")->AddComponent<game::StageSelectScreen>();
    map->get_gameObject()->SetActive(false); // its start would build a map
    panel->stageMap = map;
    // This is the ticket the map gives out when a tooltip is asked for, set to a value that cannot
    // be mistaken for the node's initial -1.
    map->tooltipAnswer = 17;
    TavroEngine::GameObject* holder = MakeGameObject("Node");
    auto* node = holder->AddComponent<game::StageMapNode>();
    node->panel = panel;
    node->stage = game::DataRepository::GetStageInfo(Str("crypt-2"));
    auto* hover = holder->AddComponent<game::px2dUIHoverItem>();
    EXPECT_EQ(node->tooltipTicket, -1);
    hover->isOver = true;
    node->OnHover(hover);
    EXPECT_EQ(node->tooltipTicket, 17);
    // The answer is changed before the pointer leaves, so a node that asked for a new ticket on
    // the way out would end up with 3 instead of 17.
    map->tooltipAnswer = 3;
    hover->isOver = false;
    node->OnHover(hover);
    EXPECT_EQ(node->tooltipTicket, 17) << "going out hands the ticket back and keeps it";

    node->OnClick();
    EXPECT_EQ(map->selectedStage, node->stage);
    // A node without its panel does nothing.
    node->panel = nullptr;
    // The node gets a different stage first; otherwise an ignored click and a working one would
    // leave the same selection.
    node->stage = game::DataRepository::GetStageInfo(Str("crypt-3"));
    node->OnClick();
    EXPECT_NE(map->selectedStage, node->stage);
}

} // namespace
} // namespace StageMapPanelTests
