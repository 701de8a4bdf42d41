// The HUD's build bar on the build interface's scene: the cards made from
// the saved load-out at the start, its editing while the load-out panel is
// open, the row of derived kinds over a group card, and the load-out panel.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/hud/BuildCard.h"
#include "game/hud/DerivedTrapBar.h"
#include "game/hud/HudController.h"
#include "game/hud/LoadoutPanel.h"
#include "game/hud/UnlockNotice.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/UpgradeWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/hud/BuildUiScene.h"

namespace BuildBarTests
{
namespace
{

using game::BuildCard;
using game::HudController;
using game::TrapType;
using System::String;
using TavroEngine::GameObject;
using TavroEngine::Vector3;

// Builds a HUD with its prefabs and card rows, then drives the build bar, the derived row and the
// load-out panel through their own calls. A bar is a fixed run of cards, each holding a trap kind
// or 24 for none, and the tests mostly compare the kinds read back in card order. The saved
// load-out reaches the bar when it is built; edits change the cards alone until they are saved,
// which closing the panel also does. The later scenes extend this set-up, so the records, prefabs
// and slot count must be in place before a bar is built.
class BuildBarScene : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        // Only the kinds written here.
        game::DataRepository::Instance->traps->Clear();
        // Parent 24 means no parent, so these nine are base kinds; their prices run from 40 for
        // kind 0 to 50 for kind 10.
        for (int32_t kind : {0, 1, 2, 3, 4, 5, 8, 9, 10})
            Record(kind, 24, 40 + kind);
        TavroEngine::GameObject* hudObject = MakeGameObject("StageHud");
        m_Hud = hudObject->AddComponent<HudController>();
        m_Hud->trapPanel = m_Panel;
        m_Hud->trapCardPrefab = CardPrefab("TrapCardPrefab");
        m_Hud->spellCardPrefab = CardPrefab("SpellCardPrefab");
        m_Hud->emptySlotPrefab = MakeGameObject("FillerPrefab");
        m_Hud->cardRow = MakeGameObject("CardRow", hudObject)->get_transform();
        m_Hud->spellCardRow = MakeGameObject("SpellRow", hudObject)->get_transform();
        game::HudController::Instance = m_Hud;
        m_Unlocks = game::UserDataManager::get_Unlocks();
        // Five usable slots out of the nine places in the row, which leaves four for fillers or
        // locked markers.
        m_Unlocks->SlotCount = 5;
    }

    // Adds or replaces the record of one kind. The tier table is empty and no unlock condition is
    // set, so a test that needs a locked kind has to add the condition itself.
    game::TrapInfo* Record(int32_t kind, int32_t parent, int32_t price)
    {
        auto* info = pravik::New<game::TrapInfo>();
        info->index = TrapType(kind);
        info->price = price;
        info->icon = String::New("a");
        info->parentTrap = TrapType(parent);
        info->tiers = pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
        game::DataRepository::Instance->traps->set_Item(TrapType(kind), info);
        return info;
    }

    GameObject* CardPrefab(const char* name)
    {
        GameObject* prefab = MakeGameObject(name);
        BuildCard* card = prefab->AddComponent<BuildCard>();
        FitCard(card, prefab);
        return prefab;
    }

    // Makes the prefab of the panel's own cards: the same parts as a bar card, plus a level label
    // and the marker that shows which card is selected.
    GameObject* MenuCardPrefab(const char* name)
    {
        GameObject* prefab = MakeGameObject(name);
        auto* card = prefab->AddComponent<game::MenuBuildCard>();
        FitCard(card, prefab);
        card->levelLabels = pravik::Array<game::px2dTextMesh*>::New(1);
        card->levelLabels->Data()[0] = Text("Level", prefab);
        card->selectionMarker = MakeGameObject("Marker", prefab)->get_transform();
        return prefab;
    }

