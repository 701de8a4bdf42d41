/*
 * Lets the player edit the load-out in place: Setup lays out the cards and fills them from the
 * unlock data, the slot methods change one place at a time, and StartStage commits the result. The
 * trap list held by UserUnlocks is the shared state. Trap changes go straight into it and onto the
 * slot card of the same index, while a picked spell stays on its card until StartStage reads it.
 * kNoTrap and kNoSpell mark an empty place and also end the range of valid numbers. Setup has to
 * run first, because AddTrap and PickSpell read their choice back from the cards it filled.
 */
#include "game/screens/TrapLoadoutPanel.h"

#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/hud/BuildCard.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/types/GameUtil.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Vector3;

namespace
{
// Passes the unlock data through NotNull, so the callers below use the result without a test of
// their own.
UserUnlocks* Unlocks()
{
    return pravik::NotNull(UserDataManager::get_Unlocks());
}

// The available kinds: those with a record and no parent kind, ascending.
System::Collections::Generic::List<int32_t>* AvailableKinds()
{
    auto* kinds = pravik::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t kind = 0; kind < TrapLoadoutPanel::kNoTrap; ++kind)
    {
        // Starts at null for each kind, so a kind without a record is not judged by the record of
        // the kind before it. While there is no repository every kind is skipped and the list
        // comes back empty.
        TrapInfo* info = nullptr;
        if (DataRepository::Instance != nullptr)
            DataRepository::Instance->traps->TryGetValue(TrapType(kind), &info);
        if (info != nullptr && info->parentTrap == TrapType::None)
            kinds->Add(kind);
    }
    return kinds;
}
} // namespace

void TrapLoadoutPanel::Setup()
{
    // The results are dropped; the calls stand first because AvailableKinds reads
    // DataRepository::Instance directly and finds no kinds while it is null.
    DataRepository::get_Instance();
    UserDataManager::get_Instance();
    UserUnlocks* u = Unlocks();
    const int32_t n = u->GetSlotCount();
    UserUnlocks::Loadout* loadout = u->GetLoadout();
    // Shifts the start left by half a step for each slot, so the row grows evenly to both sides.
    // With 5 slots x is (1.5 + 0.5) * -0.5 + 1.35 = 0.35, the cards move by 0.35, 0.65 and so on
    // to 1.55, and x ends at 1.85 for the spell card. Translate adds to the position a card
    // already has, so a second Setup would move the cards again.
    float x = (float(n) * kSlotStep + 0.2f + 0.3f) * -0.5f + 1.35f;
    for (int32_t i = 0; i < int32_t(pravik::NotNull(slotCards)->Length()); ++i)
    {
        BuildCard* card = slotCards->Data()[i];
        if (i < n)
        {
            card->get_transform()->Translate(x, 0.0f, 0.0f);
            // The list may be missing or shorter than the slot count; the slots past its end show
            // as empty.
            const bool listed = loadout != nullptr && i < loadout->get_Count();
            card->SetTrap(listed ? int32_t(loadout->get_Item(i)) : kNoTrap);
            x += kSlotStep;
        }
        else
            card->get_gameObject()->SetActive(false);
    }
    if (spellSlotCards != nullptr)
        for (BuildCard* card : *spellSlotCards)
        {
            card->get_transform()->Translate(x + 0.2f, 0.0f, 0.0f);
            card->SetSpell(u->get_SelectedSpell());
        }
    auto* kinds = AvailableKinds();
    if (trapCards != nullptr)
        for (int32_t l = 0; l < int32_t(trapCards->Length()); ++l)
        {
            BuildCard* card = trapCards->Data()[l];
            // Ten cards to a row, filled left to right and then downwards: card 13 moves by 3 *
            // 0.24 = 0.72 across and 0.24 down.
            card->get_transform()->Translate(float(l % 10) * kGridStep, -float(l / 10) * kGridStep, 0.0f);
            // The grid card number is not the trap kind: kinds with a parent or without a record
            // are passed over, so the cards close up. AddTrap therefore asks the card for its
            // kind.
            if (l < kinds->get_Count())
                card->SetTrap(kinds->get_Item(l));
            else
                card->get_gameObject()->SetActive(false);
        }
    if (spellCards != nullptr)
        for (int32_t m = 0; m < int32_t(spellCards->Length()); ++m)
        {
            BuildCard* card = spellCards->Data()[m];
            card->get_transform()->Translate(float(m % 10) * kGridStep, -float(m / 10) * kGridStep, 0.0f);
            // Here the card number is the spell number itself, 0 to 7.
            if (m < kNoSpell)
                card->SetSpell(m);
            else
                card->get_gameObject()->SetActive(false);
        }
    BuildTrapRow();
}

void TrapLoadoutPanel::BuildTrapRow()
{
    if (!Object::op_Implicit(cardPrefab))
        return;
    // Unlike the grid, this row makes a card for each of the 24 kinds, without asking
    // AvailableKinds.
    for (int32_t i = 0; i < kNoTrap; ++i)
    {
        BuildCard* card = GameUtil::InstantiateAsChild<BuildCard>(cardPrefab, cardParent);
        if (card == nullptr)
            continue;
        card->get_transform()->set_localPosition(Vector3(float(i) * kSlotStep + 0.12f, 0.0f, 0.0f));
        // Adding 100 keeps the number at three digits, card_100 to card_123, so the names sort in
        // the order of the kinds.
        card->get_gameObject()->set_name(String::Format(kCardNamePattern, i + 100));
        card->SetTrap(i);
    }
    // The length is set to the value it already has, so whatever this brings about comes from the
    // setter itself.
    if (Object::op_Implicit(scrollArea))
        scrollArea->SetContentLength(scrollArea->get_ContentLength());
}

