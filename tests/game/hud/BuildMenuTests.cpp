// The build menu over a tapped tile: the kinds it offers by the tile's
// class and its neighbours, the load-out, the free barricades and the
// progression gate; the ring's layout; a press that builds, asks for a
// direction or builds at once where one side is open; the sell option; the
// slow motion it asks for and gives back; a reopening right after a close;
// the tutorial's steps of opening it; its place over the tile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/board/FieldManager.h"
#include "game/data/DataRepository.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/BuildCard.h"
#include "game/hud/BuildMenu.h"
#include "game/hud/TrapActionButton.h"
#include "game/hud/TrapPanel.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/GameMath.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/SpriteFader.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "tests/game/hud/BuildUiScene.h"

namespace BuildMenuTests
{
namespace
{
using game::BuildCard;
using game::BuildMenu;
using game::Tile;
using game::TrapType;
using System::String;
using TavroEngine::Vector3;

constexpr float kDegrees = 0.017453292f;

// Opens a hand-built menu over the scene's board. SetUp gives all 24 kinds a record without
// direction, position input or unlock condition and turns the progression gate off, so a test
// switches on just the rule it is about. OnFrame steps the menu, so the fades and eases advance
// with the time a test passes to Advance.
class BuildMenuTest : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        game::GameGlobals::EnsureConstructed();
        m_Locks = game::GameGlobals::progressionLocks;
        game::GameGlobals::progressionLocks = false;
        m_Flow->gold = 100000;
        m_Flow->freeBarricades = 0;
        // Every kind has a record here (the sample data has a few).
        auto* table = game::DataRepository::GetTrapTable();
        for (int32_t kind = 0; kind < 24; ++kind)
        {
            game::TrapInfo* info = nullptr;
            // A record the scene already has keeps its price and tiers; a missing or null one is
            // filled in with price 100 and no tiers. The icon, the flags and the condition further
            // down are overwritten on both.
            if (!table->TryGetValue(TrapType(kind), &info) || info == nullptr)
            {
                info = pravik::New<game::TrapInfo>();
                info->index = TrapType(kind);
                info->price = 100;
                info->tiers =
                    pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
                table->set_Item(TrapType(kind), info);
            }
            info->icon = String::New("a");
            info->direction = false;
            info->positionInput = false;
            info->unlockCondition = nullptr;
        }
        m_Menu = MakeMenu();
        m_BuildHud->buildMenu = m_Menu;
        m_Camera->Setup(1.2f, 1.2f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        // The lock flag and the tutorial step are static and outlast the test, so they are put
        // back before the scene is taken down.
        game::GameGlobals::progressionLocks = m_Locks;
        game::TutorialController::ResetState();
        BuildUiScene::TearDown();
    }
    // Makes a complete menu with its own anchor, roots, arrows, backdrop, fader, sell button and
    // card prefab, switched off at the end so that it starts closed. Tests also call it for a
    // second menu to compare a reused one with, so it mustn't write to m_Menu or depend on it.
    BuildMenu* MakeMenu()
    {
        TavroEngine::GameObject* root = MakeGameObject("BuildMenu");
        BuildMenu* menu = root->AddComponent<BuildMenu>();
        menu->anchor = MakeGameObject("Anchor", root)->get_transform();
        menu->cardRoot = MakeGameObject("Cards", root)->get_transform();
        menu->arrowRoot = MakeGameObject("Arrows", root)->get_transform();
        menu->directionArrows = pravik::Array<TavroEngine::GameObject*>::New(4);
        // The array index is the direction: a click on arrow 1 builds a trap facing 1.
        for (int i = 0; i < 4; ++i)
            menu->directionArrows->Data()[i] =
                MakeGameObject(("Arrow" + std::to_string(i)).c_str(), menu->arrowRoot->get_gameObject());
        menu->backdrop = Sprite("Backdrop", root);
        menu->ringSprite = Sprite("RingSprite", root);
        game::px2dBaseSprite* shade = Sprite("Fader", root);
        menu->fader = shade->get_gameObject()->AddComponent<game::SpriteFader>();
        menu->fader->sprite = shade;
        TavroEngine::GameObject* sell = MakeGameObject("Sell", root);
        auto* button = sell->AddComponent<game::TrapActionButton>();
        button->icon = Sprite("SellIcon", sell);
        button->secondIcon = Sprite("SellIcon2", sell);
        button->priceText = Text("SellPrice", sell);
        button->secondPriceText = Text("SellPrice2", sell);
        menu->sellOption = button;

        // The prefab hangs under the library and not under the menu, so it isn't mistaken for one
        // of the ring's cards. It gets no cooldown icons, which a card skips when they are null.
        TavroEngine::GameObject* card = MakeGameObject("card_1", m_Library->get_gameObject());
        auto* shown = card->AddComponent<BuildCard>();
        shown->primaryIcon = Sprite("Icon", card);
        shown->secondaryIcon = Sprite("Shadow", card);
        shown->flashSprite = Sprite("Flash", card);
        shown->priceText = Text("Price", card);
        shown->secondPriceText = Text("PriceShadow", card);
        shown->emptyTrapSpriteName = String::New("a");
        menu->cardPrefab = card;
        root->SetActive(false);
        return menu;
    }
    // The order matters: the menu offers kinds in the order of the load-out, and the expected
    // lists follow it.
    void Loadout(std::initializer_list<int32_t> kinds)
    {
        auto* list = pravik::New<game::UserUnlocks::Loadout>();
        for (int32_t kind : kinds)
            list->Add(TrapType(kind));
        game::UserDataManager::get_Unlocks()->SetLoadout(list);
    }
    std::vector<int32_t> Offered() { return Offered(m_Menu); }
    // Gives an empty list for a closed menu without touching offeredKinds, so a test can compare
    // the offer whether or not the menu came up.
    static std::vector<int32_t> Offered(BuildMenu* menu)
    {
        std::vector<int32_t> kinds;
        if (menu->IsOpen())
            for (int32_t kind : *menu->offeredKinds)
                kinds.push_back(kind);
        return kinds;
    }
    // The kinds the menu's active cards show, in card order.
    static std::vector<int32_t> CardKinds(BuildMenu* menu)
    {
        std::vector<int32_t> kinds;
        if (menu->IsOpen())
            for (BuildCard* card : *menu->cards)
                if (card->get_gameObject()->get_activeSelf())
                    kinds.push_back(card->get_TrapIndex());
        return kinds;
    }
    // Calls the collection without opening the menu, so a rule about a tile can be checked apart
    // from the cards and fades.
    std::vector<int32_t> Collect(Tile* tile)
    {
        std::vector<int32_t> kinds;
        for (int32_t kind : *m_Menu->CollectKinds(tile))
            kinds.push_back(kind);
        return kinds;
    }
    // Steps the menu and its fader by hand, after the scene and while the menu is open. The null
    // check covers frames that run before SetUp has made the menu. A second menu made for
    // comparison isn't stepped here, so its eases stay where Open left them.
    void OnFrame() override
    {
        BuildUiScene::OnFrame();
        if (m_Menu == nullptr || !m_Menu->IsOpen())
            return;
        m_Menu->Update();
        m_Menu->fader->Update();
    }
    BuildCard* Card(int32_t i) { return m_Menu->cards->get_Item(i); }
    // One digit per arrow in index order, so 1100 means that arrows 0 and 1 show.
    std::string Arrows()
    {
        std::string shown;
        for (int i = 0; i < 4; ++i)
            shown += m_Menu->directionArrows->Data()[i]->get_activeSelf() ? '1' : '0';
        return shown;
    }
    // A wall cell whose wall sides are exactly the mask.
    Tile* WallWithMask(int32_t mask)
    {
        // Takes the first match from row 0 up, or null where none fits, which the callers assert
        // on. A set bit is a wall side: bit 3 is above, bit 2 below, bits 0 and 1 the left and
        // right. So 0b1011 is open below, and 0b1100 is open to the left and right.
        for (int32_t row = 0; row < m_Board->get_Rows(); ++row)
            for (int32_t col = 0; col < m_Board->get_Columns(); ++col)
                if (Tile* tile = m_Board->GetTile(row, col);
                    tile->type == Tile::kWall && m_Board->GetNeighbourMask(row, col) == mask)
                    return tile;
        return nullptr;
    }