    // Fills the parts common to both card types, so that the two prefab helpers cannot drift
    // apart.
    void FitCard(BuildCard* card, GameObject* prefab)
    {
        card->primaryIcon = Sprite("Icon", prefab);
        card->secondaryIcon = Sprite("Icon2", prefab);
        card->flashSprite = Sprite("Flash", prefab);
        card->priceText = Text("Price", prefab);
        card->secondPriceText = Text("Price2", prefab);
    }

    // Stores the kinds as the saved load-out, the position in the list being the slot. The cards
    // do not change until BuildBar reads it.
    void SaveLoadoutOf(std::vector<int32_t> kinds)
    {
        auto* list = pravik::New<game::UserUnlocks::Loadout>();
        for (int32_t kind : kinds)
            list->Add(TrapType(kind));
        m_Unlocks->SetLoadout(list);
    }

    int CountChildren(const std::string& prefix)
    {
        int count = 0;
        TavroEngine::Transform* row = m_Hud->cardRow->get_transform();
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test: "Card_" counts "Card_1" but not "MyCard_1".
        for (int32_t i = 0; i < row->get_childCount(); ++i)
            if (String::ToUtf8(row->GetChild(i)->get_gameObject()->get_name()).rfind(prefix, 0) == 0)
                ++count;
        return count;
    }

    // Copies the kinds out in card order, with 24 for an empty card, so that one comparison checks
    // both the contents and their places.
    std::vector<int32_t> BarKinds()
    {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < m_Hud->GetCardList()->get_Count(); ++i)
            kinds.push_back(m_Hud->GetCardList()->get_Item(i)->get_TrapIndex());
        return kinds;
    }

    HudController* m_Hud = nullptr;
    // The object the user data manager hands out, not a copy made for the test, so what a test
    // switches on here has to be switched off again.
    game::UserUnlocks* m_Unlocks = nullptr;
};

TEST_F(BuildBarScene, ALoadoutOfFiveGivesFiveCardsAndFourFillersAndRuneSevenThreeAndSix)
{
    SaveLoadoutOf({0, 1, 24, 3, 4});
    m_Hud->BuildBar();
    // The 24 in the third place still gets a card, an empty one; fillers stand only for the places
    // beyond the slots, so 5 + 4 = 9.
    EXPECT_EQ(CountChildren("Card_"), 5);
    EXPECT_EQ(CountChildren("Empty_"), 4);
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 1, 24, 3, 4}));
    for (int32_t i = 0; i < 5; ++i)
    {
        const Vector3 at = m_Hud->GetCardList()->get_Item(i)->get_transform()->get_localPosition();
        // The fifth card lands at -1.12 + 4 x 0.28 = 0. Nine places at this step reach from -1.12
        // to 1.12, so the row is centred with its fillers counted in.
        EXPECT_NEAR(at.x, -1.12f + 0.28f * float(i), 1e-5f);
        EXPECT_NEAR(at.y, -0.03f, 1e-6f);
        EXPECT_NEAR(at.z, -0.01f, 1e-6f);
        EXPECT_TRUE(m_Hud->GetCardList()->get_Item(i)->get_ShowsInfo());
    }
    ASSERT_EQ(m_Hud->spellCards->get_Count(), 1);

    // Empties the row so that the counts after the second build cover that build alone. Child 0 is
    // taken each time because unparenting it shortens the row and moves the next child to the
    // front.
    for (TavroEngine::Transform* row = m_Hud->cardRow->get_transform(); row->get_childCount() > 0;)
    {
        GameObject* child = row->GetChild(0)->get_gameObject();
        child->get_transform()->set_parent(nullptr);
        TavroEngine::Object::DestroyImmediate(child);
    }
    // With this mode active the three saved kinds give three cards although the slot count is
    // still 5, and the fillers make up the nine places again: 3 + 6.
    m_Unlocks->SetModeActive(game::ModeType(7), true);
    SaveLoadoutOf({5, 8, 9});
    m_Hud->BuildBar();
    EXPECT_EQ(CountChildren("Card_"), 3);
    EXPECT_EQ(CountChildren("Empty_"), 6);
    m_Unlocks->SetModeActive(game::ModeType(7), false);
}

