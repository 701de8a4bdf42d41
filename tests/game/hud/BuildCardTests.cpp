// The build card: what each kind of item shows, the price colouring at and
// below the gold, the cooldown clip, the press that builds or opens a
// tooltip, the slot number from the card's name, the flash, and the menu
// card's level labels.
#include <gtest/gtest.h>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/hud/BuildCard.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dClippedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Rect.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/hud/BuildUiScene.h"

namespace BuildCardTests
{
namespace
{
using game::BuildCard;
using System::String;
using TavroEngine::Color;

// A trap card's icons and price are white once the gold reaches the price. One gold short of it,
// the icons go grey and the price red.
constexpr Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
constexpr Color kGrey(0.15f, 0.15f, 0.15f, 1.0f);
constexpr Color kRed(1.0f, 0.0f, 0.0f, 1.0f);

// Holds one card, made in SetUp with no owner, build tile or item, so a test sets just what its
// press or display needs. The sprite names a, b and c show as the indices 0, 1 and 2, which is how
// the tests tell the icon a card took.
class BuildCardTest : public BuildUiScene
{
protected:
    void SetUp() override
    {
        BuildUiScene::SetUp();
        m_Info->icon = String::New("b");
        m_Spell = pravik::New<game::SpellInfo>();
        m_Spell->icon = String::New("c");
        m_Spell->price = 40;
        game::DataRepository::Instance->spells->set_Item(game::SpellType(0), m_Spell);
        m_Bonus = pravik::New<game::BonusInfo>();
        m_Bonus->icon = String::New("b");
        game::DataRepository::Instance->bonuses->set_Item(game::BonusType(1), m_Bonus);
        m_Card = MakeCard<BuildCard>("card_3");
    }
    void TearDown() override
    {
        // The localizer's table and loaded flag are static, so texts set by UseTexts would
        // otherwise still stand in the next test.
        game::TextLocalizer::ResetForNewRun();
        BuildUiScene::TearDown();
    }
    // Builds the parts by hand under one holder and wires them into the fields, for BuildCard and
    // MenuBuildCard alike. The holder stands at (0.5, 1.0), and the tooltip tests expect positions
    // worked out from that. Start isn't called here, so a test that wants the slot number calls
    // it.
    template <typename T> T* MakeCard(const char* name)
    {
        TavroEngine::GameObject* holder = MakeGameObject(name);
        holder->get_transform()->set_position(TavroEngine::Vector3(0.5f, 1.0f, 0.0f));
        T* card = holder->AddComponent<T>();
        card->primaryIcon = Sprite("Icon", holder);
        card->secondaryIcon = Sprite("Shadow", holder);
        card->flashSprite = Sprite("Flash", holder);
        card->priceText = Text("Price", holder);
        card->secondPriceText = Text("PriceShadow", holder);
        card->cooldownIcon = Clipped("Cooldown", holder);
        card->secondCooldownIcon = Clipped("Cooldown2", holder);
        card->emptyTrapSpriteName = String::New("a");
        card->emptySpellSpriteName = String::New("a");
        card->emptySpellFrameSpriteName = String::New("c");
        return card;
    }
    game::px2dClippedSprite* Clipped(const char* name, TavroEngine::GameObject* parent)
    {
        TavroEngine::GameObject* made = Sprite(name, parent)->get_gameObject();
        // Sprite has already put a plain sprite on the object. It is destroyed immediately so that
        // the clipped one attached next doesn't share the object with it.
        TavroEngine::Object::DestroyImmediate(made->GetComponent<game::px2dBaseSprite>());
        return game::px2dBaseSprite::AttachSprite<game::px2dClippedSprite>(made, m_Collection, 0);
    }
    bool PriceShown() { return m_Card->priceText->get_gameObject()->get_activeSelf(); }
    std::string PriceText() { return String::ToUtf8(m_Card->priceText->GetText()); }
    void UseTexts(std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        auto* table = pravik::New<game::TextLocalizer::Table>();
        for (auto [key, text] : texts)
            table->set_Item(String::New(key), String::New(text));
        game::TextLocalizer::currentTable = table;
        game::TextLocalizer::loaded = true;
    }