    BuildMenu* m_Menu = nullptr;
    bool m_Locks = true;
};

TEST_F(BuildMenuTest, FourFloorKindsSitOnTheDiagonalsAtTheMiddleRadius)
{
    Loadout({0, 4, 7, 10});
    Tile* tile = m_Board->GetTile(2, 2);
    m_Menu->Open(tile, 100000);
    ASSERT_TRUE(m_Menu->IsOpen());
    EXPECT_EQ(Offered(), (std::vector<int32_t>{0, 4, 7, 10}));
    // Placed from the last card: 45, 135, 225, 315 degrees.
    const float angles[] = {315.0f, 225.0f, 135.0f, 45.0f};
    // Angles run clockwise from straight up, since x takes the sine and y the cosine. Card 3 at 45
    // degrees stands at about (0.48, 0.48), card 0 at 315 degrees at about (-0.48, 0.48).
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 at = Card(i)->get_transform()->get_localPosition();
        EXPECT_NEAR(at.x, 0.68f * std::sin(angles[i] * kDegrees), 1e-5f) << i;
        EXPECT_NEAR(at.y, 0.68f * std::cos(angles[i] * kDegrees), 1e-5f) << i;
        EXPECT_TRUE(Card(i)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Card(i)->get_BuildTile(), tile);
        EXPECT_EQ(Card(i)->get_TrapIndex(), Offered()[size_t(i)]);
    }
    EXPECT_EQ(Arrows(), "0000");
    EXPECT_FALSE(m_Menu->sellOption->get_gameObject()->get_activeSelf());
    // Longer than the 0.3 seconds a card takes to grow, so the values checked here are where the
    // eases end.
    Advance(0.4);
    EXPECT_FLOAT_EQ(Card(0)->get_transform()->get_localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(m_Menu->cardRoot->get_localScale().x, 1.0f);
    EXPECT_NEAR(m_Menu->backdrop->GetColor().a, 0.6f, 1e-5f);
    EXPECT_NEAR(m_Menu->ringSprite->GetColor().a, 1.0f, 1e-5f);
}

// Cards are reused from opening to opening: each one shows its price and
// colours as they stand now, and the floor table as it stands now decides
// what is offered.
TEST_F(BuildMenuTest, AReopenedMenuShowsTheGoldThePricesAndTheFloorTableAsTheyNowStand)
{
    const TavroEngine::Color white(1.0f, 1.0f, 1.0f, 1.0f), grey(0.15f, 0.15f, 0.15f, 1.0f),
        red(1.0f, 0.0f, 0.0f, 1.0f);
    Loadout({0, 4, 7, 10});
    Tile* tile = m_Board->GetTile(2, 2);
    game::TrapInfo* info = game::DataRepository::GetTrapInfo(TrapType(4));
    const int32_t price = game::DataRepository::GetTrapPrice(TrapType(4));
    const struct
    {
        const char* change;
        std::function<void()> apply;
        int32_t gold;
        std::vector<int32_t> offered;
        // Below zero stands for the repository's price at the time of the check. The rows from the
        // doubling on use it, since their price is no longer the one read before the table was
        // built.
        int32_t shownPrice;
        TavroEngine::Color icon, text;
    } openings[] = {
        {"the gold covers the price", [] {}, price, {0, 4, 7, 10}, price, white, white},
        {"one gold short", [] {}, price - 1, {0, 4, 7, 10}, price, grey, red},
        {"one gold short again", [] {}, price - 1, {0, 4, 7, 10}, price, grey, red},
        {"the gold covers it again", [] {}, price, {0, 4, 7, 10}, price, white, white},
        {"the base price doubled", [info] { info->price *= 2; }, 100000, {0, 4, 7, 10}, -1, white, white},
        {"kind 10 no longer a floor kind",
         [this] { m_Menu->FloorKinds->set_Item(10, false); },
         100000,
         {0, 4, 7},
         -1,
         white,
         white},
        {"kind 10 a floor kind again",
         [this] { m_Menu->FloorKinds->set_Item(10, true); },
         100000,
         {0, 4, 7, 10},
         -1,
         white,
         white},
    };
    // The rows build on one another: the doubled price and the menu's cards carry over from row to
    // row. The short and covered rows come in turn and once repeated, to catch a card that keeps
    // an old colour or loses the right one when nothing has changed.
    for (const auto& opening : openings)
    {
        opening.apply();
        m_Menu->Open(tile, opening.gold);
        ASSERT_EQ(Offered(), opening.offered) << opening.change;
        BuildCard* card = Card(1);
        ASSERT_EQ(card->get_TrapIndex(), 4) << opening.change;
        const int32_t shown =
            opening.shownPrice >= 0 ? opening.shownPrice : game::DataRepository::GetTrapPrice(TrapType(4));
        EXPECT_EQ(String::ToUtf8(card->priceText->GetText()), std::to_string(shown)) << opening.change;
        EXPECT_EQ(card->primaryIcon->GetColor(), opening.icon) << opening.change;
        EXPECT_EQ(card->secondaryIcon->GetColor(), opening.icon) << opening.change;
        EXPECT_EQ(card->priceText->GetColor(), opening.text) << opening.change;
        // Each card shown stands at its place on the ring; the rest are hidden.
        const int32_t n = int32_t(opening.offered.size());
        // Goes over the whole card list, which can be longer than the offer: with three kinds, a
        // card 3 made for four must be off. The cards that stay must move as well, since three
        // stand on a ring of 0.56 and four on one of 0.68.
        for (int32_t i = 0; i < m_Menu->cards->get_Count(); ++i)
        {
            ASSERT_EQ(Card(i)->get_gameObject()->get_activeSelf(), i < n) << opening.change << " card " << i;
            if (i >= n)
                continue;
            const Vector3 at = Card(i)->get_transform()->get_localPosition();
            EXPECT_EQ(at, BuildMenu::RingPosition(i, n)) << opening.change << " card " << i;
            EXPECT_EQ(Card(i)->get_TrapIndex(), opening.offered[size_t(i)]) << opening.change;
        }
        m_Menu->Close(true);
    }
    EXPECT_GT(game::DataRepository::GetTrapPrice(TrapType(4)), price);
}

// A reopening leaves its cards as the last layout did only while nothing a
// card shows has changed: after any one change between two openings, each
// reused card shows what the same card of a menu made afresh does.
TEST_F(BuildMenuTest, AReopeningShowsOnEachCardWhatAFreshMenuDoesAfterAnyChangeOfWhatItShows)
{
    Loadout({0, 4, 7, 10});
    Tile* tile = m_Board->GetTile(2, 2);
    Tile* beside = m_Board->GetTile(2, 3);
    // The last row needs two tiles with the same offer, or it would test a change of kinds and not
    // a change of tile.
    ASSERT_EQ(Collect(beside), Collect(tile));
    game::TrapInfo* info = game::DataRepository::GetTrapInfo(TrapType(4));
    const int32_t basePrice = info->price;
    struct Row
    {
        const char* change;
        std::function<void()> apply;
        // A function and not a number, because the price has to be read after the reset and apply
        // have run.
        std::function<int32_t()> gold; // the second opening's
        bool besideTile = false;
    };
    auto plenty = [] { return 100000; };
    const Row rows[] = {
        {"nothing", [] {}, plenty},
        {"a card shown with another kind", [this] { Card(1)->SetTrapFor(7, 100000); }, plenty},
        {"a card coloured for no gold", [this] { Card(2)->RefreshPrice(0); }, plenty},
        {"a card emptied", [this] { Card(0)->SetTrap(BuildCard::kNoTrap); }, plenty},
        {"a card's build tile taken", [this] { Card(3)->set_BuildTile(nullptr); }, plenty},
        {"a kind's base price raised", [info] { info->price += 50; }, plenty},
        {"a kind's upgrade level",
         [] { game::UserDataManager::get_Upgrades()->SetTrapLevel(TrapType(4), 4); }, plenty},
        {"a kind's count on the board",
         [] { game::FieldManager::Instance->placedCount->set_Item(TrapType(4), 7); }, plenty},
        {"one gold short of a price", [] {},
         [] { return game::DataRepository::GetTrapPrice(TrapType(4)) - 1; }},
        {"just the gold of a price", [] {}, [] { return game::DataRepository::GetTrapPrice(TrapType(4)); }},
        {"another tile with the same kinds", [] {}, plenty, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.change);
        // Price, upgrade level and board count go back to the same start before each row, since
        // the rows change data that outlives the opening.
        info->price = basePrice;
        game::UserDataManager::get_Upgrades()->SetTrapLevel(TrapType(4), 1);
        game::FieldManager::Instance->placedCount->set_Item(TrapType(4), 0);
        // Two openings come first, so the change meets cards that have already been reused once
        // and not ones just made. No frame runs between a close and the opening after it.
        m_Menu->Open(tile, 100000);
        m_Menu->Close(true);
        m_Menu->Open(tile, 100000);
        m_Menu->Close(true);
        row.apply();
        Tile* opened = row.besideTile ? beside : tile;
        const int32_t gold = row.gold();
        m_Menu->Open(opened, gold);
        // Made after the change and with cards of its own, so nothing in it can be left from an
        // earlier opening. Its cards are the reference for the reused ones, compared index by
        // index, which is why the two offers have to agree first.
        BuildMenu* fresh = MakeMenu();
        fresh->Open(opened, gold);
        ASSERT_EQ(Offered(), Offered(fresh));
        for (int32_t i = 0; i < int32_t(Offered().size()); ++i)
        {
            BuildCard* reused = Card(i);
            BuildCard* made = fresh->cards->get_Item(i);
            EXPECT_EQ(reused->get_TrapIndex(), made->get_TrapIndex()) << "card " << i;
            EXPECT_EQ(reused->trapInfo, made->trapInfo) << "card " << i;
            EXPECT_EQ(reused->get_BuildTile(), opened) << "card " << i;
            EXPECT_EQ(String::ToUtf8(reused->priceText->GetText()),
                      String::ToUtf8(made->priceText->GetText()))
                << "card " << i;
            EXPECT_EQ(reused->priceText->get_gameObject()->get_activeSelf(),
                      made->priceText->get_gameObject()->get_activeSelf())
                << "card " << i;
            EXPECT_EQ(reused->primaryIcon->GetColor(), made->primaryIcon->GetColor()) << "card " << i;
            EXPECT_EQ(reused->secondaryIcon->GetColor(), made->secondaryIcon->GetColor()) << "card " << i;
            EXPECT_EQ(reused->priceText->GetColor(), made->priceText->GetColor()) << "card " << i;
            EXPECT_EQ(reused->get_transform()->get_localPosition(),
                      made->get_transform()->get_localPosition())
                << "card " << i;
        }
        fresh->Close(true);
        m_Menu->Close(true);
        Advance(0.1);
    }
    info->price = basePrice;
    game::UserDataManager::get_Upgrades()->SetTrapLevel(TrapType(4), 1);
    game::FieldManager::Instance->placedCount->set_Item(TrapType(4), 0);
}

TEST_F(BuildMenuTest, TheRingTakesItsRadiusAndStartAngleFromTheCount)
{
    struct Case
    {
        int32_t index, count;
        float radius, angle;
    };
    // The last card stands at the start angle, and each one before it is a step of 360 / count
    // further on. Index 0 of 6 is 90 plus 5 steps of 60, which is 390, the same place as 30. The
    // start is 45 for four cards, 90 for the other even counts listed and 0 for the odd ones. The
    // radius is 0.56 up to three cards, 0.68 for the counts of 4, 6 and 7, and 0.8 for 8 and 9.
    const Case cases[] = {
        {0, 1, 0.56f, 0.0f},  {2, 3, 0.56f, 0.0f},  {1, 3, 0.56f, 120.0f}, {0, 3, 0.56f, 240.0f},
        {3, 4, 0.68f, 45.0f}, {5, 6, 0.68f, 90.0f}, {0, 6, 0.68f, 390.0f}, {6, 7, 0.68f, 0.0f},
        {7, 8, 0.8f, 90.0f},  {0, 9, 0.8f, 320.0f}, {1, 2, 0.56f, 90.0f},  {0, 2, 0.56f, 270.0f},
    };
    for (const Case& c : cases)
    {
        const Vector3 at = BuildMenu::RingPosition(c.index, c.count);
        EXPECT_NEAR(at.x, c.radius * std::sin(c.angle * kDegrees), 1e-5f) << c.index << " of " << c.count;
        EXPECT_NEAR(at.y, c.radius * std::cos(c.angle * kDegrees), 1e-5f) << c.index << " of " << c.count;
    }
}

TEST_F(BuildMenuTest, OpenFloorTakesFloorKindsAndTheBarricadeOnlyWhereTheRoutesStayOpen)
{
    // A corridor: blocking any of its cells cuts the route.
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "11111"}, R"([["a", "7"]])"));
    Tile* corridor = m_Board->GetTile(1, 2);
    ASSERT_FALSE(m_Board->CanBlockCell(1, 2));
    // Kind 2 is the barricade, refused because a block here cuts the way from a to 7, and kind 5
    // needs a wall. What is left keeps the load-out's order.
    Loadout({0, 2, 14, 15, 5, 10});
    EXPECT_EQ(Collect(corridor), (std::vector<int32_t>{0, 10}))
        << "no barricade, no wall kind, no kind 14-17";

    // Two lanes: the barricade may stand; a load-out without it gets it
    // while free barricades remain.
    ASSERT_TRUE(BuildBoard({"11111", "a0007", "00000", "11111"}, R"([["a", "7"]])"));
    Tile* lane = m_Board->GetTile(2, 2);
    ASSERT_TRUE(m_Board->CanBlockCell(2, 2));
    Loadout({0, 10});
    EXPECT_EQ(Collect(lane), (std::vector<int32_t>{0, 10}));
    // The load-out has no kind 2, so it is missing until there is a free barricade. It is then
    // added behind the load-out's own kinds, which gives {0, 10, 2}.
    m_Flow->freeBarricades = 1;
    EXPECT_EQ(Collect(lane), (std::vector<int32_t>{0, 10, 2}));
}