TEST_F(BuildBarScene, ASavedEntryOutsideTheKindsReadsAsNoTrap)
{
    // Pairs of saved value and kind read back. -1, 25 and 77 lie outside the kinds and become 24;
    // 24 itself and the recorded kind 3 pass through unchanged.
    const int32_t cases[][2] = {{-1, 24}, {25, 24}, {77, 24}, {24, 24}, {3, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(HudController::BarKind(c[0]), c[1]) << c[0];
}

TEST_F(BuildBarScene, AKindLockedElsewhereIsEmptyAndOneUnlockingHereStays)
{
    auto* stage = pravik::New<game::StageInfo>();
    stage->uniqueID = String::New("here");
    // Has to be set before BarKind is asked, since the answer for a locked kind depends on which
    // stage is being played.
    game::UserDataManager::set_CurrentStage(stage);
    auto lock = [&](int32_t kind, const char* where)
    {
        // Both kinds get the same level, 99, so the stage name is the only thing that can tell
        // them apart below.
        auto* condition = pravik::New<game::UnlockCondition>();
        condition->level = 99;
        condition->stage = String::New(where);
        game::DataRepository::GetTrapInfo(TrapType(kind))->unlockCondition = condition;
    };
    lock(3, "elsewhere");
    lock(4, "here");
    EXPECT_EQ(HudController::BarKind(3), 24);
    EXPECT_EQ(HudController::BarKind(4), 4);
    // The current stage is static, so it is cleared rather than left pointing at this test's
    // stage.
    game::UserDataManager::set_CurrentStage(nullptr);
}

TEST_F(BuildBarScene, EditingTheBarFillsTheFirstEmptyCardAndSavingStoresTheBar)
{
    SaveLoadoutOf({0, 24, 24, 24, 24});
    m_Hud->BuildBar();
    m_Hud->ToggleBuildBarTrap(3);
    // The cards at 1 and 2 are filled in turn: 3 takes the first empty card and 5 the next one.
    m_Hud->ToggleBuildBarTrap(5);
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 3, 5, 24, 24}));
    EXPECT_TRUE(m_Hud->IsInBuildBar(5));
    m_Hud->ToggleBuildBarTrap(3); // on the bar: taken off
    // Taking a kind off empties its card and does not close the gap: 5 keeps its place at 2.
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 24, 5, 24, 24}));
    m_Hud->RemoveFromBuildBar(0);
    // Card 0 was just emptied and comes before the gap at 1, so 9 goes there.
    m_Hud->ToggleBuildBarTrap(9);
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{9, 24, 5, 24, 24}));
    m_Hud->SaveLoadout();
    game::UserUnlocks::Loadout* saved = m_Unlocks->GetLoadout();
    // Stops the test before the reads at 0 and 2 if the list is too short. It asks for three
    // entries at least, not for an exact length.
    ASSERT_GE(saved->get_Count(), 3);
    EXPECT_EQ(int32_t(saved->get_Item(0)), 9);
    EXPECT_EQ(int32_t(saved->get_Item(2)), 5);
    // Clearing empties the cards but keeps them, so five kinds are still read back.
    m_Hud->ClearBuildBar();
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{24, 24, 24, 24, 24}));
}

// The row of derived kinds.