    BuildCard* m_Card = nullptr;
    game::SpellInfo* m_Spell = nullptr;
    game::BonusInfo* m_Bonus = nullptr;
};

TEST_F(BuildCardTest, ATrapCardShowsItsIconAndPriceAndColoursByTheGold)
{
    const int32_t price = game::DataRepository::GetTrapPrice(game::TrapType(5));
    m_Card->SetTrap(5);
    EXPECT_EQ(m_Card->get_TrapIndex(), 5);
    // 8 and 2 are the indices for no spell and no bonus, so showing a trap leaves the other two
    // kinds empty.
    EXPECT_EQ(m_Card->get_SpellIndex(), 8);
    EXPECT_EQ(m_Card->get_BonusIndex(), 2);
    EXPECT_EQ(m_Card->primaryIcon->GetSpriteIndex(), 1);
    EXPECT_EQ(m_Card->secondaryIcon->GetSpriteIndex(), 1);
    EXPECT_TRUE(PriceShown());
    EXPECT_EQ(PriceText(), std::to_string(price));
    EXPECT_EQ(String::ToUtf8(m_Card->secondPriceText->GetText()), std::to_string(price));

    struct Case
    {
        int32_t gold;
        Color icon;
        Color text;
    };
    // The edge is inclusive: gold equal to the price already gives white. The last case drops to 0
    // after two white ones, so a colour left over from the case before would show.
    for (const Case& c : {Case{price - 1, kGrey, kRed}, Case{price, kWhite, kWhite},
                          Case{price + 50, kWhite, kWhite}, Case{0, kGrey, kRed}})
    {
        m_Card->RefreshPrice(c.gold);
        EXPECT_EQ(m_Card->primaryIcon->GetColor(), c.icon) << c.gold;
        EXPECT_EQ(m_Card->secondaryIcon->GetColor(), c.icon) << c.gold;
        EXPECT_EQ(m_Card->priceText->GetColor(), c.text) << c.gold;
    }
}

TEST_F(BuildCardTest, ThePriceTextIsWrittenOnlyBySetTrapWhileTheColourFollowsTheCurrentPrice)
{
    const int32_t price = game::DataRepository::GetTrapPrice(game::TrapType(5));
    m_Card->SetTrap(5);
    // Doubling the record's price changes what the repository answers but not the text SetTrap
    // wrote earlier. The gold passed below is the old price, which falls short of the raised one,
    // so the icon turns grey.
    m_Info->price *= 2;
    const int32_t raised = game::DataRepository::GetTrapPrice(game::TrapType(5));
    ASSERT_GT(raised, price);
    m_Card->RefreshPrice(price);
    EXPECT_EQ(m_Card->primaryIcon->GetColor(), kGrey);
    EXPECT_EQ(PriceText(), std::to_string(price));
    // Setting the same kind again writes the raised price and drops the grey without regard to the
    // gold, so a caller that wants the right colour has to refresh after SetTrap.
    m_Card->SetTrap(5);
    EXPECT_EQ(PriceText(), std::to_string(raised));
    EXPECT_EQ(m_Card->primaryIcon->GetColor(), kWhite) << "showing an item resets the colours";
}

TEST_F(BuildCardTest, EmptySpellAndBonusCardsHideThePriceAndAreNeverColoured)
{
    m_Card->SetTrap(5);
    // Greys the card first, so the white found after SetTrap(24), the value for no trap, comes
    // from the reset and not from a card that was never coloured.
    m_Card->RefreshPrice(0);
    m_Card->SetTrap(24);
    EXPECT_FALSE(PriceShown());
    EXPECT_EQ(m_Card->primaryIcon->GetSpriteIndex(), 0);
    EXPECT_EQ(m_Card->primaryIcon->GetColor(), kWhite);
    m_Card->RefreshPrice(0);
    EXPECT_EQ(m_Card->primaryIcon->GetColor(), kWhite);

    // Showing a spell sets the trap index back to 24 and brings back the price the empty trap had
    // hidden. The spell costs 40 and the refresh below passes 0 gold, yet the icon stays white.
    m_Card->SetSpell(0);
    EXPECT_EQ(m_Card->get_TrapIndex(), 24);
    EXPECT_TRUE(PriceShown());
    EXPECT_EQ(PriceText(), std::to_string(m_Spell->price));
    EXPECT_EQ(m_Card->cooldownIcon->GetSpriteIndex(), 2);
    EXPECT_EQ(m_Card->secondCooldownIcon->GetSpriteIndex(), 2);
    m_Card->RefreshPrice(0);
    EXPECT_EQ(m_Card->primaryIcon->GetColor(), kWhite);

    m_Card->SetSpell(8);
    EXPECT_FALSE(PriceShown());
    EXPECT_EQ(m_Card->flashSprite->GetSpriteIndex(), 2) << "the empty-spell frame";

    // Starts from a trap with a visible price, so SetBonus has a price to hide and a trap index to
    // clear.
    m_Card->SetTrap(5);
    m_Card->SetBonus(1);
    EXPECT_FALSE(PriceShown());
    EXPECT_EQ(m_Card->get_TrapIndex(), 24);
    EXPECT_EQ(m_Card->get_SpellIndex(), 8);
    EXPECT_EQ(m_Card->get_BonusIndex(), 1);
    EXPECT_EQ(m_Card->cooldownIcon->GetSpriteIndex(), 1);
    m_Card->SetBonus(2);
    EXPECT_EQ(m_Card->primaryIcon->GetSpriteIndex(), 0);
}

TEST_F(BuildCardTest, TheCooldownFillIsClampedIntoTheClipRectangle)
{
    // The first pair fixes the list's type and the braces after it convert to it. A fill below 0
    // ends at 0 and one above 1 at 1; it moves the clip's y and leaves x, width and height alone.
    for (auto [fill, y] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}})
    {
        m_Card->SetCooldownFill(fill);
        for (game::px2dClippedSprite* icon : {m_Card->cooldownIcon, m_Card->secondCooldownIcon})
        {
            const TavroEngine::Rect clip = icon->GetClipRect();
            EXPECT_FLOAT_EQ(clip.x, 0.0f) << fill;
            EXPECT_FLOAT_EQ(clip.y, y) << fill;
            EXPECT_FLOAT_EQ(clip.width, 1.0f) << fill;
            EXPECT_FLOAT_EQ(clip.height, 1.0f) << fill;
        }
    }
    m_Card->cooldownIcon = nullptr;
    m_Card->secondCooldownIcon = nullptr;
    m_Card->SetCooldownFill(0.5f); // a card without cooldown icons skips them
}