TEST_F(BuildMenuTest, AWallTakesWallKindsByItsNeighbours)
{
    // The first text row is the top: floor at (1, 1) to (1, 3).
    ASSERT_TRUE(BuildBoard({"11111", "11111", "10001", "11111", "11111"}));
    Loadout({0, 5, 1, 3});
    // Kind 1 now needs a walkable tile straight beside the wall, while kind 3 needs floor in one
    // of the cells around it, diagonals included. Kind 5 has neither flag and is content with the
    // diagonal too.
    game::DataRepository::GetTrapInfo(TrapType(1))->direction = true;
    game::DataRepository::GetTrapInfo(TrapType(3))->positionInput = true;
    EXPECT_EQ(Collect(m_Board->GetTile(3, 2)), (std::vector<int32_t>{5, 1, 3})) << "beside the floor";
    EXPECT_EQ(Collect(m_Board->GetTile(3, 0)), (std::vector<int32_t>{5, 3}))
        << "a diagonal floor: no directional kind";
    EXPECT_EQ(Collect(m_Board->GetTile(4, 4)), (std::vector<int32_t>{})) << "no walkable neighbour";

    // A tile holding a trap counts as a wall cell.
    Tile* floor = m_Board->GetTile(2, 2);
    EXPECT_EQ(Collect(floor), (std::vector<int32_t>{0}));
    ASSERT_NE(Place(2, 2), nullptr);
    EXPECT_EQ(Collect(floor), (std::vector<int32_t>{5, 1, 3}));

    // A closed wall leaves the menu closed and the speed alone.
    m_Menu->Open(m_Board->GetTile(4, 4), 100000);
    // Nothing to offer means no opening at all: slow motion is never left on, and no close is
    // needed to give it back.
    EXPECT_FALSE(m_Menu->IsOpen());
    EXPECT_FALSE(m_Flow->get_SlowMotion());
}