TEST_F(BuildBarScene, TheDerivedRowLaysOutItsKindsAndReusesItsCards)
{
    // Kind 9 gets three derived kinds and kind 10 only one, so the second Show has to shrink the
    // row.
    Record(14, 9, 60);
    Record(15, 9, 70);
    Record(16, 9, 80);
    Record(17, 10, 90);
    GameObject* object = MakeGameObject("Variants");
    auto* row = object->AddComponent<game::DerivedTrapBar>();
    row->cardPrefab = CardPrefab("VariantPrefab");
    row->owner = m_Hud;
    // The row starts hidden, which lets the first call with 24 show that it does not open one.
    object->SetActive(false);

    row->Show(24, 100, 0.5f); // no parent: nothing changes
    EXPECT_FALSE(row->IsShown());
    row->Show(9, 100, 0.5f);
    ASSERT_TRUE(row->IsShown());
    ASSERT_EQ(row->cards->get_Count(), 3);
    // Cards stand 0.3 apart around the middle: three give -0.3, 0 and 0.3, and a single one stands
    // at 0, as the next Show checks.
    const float xs[] = {-0.3f, 0.0f, 0.3f};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(row->cards->get_Item(i)->get_transform()->get_localPosition().x, xs[i], 1e-5f);
        EXPECT_EQ(row->cards->get_Item(i)->get_TrapIndex(), 14 + i);
    }
    EXPECT_NEAR(object->get_transform()->get_localPosition().y, 0.34f, 1e-6f);
    row->Show(10, 100, 0.0f);
    // The row keeps the three cards it has made: the first takes kind 17 and the other two are
    // switched off, so the count says nothing about how many are visible.
    EXPECT_EQ(row->cards->get_Count(), 3);
    EXPECT_EQ(row->cards->get_Item(0)->get_TrapIndex(), 17);
    EXPECT_NEAR(row->cards->get_Item(0)->get_transform()->get_localPosition().x, 0.0f, 1e-6f);
    EXPECT_FALSE(row->cards->get_Item(1)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(row->cards->get_Item(2)->get_gameObject()->get_activeSelf());
    row->Show(24, 100, 0.0f);
    EXPECT_TRUE(row->IsShown()) << "parent 24 leaves a shown row shown";
    row->Show(2, 100, 0.0f); // a parent without derived kinds: an empty row
    EXPECT_TRUE(row->IsShown());
    // Here the row itself is still shown and only its cards are off, unlike the call with 24,
    // which leaves everything as it was.
    EXPECT_FALSE(row->cards->get_Item(0)->get_gameObject()->get_activeSelf());
}

// The load-out panel.

class LoadoutScene : public BuildBarScene
{
protected:
    // Wires up a complete load-out panel and lets the bar's build open it, so the tests begin with
    // the panel shown. The HUD made by the base set-up is needed first, and the panel must be
    // linked to it before BuildBar runs.
    void SetUp() override
    {
        BuildBarScene::SetUp();
        GameObject* object = MakeGameObject("Loadout");
        m_Loadout = object->AddComponent<game::LoadoutPanel>();
        m_Loadout->hud = m_Hud;
        m_Loadout->body = MakeGameObject("Body", object);
        m_Loadout->animation = game::UIPanelAnimation::Scale;
        m_Loadout->cardPrefab = MenuCardPrefab("MenuCardPrefab");
        m_Loadout->slotCardPrefab = CardPrefab("SlotPrefab");
        m_Loadout->lockedSlotPrefab = MakeGameObject("LockedPrefab");
        m_Loadout->trapGrid = MakeGameObject("Grid", object)->get_transform();
        m_Loadout->slotRow = MakeGameObject("Slots", object)->get_transform();
        m_Loadout->spellList = MakeGameObject("Spells", object)->get_transform();
        TavroEngine::GameObject* notice = MakeGameObject("Notice");
        m_Hud->unlockNotice = notice->AddComponent<game::UnlockNotice>();
        // Off from the beginning, so that finding it active after the panel closes shows that the
        // closing brought it back.
        notice->SetActive(false);
        m_Hud->loadOutPanel = m_Loadout;
        object->SetActive(false);
        // A tenth base kind. Together with the derived 21 it makes the eleven records, of which
        // the grid should show ten.
        Record(20, 24, 10);
        Record(21, 5, 10); // derived: not in the grid
        SaveLoadoutOf({0, 24, 24, 24, 24});
        // One kind shown of eleven, four slots empty: the start opens the
        // panel.
        m_Hud->BuildBar();
        // Gives the opening animation time to finish, so that the tests do not act on a panel
        // still on its way in.
        Advance(1.0);
    }

    game::LoadoutPanel* m_Loadout = nullptr;
};

