/*
 * Fills a row with one card for each trap kind derived from a parent kind and keeps the prices on
 * those cards current. Show collects the kinds from the trap table, grows the card pool if needed,
 * then places and activates the cards it uses. The row's own active flag is the shown state that
 * IsShown, Hide and RefreshPrices work with.
 */
#include "game/hud/DerivedTrapBar.h"

#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/hud/BuildCard.h"
#include "game/hud/HudController.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

using TavroEngine::Vector3;

void DerivedTrapBar::Show(int32_t parentKind, int32_t gold, float x)
{
    if (parentKind == kNoTrap)
        return;
    // A parent without derived kinds leaves this list empty; the row is then still activated, with
    // its cards all switched off.
    auto* kinds = pravik::New<System::Collections::Generic::List<int32_t>>();
    if (auto* table = DataRepository::GetTrapTable())
        for (auto entry : *table)
            if (entry.value != nullptr && int32_t(entry.value->parentTrap) == parentKind)
                kinds->Add(int32_t(entry.key));
    if (cards == nullptr)
        cards = pravik::New<System::Collections::Generic::List<BuildCard*>>();
    // Makes only the cards that are lacking: with 2 in the pool and 5 kinds found, three are
    // instantiated. Parent and owner are set once, here, while the kind is set on every Show.
    while (cards->get_Count() < kinds->get_Count())
    {
        auto* made = pravik::As<TavroEngine::GameObject>(
            TavroEngine::Object::Instantiate(pravik::NotNull(cardPrefab)));
        BuildCard* card = pravik::NotNull(pravik::NotNull(made)->GetComponent<BuildCard>());
        card->get_transform()->set_parent(get_transform());
        card->SetOwner(owner);
        cards->Add(card);
    }
    // The row has to be active before RefreshPrices at the end, which returns at once for an
    // inactive row.
    get_gameObject()->SetActive(true);
    get_transform()->set_localPosition(Vector3(x, kRowHeight, 0.0f));
    const int32_t n = kinds->get_Count();
    for (int32_t i = 0; i < cards->get_Count(); ++i)
    {
        BuildCard* card = cards->get_Item(i);
        if (i >= n)
        {
            card->get_gameObject()->SetActive(false);
            continue;
        }
        // Centres the n cards on the row's origin: three cards stand at -0.3, 0 and 0.3, two at
        // -0.15 and 0.15.
        card->get_transform()->set_localPosition(
            Vector3(float(n - 1) * -kCardStep * 0.5f + float(i) * kCardStep, 0.0f, 0.0f));
        card->SetTrap(kinds->get_Item(i));
        card->get_gameObject()->SetActive(true);
    }
    RefreshPrices(gold);
}

void DerivedTrapBar::RefreshPrices(int32_t gold)
{
    // A hidden row can skip price changes because the next Show passes in the current gold.
    if (!get_gameObject()->get_activeSelf() || cards == nullptr)
        return;
    for (int32_t i = 0; i < cards->get_Count(); ++i)
        if (cards->get_Item(i)->get_gameObject()->get_activeSelf())
            cards->get_Item(i)->RefreshPrice(gold);
}

bool DerivedTrapBar::IsShown()
{
    return get_gameObject()->get_activeSelf();
}

void DerivedTrapBar::Hide()
{
    get_gameObject()->SetActive(false);
}

namespace
{
pravik::FieldInfo kDerivedTrapBarFields[] = {
    PRAVIK_FIELD(DerivedTrapBar, cardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(DerivedTrapBar, cards, pravik::kFieldPrivate),
    PRAVIK_FIELD(DerivedTrapBar, owner, pravik::kFieldPublic),
};
pravik::MethodInfo kDerivedTrapBarMethods[] = {
    PRAVIK_CTOR(DerivedTrapBar, kPublicMethod),
    PRAVIK_METHOD(DerivedTrapBar, Show, kPublicMethod),
    PRAVIK_METHOD(DerivedTrapBar, RefreshPrices, kPublicMethod),
    PRAVIK_METHOD(DerivedTrapBar, IsShown, kPublicMethod),
    PRAVIK_METHOD(DerivedTrapBar, Hide, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(DerivedTrapBar, {.image = kGameImage,
                                     .name = "DerivedTrapBar",
                                     .fields = kDerivedTrapBarFields,
                                     .methods = kDerivedTrapBarMethods});

} // namespace game