// A reopening over the same tile keeps what the last collection found only
// while nothing it read has changed: after any one change between two
// openings, the reused menu offers and shows what a menu made afresh does.
TEST_F(BuildMenuTest, AReopeningOffersWhatAFreshMenuDoesAfterAnyChangeOfWhatTheCollectionReads)
{
    // The names say what reset gives them: 5 is a plain wall kind, 1 is directional, 3 asks for a
    // position. With one of each, the offer shows which rule a change has touched.
    game::TrapInfo* walled = game::DataRepository::GetTrapInfo(TrapType(5));
    game::TrapInfo* turned = game::DataRepository::GetTrapInfo(TrapType(1));
    game::TrapInfo* placed = game::DataRepository::GetTrapInfo(TrapType(3));
    // Reset asks for level 999, which keeps the condition unmet until a row lowers it, and names
    // stage s3 while the current one is s7. The gate therefore holds its kind back on both counts.
    auto* gate = pravik::New<game::UnlockCondition>();
    auto* here = pravik::New<game::StageInfo>();
    here->uniqueID = String::New("s7");
    auto* unlocking = pravik::New<game::StageInfo>();
    unlocking->uniqueID = String::New("s3");
    // The first text row is the top: floor at (2, 1) to (2, 3); the wall at
    // (3, 2) stands above the middle one, the wall at (3, 0) beside it on a
    // diagonal only.
    auto reset = [&]
    {
        // Builds the board anew, so a pit, wall or trap left by the row before is gone. Tiles have
        // to be fetched after this call, not kept across it.
        ASSERT_TRUE(BuildBoard({"11111", "11111", "10001", "11111", "11111"}));
        Loadout({0, 5, 1, 3});
        auto* table = game::DataRepository::GetTrapTable();
        for (game::TrapInfo* info : {walled, turned, placed})
        {
            // Puts back a record that a row has removed from the table. The flags follow, since
            // other rows change those.
            table->set_Item(info->index, info);
            info->direction = info == turned;
            info->positionInput = info == placed;
            info->unlockCondition = nullptr;
        }
        m_Menu->FloorKinds->set_Item(5, false);
        game::GameGlobals::progressionLocks = false;
        game::UserDataManager::set_CurrentStage(here);
        gate->level = 999;
        gate->stage = String::New("s3");
        m_Flow->freeBarricades = 0;
        game::UserDataManager::get_Unlocks()->SetModeActive(game::ModeType::LimitedLoadout, false);
    };
    struct Row
    {
        const char* change;
        int32_t row, col;
        std::function<void()> before; // after the reset, before the first opening
        std::function<void()> apply;
        std::vector<int32_t> first, then;
    };
    const Row rows[] = {
        {"nothing", 3, 2, [] {}, [] {}, {5, 1, 3}, {5, 1, 3}},
        {"a kind joins the load-out",
         3,
         2,
         [] {},
         [] { game::UserDataManager::get_Unlocks()->GetLoadout()->Add(TrapType(6)); },
         {5, 1, 3},
         {5, 1, 3, 6}},
        {"another load-out",
         3,
         2,
         [] {},
         [this] {
             Loadout({3, 5});
         },
         {5, 1, 3},
         {3, 5}},
        {"the limited load-out's mode turns on",
         3,
         2,
         []
         {
             // The limited list is set before the first opening and changes nothing while its mode
             // is off, so turning the mode on is the change under test.
             auto* limited = pravik::New<game::UserUnlocks::Loadout>();
             limited->Add(TrapType(1));
             game::UserDataManager::get_Unlocks()->set_LimitedLoadout(limited);
         },
         [] { game::UserDataManager::get_Unlocks()->SetModeActive(game::ModeType::LimitedLoadout, true); },
         {5, 1, 3},
         {1}},
        {"a kind's record leaves the game data",
         3,
         2,
         [] {},
         [] { game::DataRepository::GetTrapTable()->Remove(TrapType(5)); },
         {5, 1, 3},
         {1, 3}},
        {"a kind turns directional", 3, 0, [] {}, [walled] { walled->direction = true; }, {5, 3}, {3}},
        {"a kind asks for a position",
         3,
         2,
         [this]
         {
             // Walkable, but no open ground.
             for (int32_t col = 1; col <= 3; ++col)
                 m_Board->GetTile(2, col)->type = Tile::kAbyss;
         },
         [walled] { walled->positionInput = true; },
         {5, 1},
         {1}},
        {"the floor table",
         3,
         2,
         [] {},
         [this] { m_Menu->FloorKinds->set_Item(5, true); },
         {5, 1, 3},
         {1, 3}},
        {"the gate turns on",
         3,
         2,
         [&] { walled->unlockCondition = gate; },
         [] { game::GameGlobals::progressionLocks = true; },
         {5, 1, 3},
         {1, 3}},
        {"the stage that unlocks the kind",
         3,
         2,
         [&]
         {
             walled->unlockCondition = gate;
             game::GameGlobals::progressionLocks = true;
         },
         [&] { game::UserDataManager::set_CurrentStage(unlocking); },
         {1, 3},
         {5, 1, 3}},
        {"the gate's condition met",
         3,
         2,
         [&]
         {
             walled->unlockCondition = gate;
             // Without a stage only the level can open the gate, so lowering it from 999 to 0 is
             // what brings kind 5 in.
             gate->stage = nullptr;
             game::GameGlobals::progressionLocks = true;
         },
         [&] { gate->level = 0; },
         {1, 3},
         {5, 1, 3}},
        {"another gate",
         3,
         2,
         [&]
         {
             walled->unlockCondition = gate;
             game::GameGlobals::progressionLocks = true;
         },
         [&] { walled->unlockCondition = nullptr; },
         {1, 3},
         {5, 1, 3}},
        {"the side below no longer walkable",
         3,
         2,
         [] {},
         [this] { m_Board->GetTile(2, 2)->walkable = false; },
         {5, 1, 3},
         {5, 3}},
        {"a gate on the side below",
         3,
         2,
         [] {},
         [this] { m_Board->GetTile(2, 2)->hasGate = true; },
         {5, 1, 3},
         {5, 3}},
        {"the only floor near turned to a pit",
         3,
         0,
         [] {},
         [this]
         {
             // Tile (2, 1) is the diagonal neighbour of the wall at (3, 0) and its one floor. As a
             // pit it no longer gives kind 3 its open ground, yet the plain kind 5 is still
             // offered beside it.
             Tile* near = m_Board->GetTile(2, 1);
             near->type = Tile::kAbyss;
             near->walkable = false;
             near->isPit = true;
         },
         {5, 3},
         {5}},
        {"the side below replaced by a wall",
         3,
         2,
         [] {},
         [this] { m_Board->CreateTile(2, 2, Tile::kWall, true); },
         {5, 1, 3},
         {5, 3}},
        {"the tile made floor",
         3,
         2,
         [] {},
         [this] { m_Board->GetTile(3, 2)->type = Tile::kFloor; },
         {5, 1, 3},
         {0}},
        {"a trap built on the floor",
         2,
         2,
         [] {},
         [this] { ASSERT_NE(Place(2, 2), nullptr); },
         {0},
         {5, 1, 3}},
        {"the floor's trap destroyed",
         2,
         2,
         [this] { ASSERT_NE(Place(2, 2), nullptr); },
         [this] { TavroEngine::Object::DestroyImmediate(m_Board->GetTile(2, 2)->trap->get_gameObject()); },
         {5, 1, 3},
         {0}},
        {"a free barricade on the floor", 2, 2, [] {}, [this] { m_Flow->freeBarricades = 1; }, {0}, {0, 2}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.change);
        reset();
        row.before();
        Tile* tile = m_Board->GetTile(row.row, row.col);
        m_Menu->Open(tile, 100000);
        ASSERT_EQ(Offered(), row.first);
        // No frame runs between this close and the reopening, so whatever the menu kept from its
        // first collection is still there to be wrongly reused.
        m_Menu->Close(true);
        row.apply();
        // Fetched again, so the reopening gets the object that stands in the cell after the
        // change.
        tile = m_Board->GetTile(row.row, row.col);
        m_Menu->Open(tile, 100000);
        EXPECT_EQ(Offered(), row.then);
        // The list and the cards are checked apart: a right list over cards left from the first
        // opening would pass the one and fail the other.
        EXPECT_EQ(CardKinds(m_Menu), row.then);
        EXPECT_EQ(Collect(tile), row.then);
        // A trap the row has destroyed must count as none, so the engine's own test is used and
        // not a null check. The sell button needs a trap and an open menu, and the menu opens only
        // when it has a kind to offer.
        const bool sells = TavroEngine::Object::op_Implicit(tile->trap);
        EXPECT_EQ(m_Menu->sellOption->get_gameObject()->get_activeSelf(), sells && !row.then.empty());
        BuildMenu* fresh = MakeMenu();
        // The new menu is given the reused one's floor table, so the reset's entry for kind 5 and
        // the row that changes it hold for both.
        fresh->FloorKinds = m_Menu->FloorKinds;
        fresh->Open(tile, 100000);
        EXPECT_EQ(Offered(fresh), row.then);
        EXPECT_EQ(CardKinds(fresh), row.then);
        EXPECT_EQ(fresh->sellOption->get_gameObject()->get_activeSelf(), sells && !row.then.empty());
        fresh->Close(true);
        m_Menu->Close(true);
        Advance(0.1);
    }
    game::UserDataManager::set_CurrentStage(nullptr);
    game::UserDataManager::get_Unlocks()->SetModeActive(game::ModeType::LimitedLoadout, false);
}