TEST_F(LoadoutScene, TheGridHoldsTheBaseKindsInItsOrderEightToARow)
{
    ASSERT_TRUE(m_Loadout->IsShown());
    std::vector<int32_t> grid;
    for (game::MenuBuildCard* card : *m_Loadout->trapCards)
        grid.push_back(card->get_TrapIndex());
    // The order is the panel's own, neither by number nor by when the records were added. Kind 21
    // is missing because it has a parent.
    EXPECT_EQ(grid, (std::vector<int32_t>{8, 20, 5, 1, 10, 9, 3, 0, 2, 4}));
    // Index 8 is the ninth card, the first of the second row: x is back at the left column and y
    // is one step of 0.28 below the first row's 0.13.
    const Vector3 ninth = m_Loadout->trapCards->Data()[8]->get_transform()->get_localPosition();
    EXPECT_NEAR(ninth.x, 0.02f, 1e-5f);
    EXPECT_NEAR(ninth.y, 0.13f - 0.28f, 1e-5f);
    EXPECT_EQ(m_Loadout->slotCards->get_Length(), 5);
    EXPECT_EQ(m_Loadout->slotRow->get_childCount(), 9) << "five slots and four locked markers";
    // Each card is numbered in its name, as a card reads it.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_Loadout->trapCards->Data()[i]->get_gameObject()->get_name()->ToUtf8(),
                  "Item_" + std::to_string(i + 1));
}

// In a scroll window a row tall the grid's two rows take turns: a card
// shows while its whole cell lies in the window, and the content runs from
// the window's top to the foot of the last row.
TEST_F(LoadoutScene, TheScrollWindowShowsTheCardsWhoseCellsLieInsideIt)
{
    ASSERT_TRUE(m_Loadout->IsShown());
    GameObject* window = MakeGameObject("Scroll", m_Loadout->get_gameObject());
    GameObject* content = MakeGameObject("Content", window);
    m_Loadout->trapGrid->set_parent(content->get_transform());
    // The first row's middle is at 0.13 and a cell reaches 0.14 above it, so its top is at 0.27;
    // moving the grid down by that much puts the top at 0.
    m_Loadout->trapGrid->set_localPosition(Vector3(0, -0.27f, 0)); // the first row's top at the window's
    auto* area = window->AddComponent<game::px2dUIScrollableArea>();
    area->axis = game::px2dUIScrollAxis::AlongY;
    // Just over one row of 0.28, so a whole row fits, but never two.
    area->visibleLength = 0.3f;
    area->contentContainer = content;
    m_Loadout->gridScroll = area;
    m_Loadout->FitGridScroll();
    // Two rows of 0.28. With 0.3 visible, the content can travel 0.26 between value 0 and value 1.
    EXPECT_NEAR(area->get_ContentLength(), 0.56f, 1e-5f);
    struct Case
    {
        float value;
        bool firstRow, secondRow;
    };
    // Half way each row stands half out of the window.
    for (const Case& c : {Case{1.0f, false, true}, Case{0.5f, false, false}, Case{0.0f, true, false}})
    {
        // Measured down from the window's top, value 0 puts the rows at 0 to 0.28 and 0.28 to
        // 0.56, so only the first fits in 0.3. Value 1 moves them up by 0.26 and the second lies
        // at 0.02 to 0.30. At 0.5 the shift is 0.13: the first is cut at the top and the second,
        // at 0.15 to 0.43, at the bottom.
        area->SetValue(c.value);
        m_Loadout->Update(); // the frame's clipping
        // Ten cards, so the indices 0 to 7 are the first row and 8 and 9 the second.
        for (int32_t i = 0; i < m_Loadout->trapCards->get_Length(); ++i)
            EXPECT_EQ(m_Loadout->trapCards->Data()[i]->get_gameObject()->get_activeSelf(),
                      i < 8 ? c.firstRow : c.secondRow)
                << "card " << i << " at value " << c.value;
    }
}