void TrapLoadoutPanel::ClearSlot(int32_t i)
{
    UserUnlocks::Loadout* loadout = pravik::NotNull(Unlocks()->GetLoadout());
    if (int32_t(loadout->get_Item(i)) == kNoTrap)
        return;
    // The empty marker replaces the kind instead of the entry being removed, so the later entries
    // keep their index and still match their slot cards.
    loadout->set_Item(i, TrapType(kNoTrap));
    (*pravik::NotNull(slotCards))[i]->SetTrap(kNoTrap);
}

void TrapLoadoutPanel::AddTrap(int32_t c)
{
    const int32_t k = (*pravik::NotNull(trapCards))[c]->get_TrapIndex();
    UserUnlocks* u = Unlocks();
    UserUnlocks::Loadout* loadout = u->GetLoadout();
    if (loadout == nullptr)
    {
        // A player without a list gets one here, and it is handed to the unlock data at once so
        // that the additions below land in the player's own list.
        loadout = pravik::New<UserUnlocks::Loadout>();
        u->set_Loadout(loadout);
    }
    const int32_t n = u->GetSlotCount();
    for (int32_t i = 0; i < n; ++i)
    {
        // The list can be shorter than the slot row. Reaching its end means slot i has no entry
        // yet, and this test must come before get_Item(i), which would read past the end.
        if (i == loadout->get_Count())
        {
            loadout->Add(TrapType(k));
            (*slotCards)[i]->SetTrap(k);
            return;
        }
        const int32_t held = int32_t(loadout->get_Item(i));
        if (held == k)
            return; // no duplicates
        if (held == kNoTrap)
        {
            loadout->set_Item(i, TrapType(k));
            (*slotCards)[i]->SetTrap(k);
            return;
        }
    }
}

void TrapLoadoutPanel::PickSpell(int32_t c)
{
    // Changes the card alone; StartStage copies the choice into the unlock data. ClearSpell, by
    // contrast, writes both at once.
    const int32_t spell = (*pravik::NotNull(spellCards))[c]->get_SpellIndex();
    (*pravik::NotNull(spellSlotCards))[0]->SetSpell(spell);
}

void TrapLoadoutPanel::ClearSpell()
{
    Unlocks()->set_SelectedSpell(kNoSpell);
    (*pravik::NotNull(spellSlotCards))[0]->SetSpell(kNoSpell);
}

void TrapLoadoutPanel::StartStage()
{
    UserUnlocks* u = Unlocks();
    UserUnlocks::Loadout* loadout = pravik::NotNull(u->GetLoadout());
    // The list is emptied and refilled as the same object, so its entries have to be copied out
    // first. Refilling drops the empty places and keeps the order: 3, 24, 7 becomes 3, 7.
    auto* copy = pravik::New<UserUnlocks::Loadout>();
    for (TrapType kind : *loadout)
        copy->Add(kind);
    loadout->Clear();
    for (TrapType kind : *copy)
        if (int32_t(kind) != kNoTrap)
            loadout->Add(kind);
    // The spell is taken over before Save, so that it is stored together with the tidied list, and
    // the scene changes only after that.
    u->set_SelectedSpell((*pravik::NotNull(spellSlotCards))[0]->get_SpellIndex());
    pravik::NotNull(UserDataManager::get_Instance())->Save();
    TavroEngine::Application::LoadSceneByName(String::New(kStageScene));
}

void TrapLoadoutPanel::ResetOffset()
{
    pravik::NotNull(offsetChild)->set_localPosition(Vector3(1.2f, 0.8f, -1.0f));
}

namespace
{
// A new public field or method of the panel is registered by adding it to these tables, which the
// class definition below takes in.
pravik::FieldInfo kLoadoutFields[] = {
    PRAVIK_FIELD(TrapLoadoutPanel, slotCards, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapLoadoutPanel, spellSlotCards, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapLoadoutPanel, trapCards, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapLoadoutPanel, spellCards, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapLoadoutPanel, offsetChild, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapLoadoutPanel, cardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapLoadoutPanel, scrollArea, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapLoadoutPanel, cardParent, pravik::kFieldPublic),
};
pravik::MethodInfo kLoadoutMethods[] = {
    PRAVIK_CTOR(TrapLoadoutPanel, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, Setup, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, ClearSlot, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, AddTrap, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, PickSpell, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, ClearSpell, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, StartStage, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, BuildTrapRow, kPublicMethod),
    PRAVIK_METHOD(TrapLoadoutPanel, ResetOffset, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TrapLoadoutPanel, {.image = kGameImage,
                                       .name = "TrapLoadoutPanel",
                                       .fields = kLoadoutFields,
                                       .methods = kLoadoutMethods});

} // namespace game