TEST_F(BuildMenuTest, TheProgressionGateOffersALockedKindOnlyOnTheStageThatUnlocksIt)
{
    game::GameGlobals::progressionLocks = true;
    auto* stage = pravik::New<game::StageInfo>();
    stage->uniqueID = String::New("s7");
    game::UserDataManager::set_CurrentStage(stage);
    auto* locked = pravik::New<game::UnlockCondition>();
    // Level 999 keeps the condition unmet, which leaves the stage to decide: s3 isn't the current
    // s7, so kind 4 is held back, and naming s7 lets it in.
    locked->level = 999;
    locked->stage = String::New("s3");
    game::DataRepository::GetTrapInfo(TrapType(4))->unlockCondition = locked;
    Loadout({0, 4});
    Tile* tile = m_Board->GetTile(2, 2);
    EXPECT_EQ(Collect(tile), (std::vector<int32_t>{0}));
    locked->stage = String::New("s7");
    EXPECT_EQ(Collect(tile), (std::vector<int32_t>{0, 4}));
    // The stage goes back to s3, which was refused above, so the gate's flag is what lets the kind
    // through here.
    game::GameGlobals::progressionLocks = false;
    locked->stage = String::New("s3");
    EXPECT_EQ(Collect(tile), (std::vector<int32_t>{0, 4})) << "without the gate every kind counts as open";
    game::UserDataManager::set_CurrentStage(nullptr);
}

TEST_F(BuildMenuTest, ADirectionalKindWithOneOpenSideIsBuiltAtOnceFacingIt)
{
    ASSERT_TRUE(BuildBoard({"11111", "11111", "10001", "11111"}));
    m_Info->direction = true;
    Loadout({5});
    // Walls left, right and above; the row below is open.
    Tile* wall = WallWithMask(0b1011);
    ASSERT_NE(wall, nullptr);
    m_Menu->Open(wall, 100000);
    ASSERT_EQ(Offered(), (std::vector<int32_t>{5}));
    // One press is enough: with a single open side there is nothing to choose, so no arrow has to
    // be clicked. The menu closes itself after building and gives the slow motion back, with no
    // Close called here.
    m_Menu->OnCard0Clicked();
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(wall->trap));
    EXPECT_EQ(wall->trap->get_Direction(), 0);
    Advance(0.1);
    EXPECT_FALSE(m_Menu->IsOpen());
    EXPECT_FALSE(m_Flow->get_SlowMotion());
}