TEST_F(LoadoutScene, TappingGridCardsFillsTheBarAndClosingSavesIt)
{
    ASSERT_TRUE(m_Loadout->IsShown());
    m_Loadout->OnTrapCardTapped(8);
    m_Loadout->OnTrapCardTapped(5);
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 8, 5, 24, 24}));
    // The panel's slot cards mirror the bar, so a tap in the grid has to show in both places.
    EXPECT_EQ(m_Loadout->slotCards->Data()[1]->get_TrapIndex(), 8);
    // A kind chosen while the panel is open comes off the bar.
    m_Hud->SelectTrapKind(8);
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 24, 5, 24, 24}));
    m_Loadout->OnReadyTapped();
    // The panel closes over some time, so its state is checked only after the clock has moved on.
    Advance(1.0);
    EXPECT_FALSE(m_Loadout->IsShown());
    // The saved list keeps the gap at 1, so 5 is still found at index 2.
    EXPECT_EQ(int32_t(m_Unlocks->GetLoadout()->get_Item(2)), 5);
    EXPECT_TRUE(m_Hud->unlockNotice->get_gameObject()->get_activeSelf()) << "the notice comes back";
}

// The detail pane's preview slides down from where it stands in 0.1 s of
// game time and, without the kind's clip in its library, stays down; the
// scroll hint blinks in and out and goes once the grid is scrolled; a
// card's slam shakes the panel and puts it back.
TEST_F(LoadoutScene, ThePreviewSlidesDownTheHintBlinksAndGoesAndASlamShakesThePanel)
{
    ASSERT_TRUE(m_Loadout->IsShown());
    GameObject* preview = MakeGameObject("Preview", m_Loadout->get_gameObject());
    preview->get_transform()->set_localPosition(Vector3(0, game::LoadoutPanel::kPreviewUp, 0));
    m_Loadout->previewHolder = preview->get_transform();
    m_Loadout->ShowTrapDetails(5);
    // Half of the slide's 0.1 s, so the preview must be strictly between its two ends.
    Advance(0.05);
    const float midway = preview->get_transform()->get_localPosition().y;
    EXPECT_LT(midway, game::LoadoutPanel::kPreviewUp);
    EXPECT_GT(midway, game::LoadoutPanel::kPreviewDown);
    Advance(0.5);
    EXPECT_FLOAT_EQ(preview->get_transform()->get_localPosition().y, game::LoadoutPanel::kPreviewDown);

    game::px2dBaseSprite* hint = Sprite("Hint");
    m_Loadout->scrollHint = hint->get_gameObject();
    // Hidden first, so that the hint seen blinking is the one ShowHint brought up.
    hint->get_gameObject()->SetActive(false);
    m_Loadout->ShowHint();
    EXPECT_EQ(hint->GetColor().a, 0.0f);
    // Keeps the highest alpha over the 60 frames, 0.6 s in all. A single reading would depend on
    // where in the blink it fell, while the peak and the last value together show both the rise
    // and the fall.
    float brightest = 0.0f;
    // The scene's frames step the clock and the routines; the panel's
    // frame message is called beside them.
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        Advance(0.01);
        m_Loadout->Update();
        brightest = std::max(brightest, hint->GetColor().a);
    }
    EXPECT_GT(brightest, 0.9f) << "faded in";
    EXPECT_LT(hint->GetColor().a, brightest) << "and out again";
    m_Loadout->gridScroll = MakeGameObject("Grid scroll")->AddComponent<game::px2dUIScrollableArea>();
    // Exactly the threshold, and negative: a swipe at that speed is already enough to put the hint
    // away.
    m_Loadout->gridScroll->swipeVelocity = -game::LoadoutPanel::kHintScrollSpeed;
    m_Loadout->Update();
    EXPECT_FALSE(hint->get_gameObject()->get_activeSelf());

    const Vector3 rest = m_Loadout->get_transform()->get_localPosition();
    m_Loadout->PlayCardSlamOnObject(m_Loadout->slotCards->Data()[0]->get_gameObject());
    // 0.15 s falls within the shake; the further 0.3 s takes it past its end, where the position
    // read before the slam must be back.
    Advance(0.15);
    EXPECT_NE(m_Loadout->get_transform()->get_localPosition(), rest) << "shaking";
    Advance(0.3);
    EXPECT_EQ(m_Loadout->get_transform()->get_localPosition(), rest);
}

