// The trap loadout screen: a trap card fills the first free slot (an empty
// slot in the middle before the list grows) and never adds a kind twice; a
// slot card empties its slot; a picked spell is only stored by the start,
// which keeps the filled slots in order and saves.
#include <gtest/gtest.h>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/hud/BuildCard.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/screens/LoadoutSlotCard.h"
#include "game/screens/TrapLoadoutPanel.h"
#include "managed/engine/core/GameObject.h"
#include "tests/game/flow/FlowScene.h"
#include "tests/game/hud/BuildUiScene.h"

namespace TrapLoadoutTests
{
namespace
{
using game::BuildCard;
using game::TrapLoadoutPanel;
using game::TrapType;
using Loadout = game::UserUnlocks::Loadout;

class TrapLoadoutScene : public BuildUiScene
{
protected:
    void SetUp() override
    {
        SetPlayerPrefsStore(&m_Preferences);
        BuildUiScene::SetUp();
        m_Info->icon = System::String::New("b");
        auto* spell = pravik::New<game::SpellInfo>();
        spell->icon = System::String::New("c");
        game::DataRepository::Instance->spells->set_Item(game::SpellType(2), spell);
        m_Panel = MakeGameObject("Loadout")->AddComponent<TrapLoadoutPanel>();
        m_Panel->slotCards = Cards(4);
        m_Panel->spellSlotCards = Cards(1);
        m_Panel->trapCards = Cards(3);
        m_Panel->spellCards = Cards(3);
        for (int i = 0; i < 3; ++i)
            (*m_Panel->trapCards)[i]->SetTrap(5);
        (*m_Panel->spellCards)[2]->SetSpell(2);
        m_Unlocks = game::UserDataManager::get_Unlocks();
        m_Unlocks->set_SlotCount(4);
        m_Unlocks->set_SelectedSpell(8);
    }

    template <typename T = BuildCard> T* Card()
    {
        TavroEngine::GameObject* holder = MakeGameObject("card");
        auto* card = holder->AddComponent<T>();
        card->primaryIcon = Sprite("Icon", holder);
        card->secondaryIcon = Sprite("Shadow", holder);
        card->flashSprite = Sprite("Flash", holder);
        card->priceText = Text("Price", holder);
        card->secondPriceText = Text("PriceShadow", holder);
        card->emptyTrapSpriteName = System::String::New("a");
        card->emptySpellSpriteName = System::String::New("a");
        card->emptySpellFrameSpriteName = System::String::New("c");
        return card;
    }
    pravik::Array<BuildCard*>* Cards(int count)
    {
        auto* cards = pravik::Array<BuildCard*>::New(uint32_t(count));
        for (int i = 0; i < count; ++i)
            (*cards)[i] = Card();
        return cards;
    }
    // The list as stored: padded with 24 to the slot count, or, `asIs`,
    // as saved before the slots grew.
    void SetLoadout(std::initializer_list<int32_t> kinds, bool asIs = false)
    {
        auto* list = pravik::New<Loadout>();
        for (int32_t kind : kinds)
            list->Add(TrapType(kind));
        if (asIs)
            m_Unlocks->loadout = list;
        else
            m_Unlocks->set_Loadout(list);
    }
    std::vector<int32_t> Kinds()
    {
        std::vector<int32_t> kinds;
        for (TrapType kind : *m_Unlocks->GetLoadout())
            kinds.push_back(int32_t(kind));
        return kinds;
    }

    void TearDown() override
    {
        BuildUiScene::TearDown();
        SetPlayerPrefsStore(nullptr);
    }

    TypedMemoryPreferences m_Preferences;
    TrapLoadoutPanel* m_Panel = nullptr;
    game::UserUnlocks* m_Unlocks = nullptr;
};

TEST_F(TrapLoadoutScene, ATrapFillsTheFirstEmptySlotAndNeverTwice)
{
    SetLoadout({3, 24, 4});
    m_Panel->AddTrap(0); // kind 5 into the empty middle slot
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 5, 4, 24}));
    EXPECT_EQ((*m_Panel->slotCards)[1]->get_TrapIndex(), 5);
    m_Panel->AddTrap(1); // already there: nothing
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 5, 4, 24}));
    SetLoadout({3, 4}, true);
    m_Panel->AddTrap(2); // the list grows into the third slot
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 4, 5}));
    SetLoadout({1, 3, 4, 6}); // every slot filled by others: no change
    m_Panel->AddTrap(0);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1, 3, 4, 6}));
}

TEST_F(TrapLoadoutScene, TheStartKeepsTheFilledSlotsInOrderAndStoresThePickedSpell)
{
    SetLoadout({3, 4, 6});
    m_Panel->ClearSlot(1);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 24, 6, 24}));
    EXPECT_EQ((*m_Panel->slotCards)[1]->get_TrapIndex(), 24);
    m_Panel->PickSpell(2);
    EXPECT_EQ(m_Unlocks->get_SelectedSpell(), 8); // not before the start
    EXPECT_EQ((*m_Panel->spellSlotCards)[0]->get_SpellIndex(), 2);
    m_Panel->StartStage();
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 6}));
    EXPECT_EQ(m_Unlocks->get_SelectedSpell(), 2);
    m_Panel->ClearSpell();
    EXPECT_EQ(m_Unlocks->get_SelectedSpell(), 8);
}

TEST_F(TrapLoadoutScene, ASlotCardEmptiesItsTrapSlotBelow10AndTheSpellSlotFrom10)
{
    SetLoadout({3, 5, 4});
    m_Unlocks->set_SelectedSpell(2);
    auto* trapSlot = Card<game::LoadoutSlotCard>();
    trapSlot->slotNumber = 1;
    trapSlot->OnPress(); // found the screen's menu on its own
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 24, 4, 24}));
    EXPECT_EQ((*m_Panel->slotCards)[1]->get_TrapIndex(), 24);
    EXPECT_EQ(m_Unlocks->get_SelectedSpell(), 2);
    auto* spellSlot = Card<game::LoadoutSlotCard>();
    spellSlot->slotNumber = 10;
    spellSlot->menu = m_Panel;
    static_cast<BuildCard*>(spellSlot)->OnPress(); // the card's press, through the base
    EXPECT_EQ(m_Unlocks->get_SelectedSpell(), 8);
    EXPECT_EQ((*m_Panel->spellSlotCards)[0]->get_SpellIndex(), 8);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 24, 4, 24}));
}

} // namespace
} // namespace TrapLoadoutTests