TEST_F(BuildMenuTest, SeveralOpenSidesShowTheirArrowsAndAnArrowBuildsFacingItsSide)
{
    ASSERT_TRUE(BuildBoard({"11111", "10101", "11111"}));
    m_Info->direction = true;
    Loadout({5});
    Tile* wall = WallWithMask(0b1100); // walls above and below, open left and right
    ASSERT_NE(wall, nullptr);
    m_Menu->Open(wall, 100000);
    // Two sides are open, so the press builds nothing yet. It keeps the kind in PendingKind and
    // shows the arrows of the open sides; the click on an arrow then builds that kind.
    m_Menu->OnCardClicked(0);
    EXPECT_EQ(m_Menu->PendingKind, 5);
    EXPECT_EQ(Arrows(), "1100");
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(wall->trap));
    m_Menu->OnDirection1Clicked();
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(wall->trap));
    EXPECT_EQ(wall->trap->get_Direction(), 1);

    // Over open floor every arrow shows.
    game::DataRepository::GetTrapInfo(TrapType(0))->direction = true;
    ASSERT_TRUE(BuildBoard({"00000", "00000", "00000"}));
    Loadout({0});
    m_Menu->Open(m_Board->GetTile(1, 2), 100000);
    m_Menu->OnCardClicked(0);
    EXPECT_EQ(Arrows(), "1111");

    // The next opening shows the ring without them, and so does the one
    // after its close.
    m_Menu->Open(m_Board->GetTile(1, 1), 100000);
    EXPECT_EQ(Arrows(), "0000");
    m_Menu->OnCardClicked(0);
    EXPECT_EQ(Arrows(), "1111");
    m_Menu->Close(true);
    Advance(0.2);
    m_Menu->Open(m_Board->GetTile(1, 3), 100000);
    EXPECT_EQ(Arrows(), "0000");
}

TEST_F(BuildMenuTest, APressBuildsWhenTheGoldCoversItAndTheSixthCardStillWorks)
{
    Loadout({0, 4, 7, 10, 11, 19});
    Tile* tile = m_Board->GetTile(2, 2);
    const int32_t price = game::DataRepository::GetTrapPrice(TrapType(19));
    m_Flow->gold = price - 1;
    m_Menu->Open(tile, m_Flow->gold);
    ASSERT_EQ(Offered().size(), 6u);
    EXPECT_EQ(Card(5)->primaryIcon->GetColor(), TavroEngine::Color(0.15f, 0.15f, 0.15f, 1.0f));
    // One gold short of kind 19 on the sixth card: the press neither builds nor closes, so the
    // player can wait for the gold with the menu up.
    m_Menu->OnCard5Clicked();
    EXPECT_TRUE(m_Menu->IsOpen());
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(tile->trap)) << "too little gold: nothing";

    // The build is paid from the flow's gold, while the colours follow the number passed to
    // RefreshPrices, so the test sets both.
    m_Flow->gold = price;
    m_Menu->RefreshPrices(price);
    EXPECT_EQ(Card(5)->primaryIcon->GetColor(), TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    // Reopened, the reused cards take the colours of the gold they open with.
    for (int32_t gold : {price - 1, price})
    {
        m_Menu->Close(true);
        m_Menu->Open(tile, gold);
        const float shade = gold < price ? 0.15f : 1.0f;
        EXPECT_EQ(Card(5)->primaryIcon->GetColor(), TavroEngine::Color(shade, shade, shade, 1.0f)) << gold;
        EXPECT_EQ(Card(5)->secondaryIcon->GetColor(), TavroEngine::Color(shade, shade, shade, 1.0f)) << gold;
        // Card 0 has a price of its own, so its shade is worked out from that and not taken over
        // from card 5.
        const float first = game::DataRepository::GetTrapPrice(TrapType(0)) > gold ? 0.15f : 1.0f;
        EXPECT_EQ(Card(0)->primaryIcon->GetColor(), TavroEngine::Color(first, first, first, 1.0f)) << gold;
    }
    // Kind 19 gets its prefab just before the press that really builds it. The loop ended with the
    // menu opened at the price, and the flow holds exactly that amount, so the build leaves 0.
    m_Library->trapPrefabs->Data()[19] = m_TrapPrefab;
    m_Menu->OnCard5Clicked();
    EXPECT_TRUE(TavroEngine::Object::op_Implicit(tile->trap));
    EXPECT_EQ(m_Flow->get_Gold(), 0);
}

