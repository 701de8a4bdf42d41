/*
 * Turns one option of a placed trap into an icon, a price text and a usable flag, then passes
 * clicks on it to the owning HUD. Setup has to run first: it stores the key, the tier, the price
 * and the flag that RefreshAffordability and OnClick read later. Being usable depends on upgrade
 * level and on the count of high tiers on the board, while the gold affects only the colours. A
 * null tier marks an option that is not an upgrade, and the key then picks between a new target
 * and the sale.
 */
#include "game/hud/TrapActionButton.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <string>

#include "game/board/FieldManager.h"
#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/HudController.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUpgrades.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Trap.h"
#include "game/waves/WaveController.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Color;

namespace
{
// A dark tint at full alpha, so an option that cannot be bought darkens instead of turning
// transparent.
const Color kGreyed(0.15f, 0.15f, 0.15f, 1.0f);

} // namespace

void TrapActionButton::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // kNoTrap marks a button that Setup has not yet given a trap kind.
    trapKind = kNoTrap;
}

int32_t TrapActionButton::RequiredLevel(int32_t tier)
{
    // Tier 1 needs level 5, tier 2 level 10 and tier 3 level 15; the cap of 3 keeps tier 4 at 15
    // as well.
    return std::min(tier, 3) * kLevelsPerTier;
}

int32_t TrapActionButton::TopTierLimit()
{
    // The division is in whole numbers: 8 announced waves give 9 / 10 + 1 = 1, 9 give 10 / 10 + 1
    // = 2, and 19 give 3. Without a live flow or wave controller the limit is that of normal play.
    GameFlowManager* flow = GameFlowManager::Instance;
    if (Live(flow) && Live(flow->waveController) && flow->waveController->endless)
        return (flow->waveController->get_WavesAnnounced() + 1) / 10 + 1;
    return 1;
}

void TrapActionButton::ShowIcon(String* name)
{
    // Both icons are required and go through NotNull, unlike the price texts, which ShowPrice
    // skips when they are not there.
    pravik::NotNull(icon)->SetSpriteByName(name);
    pravik::NotNull(secondIcon)->SetSpriteByName(name);
}

void TrapActionButton::ShowIcon(const char* name)
{
    ShowIcon(String::New(name));
}

void TrapActionButton::ShowPrice(String* text, float letterGap)
{
    if (Live(priceText))
    {
        priceText->SetLetterGap(letterGap);
        priceText->SetText(text);
    }
    if (Live(secondPriceText))
    {
        secondPriceText->SetLetterGap(letterGap);
        secondPriceText->SetText(text);
    }
}

void TrapActionButton::Setup(int32_t kind, int32_t key, TrapTierInfo* tier, Trap* trap)
{
    trapKind = kind;
    actionKey = key;
    tierInfo = tier;
    // Read for each key, the sale and the new target included, because RefreshAffordability
    // compares it with the gold whatever the key is.
    price = DataRepository::GetTrapTierPrice(TrapType(kind), key);
    if (tier != nullptr)
    {
        ShowIcon(tier->icon);
        if (Live(priceText))
            priceText->get_gameObject()->SetActive(true);
        ShowPrice(String::New(std::to_string(price)), kPriceLetterGap);
        usable = true;
        UserUpgrades* upgrades = UserDataManager::get_Upgrades();
        // Without upgrade data the level counts as 1, below the 5 that tier 1 needs, so the tiers
        // stay locked.
        const int32_t level = upgrades != nullptr ? upgrades->GetUpgradeLevel(TrapType(kind)) : 1;
        if (level < RequiredLevel(key))
            usable = false;
        else if (key > kLastOpenTier)
            usable =
                pravik::NotNull(FieldManager::Instance)->GetHighTierCount(TrapType(kind)) < TopTierLimit();
        // A locked tier keeps its icon but hides its price.
        if (Live(priceText))
            priceText->get_gameObject()->SetActive(usable);
        return;
    }
    usable = true;
    if (key == kRetarget)
    {
        ShowIcon(kRetargetSprite);
        if (Live(priceText))
            priceText->get_gameObject()->SetActive(false);
        return;
    }
    ShowIcon(kSellSprite);
    if (Live(priceText))
        priceText->get_gameObject()->SetActive(true);
    // The trap is needed for the sale alone, so callers may pass null for a tier or a new target.
    const int32_t refund = pravik::NotNull(trap)->GetSellValue();
    ShowPrice(TextLocalizer::Format(String::New(kSellKey), pravik::Box(refund)), 0.0f);
}

void TrapActionButton::RefreshAffordability(int32_t gold)
{
    // A price equal to the gold is affordable: at 120, a usable option is white with 120 gold and
    // grey with a red price with 119. A locked option stays grey however much gold there is.
    const bool affordable = usable && price <= gold;
    const Color iconColour = affordable ? Color::get_white() : kGreyed;
    pravik::NotNull(icon)->SetColor(iconColour);
    pravik::NotNull(secondIcon)->SetColor(iconColour);
    if (Live(priceText))
        priceText->SetColor(affordable ? Color::get_white() : Color::get_red());
}

void TrapActionButton::OnClick()
{
    // The gold is not tested here, so a usable option greyed for its price still reports its click
    // to the owner.
    if (Live(owner) && actionKey != 0 && usable)
        owner->OnTrapAction(actionKey, tierInfo);
}

namespace
{
// The access flags here are the ones the metadata reports; the class itself declares these fields
// public.
pravik::FieldInfo kButtonFields[] = {
    PRAVIK_FIELD(TrapActionButton, icon, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapActionButton, secondIcon, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapActionButton, priceText, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapActionButton, secondPriceText, pravik::kFieldPublic),
    PRAVIK_FIELD(TrapActionButton, actionKey, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapActionButton, tierInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapActionButton, trapKind, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapActionButton, price, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapActionButton, usable, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapActionButton, owner, pravik::kFieldPrivate),
    PRAVIK_FIELD(TrapActionButton, card, pravik::kFieldPrivate),
};
pravik::MethodInfo kButtonMethods[] = {
    PRAVIK_CTOR(TrapActionButton, kPublicMethod),
    PRAVIK_METHOD(TrapActionButton, Setup, kPublicMethod),
    PRAVIK_METHOD(TrapActionButton, RefreshAffordability, kPublicMethod),
    PRAVIK_METHOD(TrapActionButton, OnClick, kPublicMethod),
    PRAVIK_METHOD(TrapActionButton, OnHover, kPublicMethod),
    PRAVIK_METHOD(TrapActionButton, get_ActionKey, kAccessorMethod),
    PRAVIK_METHOD(TrapActionButton, get_TierInfo, kAccessorMethod),
    PRAVIK_METHOD(TrapActionButton, get_TrapKind, kAccessorMethod),
    PRAVIK_METHOD(TrapActionButton, get_Price, kAccessorMethod),
    PRAVIK_METHOD(TrapActionButton, get_Owner, kAccessorMethod),
    PRAVIK_METHOD(TrapActionButton, set_Owner, kAccessorMethod),
    PRAVIK_METHOD(TrapActionButton, get_Card, kAccessorMethod),
    PRAVIK_METHOD(TrapActionButton, set_Card, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TrapActionButton, {.image = kGameImage,
                                       .name = "TrapActionButton",
                                       .fields = kButtonFields,
                                       .methods = kButtonMethods});

} // namespace game