TEST_F(BuildCardTest, APressBuildsATrapCardOnItsTileThroughTheOwner)
{
    game::Tile* tile = m_Board->GetTile(2, 3);
    m_Card->SetTrap(5);
    m_Card->set_BuildTile(tile);
    m_Card->OnPress();
    EXPECT_TRUE(Calls().empty()) << "a card without an owner does nothing";

    m_Card->SetOwner(m_BuildHud);
    m_Card->OnPress();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], "build 5 at 2,3");

    // The record grows from press to press, so it is cleared first. Owner and tile stay set, which
    // leaves the spell as the one reason this press records nothing.
    Calls().clear();
    m_Card->SetSpell(0);
    m_Card->OnPress();
    EXPECT_TRUE(Calls().empty()) << "a spell card only shows information";
}

TEST_F(BuildCardTest, AnInformationCardOpensItsTooltipAboveTheCard)
{
    m_Card->SetOwner(m_BuildHud);
    // With this set, a press opens a tooltip where it would have built. The tooltip stands 0.16
    // above the card: 1.0 gives 1.16.
    m_Card->set_ShowsInfo(true);
    m_Card->SetSpell(0);
    m_Card->OnPress();
    m_Card->SetTrap(5);
    m_Card->OnPress();
    // Three presses leave two records: an empty trap card opens no tooltip, and the ticket stays
    // at 2 as the second tooltip left it.
    m_Card->SetTrap(24);
    m_Card->OnPress();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"spell tooltip 0 at 0.50,1.16", "trap tooltip 5 at 0.50,1.16"}));
    EXPECT_EQ(m_Card->tooltipTicket, 2);
}