TEST_F(BuildMenuTest, OpeningAsksForSlowMotionAndTheCameraAndClosingGivesThemBack)
{
    Loadout({0});
    Tile* tile = m_Board->GetTile(3, 3);
    const int32_t refreshes = m_BuildHud->toggleRefreshes;
    m_Menu->Open(tile, 100000);
    EXPECT_TRUE(m_Flow->get_SlowMotion());
    EXPECT_GT(m_BuildHud->toggleRefreshes, refreshes);
    EXPECT_TRUE(m_Camera->get_IsMoving());
    Advance(0.4);
    EXPECT_TRUE(game::FieldCamera::IsUiOpen());
    m_Menu->Close(true);
    // Slow motion goes back with the call to Close, ahead of the fades; the menu itself is hidden
    // later, within the next 0.1 seconds.
    EXPECT_FALSE(m_Flow->get_SlowMotion());
    EXPECT_TRUE(m_Menu->IsOpen()) << "the close runs its fades first";
    Advance(0.1);
    EXPECT_FALSE(m_Menu->IsOpen());
    EXPECT_FLOAT_EQ(m_Menu->cardRoot->get_localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(m_Menu->anchor->get_localScale().x, 1.0f);
}

// An opening refreshes the speed toggle of the stage's HUD once, and of the
// flow's own HUD once where that is another one; with the stage settled the
// speed stays and the stage's HUD is still refreshed.
TEST_F(BuildMenuTest, AnOpeningRefreshesEachHudsSpeedToggleOnce)
{
    Loadout({0});
    auto* other = MakeGameObject("OtherHud")->AddComponent<GameTests::BuildUiHud>();
    struct Case
    {
        const char* name;
        game::HudController* flowHud;
        bool ended;
        int32_t stageRefreshes, otherRefreshes;
    };
    const Case cases[] = {
        {"the flow's HUD is the stage's", m_BuildHud, false, 1, 0},
        {"the flow has none of its own", nullptr, false, 1, 0},
        {"the flow has another", other, false, 1, 1},
        {"the stage is settled", m_BuildHud, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        game::HudController::Instance = m_BuildHud; // a newer HUD takes it as it starts
        // With null here the stage's HUD is still refreshed through Instance. Where both are the
        // same object it has to count once and not twice.
        m_Flow->hud = c.flowHud;
        m_Flow->stageEnded = c.ended;
        // Both counters run on from case to case, so the differences are checked and not the
        // totals.
        const int32_t stage = m_BuildHud->toggleRefreshes, before = other->toggleRefreshes;
        m_Menu->Open(m_Board->GetTile(3, 3), 100000);
        ASSERT_TRUE(m_Menu->IsOpen()) << c.name;
        EXPECT_EQ(m_BuildHud->toggleRefreshes - stage, c.stageRefreshes) << c.name;
        EXPECT_EQ(other->toggleRefreshes - before, c.otherRefreshes) << c.name;
        EXPECT_EQ(m_Flow->get_SlowMotion(), !c.ended) << c.name;
        m_Menu->Close(true);
        Advance(0.2);
    }
    m_Flow->hud = nullptr;
    m_Flow->stageEnded = false;
}

TEST_F(BuildMenuTest, OpeningRightAfterACloseIsNotHiddenByTheCloseStillPending)
{
    Loadout({0, 4});
    m_Menu->Open(m_Board->GetTile(1, 1), 100000);
    Advance(0.3);
    m_Menu->Close(true);
    // 0.03 seconds is too short for the close to hide the menu. The 0.3 after the reopening run
    // well past that point, so a hide still pending would have closed the menu by then.
    Advance(0.03);
    m_Menu->Open(m_Board->GetTile(2, 2), 100000);
    Advance(0.3);
    EXPECT_TRUE(m_Menu->IsOpen());
    EXPECT_TRUE(m_Flow->get_SlowMotion());
    EXPECT_FLOAT_EQ(m_Menu->cardRoot->get_localScale().x, 1.0f) << "the close's shrink was dropped";
    EXPECT_NEAR(m_Menu->backdrop->GetColor().a, 0.6f, 1e-5f);
}

// The cards' eases start from the scale a card stands at, whether the last
// ease wrote it or it came with the card: a close in mid-growth shrinks from
// there, and an opening in mid-shrink grows from there.
TEST_F(BuildMenuTest, ACardsEaseStartsFromTheScaleItStandsAt)
{
    Loadout({0, 4});
    Tile* tile = m_Board->GetTile(2, 2);
    m_Menu->Open(tile, 100000);
    ASSERT_TRUE(m_Menu->IsOpen());
    const float start = Card(0)->get_transform()->get_localScale().x;
    EXPECT_EQ(m_Menu->cardScales->From(0), start) << "the first opening asks the card";
    // A third of the 0.3 second ease: the sine of 30 degrees is 0.5, so the card is about halfway
    // from its start to 1.5. The close has to begin there and not at 1.5.
    Advance(0.1);
    const float grown = Card(0)->get_transform()->get_localScale().x;
    ASSERT_GT(grown, start);
    ASSERT_LT(grown, 1.5f);
    m_Menu->Close(true);
    EXPECT_EQ(m_Menu->cardScales->From(0), grown);
    // Stops in mid-shrink, so the reopening gets a start that neither a finished close nor a
    // finished opening would give.
    Advance(0.03);
    const float shrunk = Card(0)->get_transform()->get_localScale().x;
    ASSERT_LT(shrunk, grown);
    ASSERT_GT(shrunk, 0.0f);
    m_Menu->Open(tile, 100000);
    EXPECT_EQ(m_Menu->cardScales->From(0), shrunk);
    Advance(0.4);
    EXPECT_FLOAT_EQ(Card(0)->get_transform()->get_localScale().x, 1.5f);
    // Hidden after its short delay, the menu leaves a card where its shrink
    // had brought it.
    m_Menu->Close(true);
    Advance(0.4);
    EXPECT_FALSE(m_Menu->IsOpen());
    const float hidden = Card(0)->get_transform()->get_localScale().x;
    EXPECT_LT(hidden, 1.5f);
    m_Menu->Open(tile, 100000);
    EXPECT_EQ(m_Menu->cardScales->From(0), hidden);
}

// The ring's cards ease in one step a frame, yet each as an ease of its own
// would: cards standing at different scales (two shrinking from a close,
// two just made) each start from theirs and all reach the end together.
TEST_F(BuildMenuTest, CardsAtDifferentScalesEachEaseFromTheirOwnAndEndTogether)
{
    Loadout({0, 4});
    Tile* tile = m_Board->GetTile(2, 2);
    m_Menu->Open(tile, 100000);
    Advance(0.1);
    m_Menu->Close(true);
    Advance(0.03);
    const float shrunk = Card(0)->get_transform()->get_localScale().x;
    ASSERT_GT(shrunk, 0.0f);
    ASSERT_LT(shrunk, 1.5f);
    // The load-out grows from two kinds to four: cards 0 and 1 are reused in mid-shrink, 2 and 3
    // are made for this opening.
    Loadout({0, 4, 7, 10});
    m_Menu->Open(tile, 100000);
    ASSERT_EQ(m_Menu->cards->get_Count(), 4);
    const float made = Card(3)->get_transform()->get_localScale().x;
    // If the two scales were equal, an ease with one start for the whole ring would pass as well.
    ASSERT_NE(made, shrunk);
    const float starts[] = {shrunk, shrunk, made, made};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_Menu->cardScales->From(i), starts[i]) << "card " << i;
    // 40 frames of 0.01 make 0.4 seconds, so the last ones lie past the end of the 0.3 second
    // ease, where the scale has to be exactly 1.5.
    for (int frame = 0; frame < 40; ++frame)
    {
        Advance(0.01);
        // Read from the ease itself, so the expected scale doesn't depend on how Advance cuts the
        // time into frames.
        const float elapsed = m_Menu->cardScales->elapsed;
        for (int32_t i = 0; i < 4; ++i)
        {
            // The way from the start to 1.5, times a sine. At 0.15 of 0.3 the sine is 0.707, so a
            // start of 0.5 gives 0.5 + 1.0 * 0.707 = 1.207. The comparison is exact, so a rewrite
            // of the ease that rounds differently fails here.
            const float expected =
                elapsed <= 0.3f ? starts[i] - (starts[i] - 1.5f) * std::sin(elapsed / 0.3f * game::kHalfPi)
                                : 1.5f;
            ASSERT_EQ(Card(i)->get_transform()->get_localScale().x, expected)
                << "card " << i << " frame " << frame;
        }
    }
    // Ended together, the cards shrink from one scale again.
    m_Menu->Close(true);
    // All cards now stand at 1.5, so the ring is back to one shared start, and From gives it for
    // card 3 too.
    EXPECT_TRUE(m_Menu->cardScales->sharedStart);
    EXPECT_EQ(m_Menu->cardScales->From(3), 1.5f);
}

TEST_F(BuildMenuTest, AMenuThatStaysClosedCompletesNoTutorialStep)
{
    game::TutorialController::currentStep = 14;
    Loadout({5}); // a wall kind: nothing on open floor
    m_Menu->Open(m_Board->GetTile(2, 2), 100000);
    EXPECT_FALSE(m_Menu->IsOpen());
    EXPECT_EQ(game::TutorialController::GetCurrentStep(), 14) << "a menu that stays closed completes no step";
}

TEST_F(BuildMenuTest, AnOpeningCompletesTheTutorialsOpeningStepThatIsCurrentAndNoOther)
{
    // Step 14 or 11 current: it completes and the next begins; any other
    // step stands.
    Loadout({0});
    // 12 stays 12 although 11 leads to it: an opening moves the tutorial on by one step at most.
    // The step is set directly, so each pair stands on its own.
    for (auto [current, after] : {std::pair{14, 15}, {11, 12}, {12, 12}, {13, 13}, {15, 15}, {10, 10}})
    {
        game::TutorialController::currentStep = current;
        m_Menu->Open(m_Board->GetTile(2, 2), 100000);
        ASSERT_TRUE(m_Menu->IsOpen());
        EXPECT_EQ(game::TutorialController::GetCurrentStep(), after) << "from step " << current;
        m_Menu->Close(true);
    }
}

TEST_F(BuildMenuTest, ATileWithATrapOffersItsSaleThroughTheTrapPanel)
{
    // Kind 5 is what brings the menu up here. Kind 0 alone, a floor kind, would offer nothing over
    // the trap and leave the menu and its sell button hidden.
    Loadout({0, 5}); // a tile holding a trap takes the wall kinds
    game::Trap* trap = Place(2, 2);
    ASSERT_NE(trap, nullptr);
    Tile* tile = m_Board->GetTile(2, 2);
    m_Menu->Open(tile, 100000);
    ASSERT_TRUE(m_Menu->IsOpen());
    EXPECT_TRUE(m_Menu->sellOption->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Menu->sellOption->get_ActionKey(), -1);
    // The press goes through the trap panel, which ends up holding the tile's trap and is asked
    // for the option with the button's key, -1.
    m_Menu->OnSellClicked();
    EXPECT_EQ(m_Panel->GetTrap(), trap);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"option -1 without tier"}));
}