// The tutorial's slot step (9) ends as soon as the bar's first two cards
// both hold a kind: when a tap fills the second, or when they were full
// before a tap takes one off; not while the second is still empty.
TEST_F(LoadoutScene, TheTutorialsSlotStepEndsOnceTheFirstTwoBarCardsHoldKinds)
{
    struct Case
    {
        std::vector<int32_t> bar;
        std::vector<int32_t> taps;
        bool ends;
    };
    // The bar before, the taps and whether the step ends. In the fourth case the tap takes 3 off
    // and leaves one kind, yet the step ends because both cards were full before it. In the last
    // one the first card is empty all along, so taking 3 off ends nothing.
    const Case cases[] = {
        {{24, 24, 24, 24, 24}, {8}, false}, {{24, 24, 24, 24, 24}, {8, 5}, true},
        {{0, 24, 24, 24, 24}, {8}, true},   {{0, 3, 24, 24, 24}, {3}, true},
        {{24, 3, 24, 24, 24}, {3}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bar) + " then " + testing::PrintToString(c.taps));
        // The tutorial's state is static, so each case starts it afresh; otherwise a case that
        // reached step 10 would carry over into the next.
        game::TutorialController::ResetState();
        game::TutorialController::currentStep = 8;
        game::TutorialController::StartStep(9);
        ASSERT_EQ(game::TutorialController::GetCurrentStep(), 9);
        // The kinds are set on the cards directly. Tapping them in would toggle them through the
        // panel and could end the step before the case's own taps.
        for (size_t i = 0; i < c.bar.size(); ++i)
            m_Hud->GetCardList()->get_Item(int32_t(i))->SetTrap(c.bar[i]);
        for (int32_t kind : c.taps)
            m_Loadout->OnTrapCardTapped(kind);
        // The step's end starts the next one.
        EXPECT_EQ(game::TutorialController::GetCurrentStep(), c.ends ? 10 : 9);
    }
    game::TutorialController::ResetState();
}

// The panel's own cards answer a click and a toggle through the panel.
class LoadoutCardScene : public LoadoutScene
{
protected:
    // The panel is already built and open when the names are written into the records, so the
    // tests rely on the details reading a name when they are shown, not when the grid is made.
    void SetUp() override
    {
        LoadoutScene::SetUp();
        m_Loadout->detailName = Text("DetailName", m_Loadout->get_gameObject());
        for (int32_t kind : {8, 20, 5})
            game::DataRepository::Instance->traps->get_Item(TrapType(kind))->name =
                String::New("trap " + std::to_string(kind));
        auto* spell = pravik::New<game::SpellInfo>();
        spell->name = String::New("spell 3");
        spell->icon = String::New("a");
        game::DataRepository::Instance->spells->set_Item(game::SpellType(3), spell);
    }

    // Finds a card by kind, since the grid's order is not numeric. A miss is reported without
    // stopping the test, so callers check for null before using the card.
    game::MenuBuildCard* GridCard(int32_t kind)
    {
        for (game::MenuBuildCard* card : *m_Loadout->trapCards)
            if (card->get_TrapIndex() == kind)
                return card;
        ADD_FAILURE() << "no grid card for " << kind;
        return nullptr;
    }

    // Clones the panel's card prefab and links it to the panel by hand. The card is not among the
    // panel's trapCards, so GridCard does not find it.
    game::MenuBuildCard* SpellCard(int32_t spell)
    {
        GameObject* made = pravik::As<GameObject>(TavroEngine::Object::Instantiate(m_Loadout->cardPrefab));
        auto* card = made->GetComponent<game::MenuBuildCard>();
        card->loadoutPanel = m_Loadout;
        card->SetSpell(spell);
        return card;
    }