TEST_F(BuildCardTest, TheFreeBarricadeTooltipTakesThePluralSuffixFromTwo)
{
    // {0} takes the count and {1} the suffix, which is empty for 0 and 1 and "s" from 2 on.
    UseTexts({{BuildCard::kFreeBarricadeKey, "{0} free barricade{1}"}, {BuildCard::kPluralSuffixKey, "s"}});
    m_Card->SetOwner(m_BuildHud);
    m_Card->set_ShowsInfo(true);
    m_Card->set_ShowsFreeBarricades(true);
    m_Card->SetTrap(2);
    for (int32_t count : {0, 1, 2, 5})
    {
        m_Flow->freeBarricades = count;
        m_Card->OnPress();
    }
    const std::string title = std::string("text tooltip ") + BuildCard::kFreeBarricadeTitle;
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           title + " | 0 free barricade | 1 at 0.50,1.16",
                           title + " | 1 free barricade | 1 at 0.50,1.16",
                           title + " | 2 free barricades | 1 at 0.50,1.16",
                           title + " | 5 free barricades | 1 at 0.50,1.16",
                       }));
}

TEST_F(BuildCardTest, TheSlotNumberComesFromTheNameAndANameWithoutOneGivesSlotZero)
{
    m_Card->Start();
    EXPECT_EQ(m_Card->get_SlotNumber(), 3);
    // No underscore, no number after it, and nothing after it at all: each name ends in slot 0
    // with one log line. The catcher is made afresh for each name, so counts don't carry over.
    for (const char* name : {"card", "card_x", "card_"})
    {
        LogCatcher log;
        BuildCard* card = MakeCard<BuildCard>(name);
        card->Start();
        EXPECT_EQ(card->get_SlotNumber(), 0) << name;
        EXPECT_EQ(log.Count("slot 0"), 1) << name;
    }
}

TEST_F(BuildCardTest, TheFlashRisesInATenthAndFallsOverThreeTenthsOnGameTime)
{
    m_Card->Flash();
    // Flash has already taken a first step of 0.02 seconds when it returns. The sine is applied
    // twice: 0.02 of 0.1 gives sin(0.314) = 0.309, and sin(0.309 * 1.57) is about 0.466.
    EXPECT_NEAR(m_Card->flashSprite->GetColor().a, std::sin(std::sin(0.02f / 0.1f * 1.57f) * 1.57f), 1e-5f);
    // 0.08 more completes the tenth and reaches the peak, 0.15 more is half of the fall, and the
    // last 0.2 runs past its end. The red channel is still 1 there: the flash moves alpha.
    Advance(0.08);
    EXPECT_NEAR(m_Card->flashSprite->GetColor().a, 1.0f, 1e-3f);
    Advance(0.15);
    const float falling = m_Card->flashSprite->GetColor().a;
    EXPECT_GT(falling, 0.1f);
    EXPECT_LT(falling, 1.0f);
    Advance(0.2);
    EXPECT_NEAR(m_Card->flashSprite->GetColor().a, 0.0f, 1e-5f);
    EXPECT_EQ(m_Card->flashSprite->GetColor().r, 1.0f);
}

TEST_F(BuildCardTest, AMenuCardShowsItsLevelOnEveryLabelAndHidesOnlyTheFirstForZero)
{
    auto* card = MakeCard<game::MenuBuildCard>("menu_1");
    // Two labels, because SetLevel treats them differently at 0: the first is switched off, the
    // second stays on with the old level.
    card->levelLabels = pravik::Array<game::px2dTextMesh*>::New({Text("Level"), Text("LevelShadow")});
    card->SetLevel(4);
    EXPECT_TRUE(card->levelLabels->Data()[0]->get_gameObject()->get_activeSelf());
    EXPECT_EQ(String::ToUtf8(card->levelLabels->Data()[0]->GetText()), "4");
    EXPECT_EQ(String::ToUtf8(card->levelLabels->Data()[1]->GetText()), "4");
    card->SetLevel(0);
    EXPECT_FALSE(card->levelLabels->Data()[0]->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(card->levelLabels->Data()[1]->get_gameObject()->get_activeSelf());
    EXPECT_EQ(String::ToUtf8(card->levelLabels->Data()[0]->GetText()), "4") << "the texts are kept";

    card->SetSelected(true); // no marker: nothing
    card->selectionMarker = Sprite("Marker");
    card->SetSelected(false);
    EXPECT_FALSE(card->selectionMarker->get_gameObject()->get_activeSelf());
    card->SetSelected(true);
    EXPECT_TRUE(card->selectionMarker->get_gameObject()->get_activeSelf());
}

} // namespace
} // namespace BuildCardTests