TEST_F(BuildMenuTest, TheMenuStandsWhereItsTileShowsAtTheZoom)
{
    Loadout({0});
    Tile* tile = m_Board->GetTile(1, 3);
    m_Menu->Open(tile, 100000);
    // Zoom and view change after the opening, so UpdateScreenPosition has to work from the present
    // ones. A tile at x 1.0 would land at 2.0 * (1.0 - 0.5) = 1.0. The anchor isn't scaled and
    // keeps the tile's own coordinates.
    m_Camera->SetZoom(2.0f);
    m_View->set_localPosition(Vector3(0.5f, 0.25f, -10.0f));
    m_Menu->UpdateScreenPosition();
    const Vector3 at = m_Menu->get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, 2.0f * (tile->get_X() - 0.5f), 1e-5f);
    EXPECT_NEAR(at.y, 2.0f * (tile->get_Y() - 0.25f), 1e-5f);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    EXPECT_FLOAT_EQ(m_Menu->anchor->get_localPosition().x, tile->get_X());
    EXPECT_FLOAT_EQ(m_Menu->anchor->get_localPosition().y, tile->get_Y());
}

// Each opening and direction pick puts the anchor over its tile, at the
// menu's depth, whatever the openings before it left: another tile, a new
// depth, a replaced anchor, a reopening over the same tile.
TEST_F(BuildMenuTest, TheAnchorStandsOverEachOpeningsTileAtTheDepth)
{
    Loadout({0});
    auto expectOver = [this](Tile* tile, TavroEngine::Transform* anchor, const char* when)
    {
        const Vector3 at = anchor->get_localPosition();
        EXPECT_EQ(at.x, tile->get_X()) << when;
        EXPECT_EQ(at.y, tile->get_Y()) << when;
        EXPECT_EQ(at.z, m_Menu->Depth) << when;
    };
    Tile* first = m_Board->GetTile(1, 3);
    Tile* second = m_Board->GetTile(2, 1);
    m_Menu->Open(first, 100000);
    expectOver(first, m_Menu->anchor, "first opening");
    m_Menu->Close(true);
    m_Menu->Open(second, 100000);
    expectOver(second, m_Menu->anchor, "another tile");
    m_Menu->Close(true);
    Advance(0.2);
    m_Menu->Open(second, 100000);
    expectOver(second, m_Menu->anchor, "the same tile after a finished close");
    m_Menu->Depth = 2.5f;
    // The same tile as in the opening before, with the menu still open: the depth is the one thing
    // that differs, and it has to be enough to move the anchor.
    m_Menu->Open(second, 100000);
    expectOver(second, m_Menu->anchor, "a new depth");
    TavroEngine::Transform* old = m_Menu->anchor;
    // A new object with tile and depth unchanged: it hasn't been placed yet, so an opening that
    // went by the tile and depth alone would leave it where it was made.
    m_Menu->anchor = MakeGameObject("Anchor2", m_Menu->get_gameObject())->get_transform();
    m_Menu->Open(second, 100000);
    expectOver(second, m_Menu->anchor, "a replaced anchor");
    m_Menu->anchor = old;
    m_Menu->Open(second, 100000);
    expectOver(second, old, "the first anchor again");
    // The pick moves the anchor to the other tile without a call to Open. The opening after it is
    // over the same tile as the last Open and still has to move the anchor back.
    m_Menu->OpenDirectionPicker(first, 0);
    expectOver(first, old, "a direction pick");
    m_Menu->Open(second, 100000);
    expectOver(second, old, "an opening after the pick");
}

// An ease that alone scales its transform writes every axis of each scale it
// steps to, unless the transform stands at it on every axis already: a scale
// read from the transform (its x) is no such knowledge.
TEST_F(BuildMenuTest, ASoleScalersEaseLeavesItsTransformUniformAtEachScaleItSteps)
{
    TavroEngine::Transform* part = MakeGameObject("Part")->get_transform();
    auto* ease = pravik::New<game::MenuEase>();
    ease->soleScaler = true;
    auto expectScale = [part](float s, const char* when)
    {
        const Vector3 at = part->get_localScale();
        EXPECT_EQ(at.x, s) << when;
        EXPECT_EQ(at.y, s) << when;
        EXPECT_EQ(at.z, s) << when;
    };
    // x already equals the target of 0.5 while y and z don't. An ease that went by x alone would
    // skip the write and leave 2 and 3 standing.
    part->set_localScale(Vector3(0.5f, 2.0f, 3.0f));
    ease->Scale(part, 0.5f, 0.3f);
    ease->Step(0.1f);
    expectScale(0.5f, "an ease to the x it read");
    ease->Scale(part, 0.5f, 0.3f);
    ease->Step(0.1f);
    expectScale(0.5f, "the same ease again");
    // PopIn writes its first scale, 0, by itself: no Step comes before the check.
    ease->PopIn(part, 0.0f);
    expectScale(0.0f, "a pop-in's first step");
    ease->PopIn(part, 0.0f);
    expectScale(0.0f, "a pop-in over a scale it wrote");
    // Another transform's scale is read afresh; back on the first, so is its.
    TavroEngine::Transform* other = MakeGameObject("Other")->get_transform();
    other->set_localScale(Vector3(0.25f, 0.5f, 0.5f));
    // Again the target equals x but not y, now on a transform this ease hasn't written. What it
    // knew of the first one mustn't stand for this one.
    ease->Scale(other, 0.25f, 0.3f);
    ease->Step(0.1f);
    EXPECT_EQ(other->get_localScale().y, 0.25f) << "another transform";
    // The ease last wrote 0 here, and the scale has been changed from outside since. Coming back
    // from the other transform, it has to read this one afresh.
    part->set_localScale(Vector3(0.25f, 1.0f, 1.0f));
    ease->Scale(part, 0.25f, 0.3f);
    ease->Step(0.1f);
    expectScale(0.25f, "the first transform again");
}

} // namespace
} // namespace BuildMenuTests