    // Reuses the toggle a card already has, so a second call does not add another, and returns it
    // in the wanted state for the test to hand to OnToggled itself.
    game::px2dUIToggleButton* Toggle(game::MenuBuildCard* card, bool on)
    {
        auto* toggle = card->get_gameObject()->GetComponent<game::px2dUIToggleButton>();
        if (toggle == nullptr)
            toggle = card->get_gameObject()->AddComponent<game::px2dUIToggleButton>();
        toggle->SetOnSilently(on);
        return toggle;
    }

    std::string DetailName() { return String::ToUtf8(m_Loadout->detailName->GetText()); }
};

TEST_F(LoadoutCardScene, ClickingAGridCardSelectsItsKindOnTheBarAndInTheDetails)
{
    ASSERT_TRUE(m_Loadout->IsShown());
    game::MenuBuildCard* card = GridCard(20);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->loadoutPanel, m_Loadout) << "the panel owns the cards it makes";
    // Checked before the click, so that the marker found active afterwards is the click's doing.
    EXPECT_FALSE(card->selectionMarker->get_gameObject()->get_activeSelf());
    card->OnClick();
    // The click has two effects: kind 20 goes to the first empty card of the bar, at 1, and
    // becomes the kind shown in the details.
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 20, 24, 24, 24}));
    EXPECT_EQ(m_Loadout->selectedTrap, 20);
    EXPECT_EQ(DetailName(), "trap 20");
    EXPECT_TRUE(card->selectionMarker->get_gameObject()->get_activeSelf());

    // A spell card of the panel shows the spell and leaves the bar alone.
    SpellCard(3)->OnClick();
    // Showing a spell resets the selected trap to 24, so the kind clicked before does not stay
    // selected behind the spell's details.
    EXPECT_EQ(m_Loadout->selectedTrap, 24);
    EXPECT_EQ(DetailName(), "spell 3");
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 20, 24, 24, 24}));

    // A bonus has no place in the load-out.
    game::MenuBuildCard* bonus = SpellCard(3);
    bonus->SetBonus(2);
    bonus->OnClick();
    EXPECT_EQ(DetailName(), "spell 3");
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 20, 24, 24, 24}));
}

TEST_F(LoadoutCardScene, ATogglingOnShowsDetailsOnlyForThePanelsOwnCards)
{
    ASSERT_TRUE(m_Loadout->IsShown());
    game::MenuBuildCard* card = GridCard(5);
    ASSERT_NE(card, nullptr);
    card->OnToggled(Toggle(card, false));
    EXPECT_NE(DetailName(), "trap 5") << "switching off leaves the details";
    card->OnToggled(Toggle(card, true));
    EXPECT_EQ(DetailName(), "trap 5");
    EXPECT_EQ(m_Loadout->selectedTrap, 5);
    // Unlike a click, a toggle does not touch the bar: kind 5 is shown in the details but gets no
    // card.
    EXPECT_EQ(BarKinds(), (std::vector<int32_t>{0, 24, 24, 24, 24})) << "a toggle only shows";

    game::MenuBuildCard* spell = SpellCard(3);
    spell->OnToggled(Toggle(spell, true));
    EXPECT_EQ(DetailName(), "spell 3");

    // A card that belongs to the upgrade window as well leaves the panel alone.
    game::MenuBuildCard* shared = GridCard(8);
    ASSERT_NE(shared, nullptr);
    // Kind 8 has a name of its own, so if the toggle reached the panel the details would read
    // "trap 8" instead of "spell 3".
    shared->upgradeWindow = MakeGameObject("Upgrades")->AddComponent<game::UpgradeWindow>();
    shared->OnToggled(Toggle(shared, true));
    EXPECT_EQ(DetailName(), "spell 3");
    // Without a panel the card's toggle does nothing either.
    game::MenuBuildCard* loose = SpellCard(3);
    loose->loadoutPanel = nullptr;
    // Given kind 8 so that a toggle getting through would show: had the card stayed on spell 3,
    // the details would read the same either way.
    loose->SetTrap(8);
    loose->OnToggled(Toggle(loose, true));
    EXPECT_EQ(DetailName(), "spell 3");
}

} // namespace
} // namespace BuildBarTests
