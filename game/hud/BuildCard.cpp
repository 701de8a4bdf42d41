/*
 * Shows one trap, spell or bonus on a card and passes presses on to the card's owner. Each setter
 * clears the other two kinds, then goes through the shared helpers for icons, price and colours.
 * Those helpers remember the last price and the last coloured objects, so showing the same thing
 * again skips the repeated text and colour writes, and NoteShownChange moves the counters that
 * readers compare. Gold comes in as an argument: a caller passes it with SetTrapFor or through one
 * of the refresh calls. MenuBuildCard adds level labels and a selection marker, and sends clicks
 * to the load-out panel or the upgrade window.
 */
#include "game/hud/BuildCard.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <string>

#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/hud/LoadoutPanel.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dClippedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/windows/UpgradeWindow.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Rect.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/NumberFormat.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Vector3;

namespace
{
constexpr Color kBuildCardWhite(1.0f, 1.0f, 1.0f, 1.0f);
// The two shades of a card short of gold: nearly black icons and a red price.
constexpr Color kUnaffordableIcon(0.15f, 0.15f, 0.15f, 1.0f);
constexpr Color kUnaffordablePrice(1.0f, 0.0f, 0.0f, 1.0f);

// Plain digits without grouping: 1250 becomes "1250".
String* Decimal(int32_t value)
{
    return String::New(std::to_string(value));
}

// Works on a copy of the position, so the card itself does not move.
Vector3 Raised(TavroEngine::Component* card)
{
    Vector3 at = card->get_transform()->get_position();
    at.y += BuildCard::kTooltipRise;
    return at;
}
} // namespace

void BuildCard::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // Index 0 is a real item of each kind, so an empty card needs the none values here.
    trapIndex = kNoTrap;
    spellIndex = kNoSpell;
    bonusIndex = kNoBonus;
    tooltipTicket = -1;
    // Differs from a price of 0, so the first ShowPrice writes its text even for a free item.
    shownPrice = kNoPriceShown;
    emptyTrapSpriteName = String::New(kEmptyTrapSprite);
    emptySpellSpriteName = String::New(kEmptySpellSprite);
    emptySpellFrameSpriteName = String::New(kEmptySpellFrameSprite);
}

// The primary and secondary icons must be set; the cooldown icons are optional. Real spells and
// bonuses pass true for cooldownIcons, while traps and the empty cards pass false and leave those
// icons as they were.
void BuildCard::ShowOnIcons(String* spriteName, bool cooldownIcons)
{
    primaryIcon->SetSpriteByName(spriteName);
    secondaryIcon->SetSpriteByName(spriteName);
    if (!cooldownIcons)
        return;
    if (Live(cooldownIcon))
        cooldownIcon->SetSpriteByName(spriteName);
    if (Live(secondCooldownIcon))
        secondCooldownIcon->SetSpriteByName(spriteName);
}

// The cached object is tied to the text it was read from, so assigning another priceText causes a
// new lookup. It reads through priceText, so callers check that it is live first.
TavroEngine::GameObject* BuildCard::PriceTextObject()
{
    if (priceTextOwnerOf != priceText)
    {
        priceTextObject = priceText->get_gameObject();
        priceTextOwnerOf = priceText;
    }
    return priceTextObject;
}

// Counts as a change even when the price is the same, because the text's object may be switched on
// here.
void BuildCard::ShowPrice(int32_t price)
{
    NoteShownChange();
    // A card shown again mostly has its price showing: the read is the
    // cheaper call.
    if (Live(priceText))
        if (TavroEngine::GameObject* shown = PriceTextObject(); !shown->get_activeSelf())
            shown->SetActive(true);
    // A card shown again at the same price keeps its text.
    if (price == shownPrice)
        return;
    // Recorded even when the card has no price text, since ShowTrap and RefreshShownPrice colour
    // the icons from this value.
    shownPrice = price;
    String* text = Decimal(price);
    if (Live(priceText))
        priceText->SetText(text);
    if (Live(secondPriceText))
        secondPriceText->SetText(text);
}

void BuildCard::HidePrice()
{
    if (Live(priceText))
        PriceTextObject()->SetActive(false);
    // Forgetting the price makes the next ShowPrice write its text again, even for the same
    // number, and keeps RefreshShownPrice idle until then.
    shownPrice = kNoPriceShown;
    NoteShownChange();
}

// The early return needs the same state and the same three objects: an icon or text that was
// swapped since the last paint is coloured again. Both icons must be set; the price text may be
// missing.
void BuildCard::PaintCard(bool shortOfGold, Color icon, Color price)
{
    // Only the card colours its icons and price: the same shades again write
    // nothing.
    if ((shortOfGold ? colouredShort : colouredWhite) && colouredIcon == primaryIcon &&
        colouredShadow == secondaryIcon && colouredPrice == priceText)
        return;
    // Reached only when colours are really written, so a repeated paint leaves the change counters
    // alone.
    NoteShownChange();
    colouredWhite = !shortOfGold;
    colouredShort = shortOfGold;
    colouredIcon = primaryIcon;
    colouredShadow = secondaryIcon;
    colouredPrice = priceText;
    primaryIcon->SetColor(icon);
    secondaryIcon->SetColor(icon);
    if (Live(priceText))
        priceText->SetColor(price);
}

// Costs little on a card that is already white, so the setters call it freely.
void BuildCard::ResetColours()
{
    PaintCard(false, kBuildCardWhite, kBuildCardWhite);
}

// Leaves the card white whatever the price; RefreshShownPrice can colour it afterwards without
// another price lookup.
void BuildCard::SetTrap(int32_t index)
{
    ShowTrap(index, false, 0);
}

void BuildCard::SetTrapFor(int32_t index, int32_t gold)
{
    ShowTrap(index, true, gold);
}

// Passing the record saves the lookup by index. A null info falls back to that lookup.
void BuildCard::SetTrapFor(int32_t index, TrapInfo* info, int32_t gold)
{
    ShowTrap(index, true, gold, info);
}

// Common path of the three trap setters. gold counts only when againstGold is true, and known may
// be null.
void BuildCard::ShowTrap(int32_t index, bool againstGold, int32_t gold, TrapInfo* known)
{
    NoteShownChange();
    trapIndex = index;
    spellIndex = kNoSpell;
    bonusIndex = kNoBonus;
    spellInfo = nullptr;
    bonusInfo = nullptr;
    if (index == kNoTrap)
    {
        ResetColours();
        // Cleared so that the next real trap differs from trapInfo and gets its icons drawn over
        // the empty sprite.
        trapInfo = nullptr;
        ShowOnIcons(emptyTrapSpriteName, false);
        HidePrice();
        return;
    }
    TrapInfo* info = known != nullptr ? known : DataRepository::GetTrapInfo(TrapType(index));
    // Without a record the colours go back to white before the null check.
    if (info == nullptr)
        ResetColours();
    pravik::NotNull(info);
    // A card shown again for its kind (the build menu reuses its cards)
    // keeps its icons.
    if (info != trapInfo)
    {
        // Icons are redrawn only for a different record. This relies on SetSpell, SetBonus and the
        // empty case clearing trapInfo, or a trap shown after a spell would keep the spell's icon.
        trapInfo = info;
        ShowOnIcons(trapInfo->icon, false);
    }
    // Must come before the colouring, which reads shownPrice. With a price of 120 the card turns
    // grey and red at 100 gold and stays white at 120.
    ShowPrice(DataRepository::GetTrapPriceFor(TrapType(index), info));
    // Coloured once, for the gold where it is known: a card priced above it
    // never turns white in between.
    if (againstGold)
        ShowAffordability(shownPrice, gold);
    else
        ResetColours();
}

void BuildCard::SetSpell(int32_t index)
{
    NoteShownChange();
    spellIndex = index;
    trapIndex = kNoTrap;
    bonusIndex = kNoBonus;
    trapInfo = nullptr;
    bonusInfo = nullptr;
    // The card may still be grey from a trap above the gold. Spells are not coloured against gold,
    // so nothing later would turn it white.
    ResetColours();
    if (index == kNoSpell)
    {
        spellInfo = nullptr;
        ShowOnIcons(emptySpellSpriteName, false);
        flashSprite->SetSpriteByName(emptySpellFrameSpriteName);
        HidePrice();
        return;
    }
    // The record is set before its icon and price are read. Unlike a trap, a spell shown again has
    // its icons written again.
    spellInfo = pravik::NotNull(DataRepository::GetSpellInfo(SpellType(index)));
    ShowOnIcons(spellInfo->icon, true);
    ShowPrice(spellInfo->price);
}

// A bonus has no price here: the empty and the filled card both end in HidePrice.
void BuildCard::SetBonus(int32_t index)
{
    NoteShownChange();
    bonusIndex = index;
    trapIndex = kNoTrap;
    spellIndex = kNoSpell;
    trapInfo = nullptr;
    spellInfo = nullptr;
    ResetColours();
    if (index == kNoBonus)
    {
        bonusInfo = nullptr;
        ShowOnIcons(emptyTrapSpriteName, false);
    }
    else
    {
        bonusInfo = pravik::NotNull(DataRepository::GetBonusInfo(BonusType(index)));
        ShowOnIcons(bonusInfo->icon, true);
    }
    HidePrice();
}

// Asks the repository for the current price and changes colours only; the price text and
// shownPrice stay as they are. trapInfo is null for spells, bonuses and empty cards, which are
// skipped.
void BuildCard::RefreshPrice(int32_t gold)
{
    if (trapInfo == nullptr)
        return;
    ShowAffordability(DataRepository::GetTrapPrice(TrapType(trapIndex)), gold);
}

// Needs no price lookup, so it suits a change of gold alone. A hidden price is skipped, as
// kNoPriceShown is not a price to compare.
void BuildCard::RefreshShownPrice(int32_t gold)
{
    if (trapInfo != nullptr && shownPrice != kNoPriceShown)
        ShowAffordability(shownPrice, gold);
}

// Only a price strictly above the gold counts as short: 50 against 50 stays white, 51 turns grey
// and red.
void BuildCard::ShowAffordability(int32_t price, int32_t gold)
{
    if (price > gold)
        PaintCard(true, kUnaffordableIcon, kUnaffordablePrice);
    else
        ResetColours();
}

void BuildCard::SetCooldownFill(float fill)
{
    // The fill is the lower edge of the visible part: 0.25 hides the bottom quarter, 0 shows the
    // whole icon, and 1.7 is clamped to 1.
    const TavroEngine::Rect clip(0.0f, TavroEngine::Mathf::Clamp01(fill), 1.0f, 1.0f);
    if (Live(cooldownIcon))
        cooldownIcon->SetClipRect(clip);
    if (Live(secondCooldownIcon))
        secondCooldownIcon->SetClipRect(clip);
}

// Started by name, so kFlashRoutine must stay equal to the method's name.
void BuildCard::Flash()
{
    StartCoroutine(String::New(kFlashRoutine));
}

// Raises the flash sprite's alpha to full in 0.1 seconds and lowers it to nothing in 0.3. The
// routine uses the card's members after each yield, so the card has to outlive it.
pravik::Routine BuildCard::FlashRoutine()
{
    constexpr float kRise = 0.1f, kFall = 0.3f;
    // The sprite is checked at every step because it can go away between two frames.
    auto show = [this](float alpha)
    {
        if (Live(flashSprite))
            flashSprite->SetColor(Color(1.0f, 1.0f, 1.0f, alpha));
    };
    float t = 0.0f;
    for (;;)
    {
        // The clamp makes t land exactly on kRise, so a long frame ends the rise at full alpha
        // instead of running past the curve's peak.
        t = TavroEngine::Mathf::Clamp(t + TavroEngine::Time::get_deltaTime(), 0.0f, kRise);
        // 1.57 is about half of pi, so each sine maps 0..1 onto 0..1 and the pair eases out
        // strongly: halfway through the rise the alpha is already about 0.9.
        show(std::sin(std::sin(t / kRise * 1.57f) * 1.57f));
        if (t >= kRise)
            break;
        co_yield nullptr;
    }
    // The fall's first step is in the frame the rise completes.
    t = 0.0f;
    // The first pass adds no time, since this frame's delta was already spent on the rise; it
    // shows full alpha at t 0.
    for (bool first = true;; first = false)
    {
        if (!first)
            t = TavroEngine::Mathf::Clamp(t + TavroEngine::Time::get_deltaTime(), 0.0f, kFall);
        // The rise's curve run backwards: alpha is about 0.9 at 0.15 seconds and 0 at 0.3. The
        // exit test comes after the yield, so the loop leaves only once that last step has been
        // shown.
        show(std::sin(std::sin((1.0f - t / kFall) * 1.57f) * 1.57f));
        co_yield nullptr;
        if (t >= kFall)
            break;
    }
}

// A card that does not show info builds its trap on buildTile, and does nothing if it holds no
// trap. An info card opens a tooltip instead: the free barricade text first, then the spell or the
// trap. A bonus opens none. Without a live owner a press is ignored.
void BuildCard::OnPress()
{
    if (!Live(owner))
        return;
    if (!showsInfo)
    {
        if (trapInfo == nullptr)
            return;
        GameGlobals::PlaySfx(String::New(kPressSound));
        owner->BuildTrapOnTile(trapIndex, buildTile);
        return;
    }
    if (showsFreeBarricades)
    {
        GameFlowManager* flow = GameFlowManager::Instance;
        // Without a flow manager the count is 0 and the tooltip still opens.
        const int32_t count = Live(flow) ? flow->get_FreeBarricadeCount() : 0;
        // Counts of 0 and 1 take no suffix; from 2 on the translated plural suffix is passed to
        // the text.
        String* suffix =
            count < 2 ? String::Empty() : TextLocalizer::Translate(String::New(kPluralSuffixKey));
        String* text = TextLocalizer::Format(String::New(kFreeBarricadeKey), pravik::Box(count), suffix);
        tooltipTicket = owner->ShowTextTooltip(String::New(kFreeBarricadeTitle), text, 1, Raised(this));
        return;
    }
    if (spellInfo != nullptr)
        tooltipTicket = owner->ShowSpellTooltip(spellIndex, Raised(this));
    else if (trapInfo != nullptr)
        tooltipTicket = owner->ShowTrapTooltip(trapIndex, Raised(this));
}

void BuildCard::Start()
{
    // The HUD names its cards "<word>_<n>", counting from 1.
    String* name = get_gameObject()->get_name();
    // Only the part after the first underscore is read: "card_3" gives slot 3, while
    // "build_card_3" yields "card", which is no number, and so slot 0.
    pravik::Array<String*>* parts = pravik::NotNull(name)->Split(u'_');
    int64_t parsed = 0;
    // The length test guards the index, and the range test keeps the narrowing to 32 bits from
    // changing the number.
    if (parts->Length() >= 2 && pravik::ParseInt64((*parts)[1]->View(), &parsed) && parsed >= INT32_MIN &&
        parsed <= INT32_MAX)
    {
        slotNumber = int32_t(parsed);
        return;
    }
    // Named cards count from 1, so slot 0 stands apart from them.
    slotNumber = 0;
    TavroEngine::Debug::LogWarning(String::Concat(
        String::New("A build card's name carries no slot number after an underscore; it takes slot 0: "),
        name));
}

// Level 0 switches off the first label's object and leaves the texts alone. Other levels switch it
// on and write the number to every live label. The first label must exist; later entries may be
// null.
void MenuBuildCard::SetLevel(int32_t level)
{
    px2dTextMesh* first = (*levelLabels)[0];
    if (level == 0)
    {
        first->get_gameObject()->SetActive(false);
        return;
    }
    first->get_gameObject()->SetActive(true);
    String* text = Decimal(level);
    for (px2dTextMesh* label : *levelLabels)
        if (Live(label))
            label->SetText(text);
}

void MenuBuildCard::SetSelected(bool on)
{
    if (Live(selectionMarker))
        selectionMarker->get_gameObject()->SetActive(on);
}

// With a live load-out panel the click ends there, even for a bonus or an empty card, and the
// upgrade window is not asked. The window also takes bonuses.
void MenuBuildCard::OnClick()
{
    if (Live(loadoutPanel))
    {
        // A bonus has no place in the load-out.
        if (trapInfo != nullptr)
            loadoutPanel->OnTrapCardTapped(trapIndex);
        else if (spellInfo != nullptr)
            loadoutPanel->OnSpellCardTapped(spellIndex);
        return;
    }
    if (!Live(upgradeWindow))
        return;
    if (trapInfo != nullptr)
        upgradeWindow->ShowTrap(trapIndex);
    else if (spellInfo != nullptr)
        upgradeWindow->ShowSpell(spellIndex);
    else if (bonusInfo != nullptr)
        upgradeWindow->ShowBonus(bonusIndex);
}

void MenuBuildCard::OnToggled(TavroEngine::Component* toggle)
{
    // Only the load-out panel shows details on a toggle, and only as it
    // switches on: switching off leaves the detail pane as it is.
    if (!Live(loadoutPanel) || Live(upgradeWindow))
        return;
    // The sender arrives as a plain component; one that is not a toggle button is ignored.
    auto* button = pravik::As<px2dUIToggleButton>(toggle);
    if (!Live(button) || !button->IsOn())
        return;
    if (trapInfo != nullptr)
        loadoutPanel->ShowTrapDetails(trapIndex);
    else if (spellInfo != nullptr)
        loadoutPanel->ShowSpellDetails(spellIndex);
}

namespace
{
// The entries marked kFieldNotSerialized are the card's notes on what it last drew: the shown
// price, the price text's object, the coloured objects with their two flags, and the change stamp.
pravik::FieldInfo kBuildCardFields[] = {
    PRAVIK_FIELD(BuildCard, primaryIcon, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildCard, secondaryIcon, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildCard, flashSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildCard, priceText, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildCard, secondPriceText, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildCard, slotNumber, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, trapIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, spellIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, bonusIndex, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, buildTile, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, trapInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, spellInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, bonusInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, owner, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, cooldownIcon, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildCard, secondCooldownIcon, pravik::kFieldPublic),
    PRAVIK_FIELD(BuildCard, tooltipTicket, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, shownPrice, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, emptyTrapSpriteName, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, emptySpellSpriteName, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, emptySpellFrameSpriteName, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, showsInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, showsFreeBarricades, pravik::kFieldPrivate),
    PRAVIK_FIELD(BuildCard, priceTextOwnerOf, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, priceTextObject, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, colouredIcon, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, colouredShadow, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, colouredPrice, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, colouredWhite, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, colouredShort, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(BuildCard, shownStamp, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
// OnPress is the one entry with a new virtual slot, matching its virtual declaration. FlashRoutine
// is listed although only the card starts it, by name.
pravik::MethodInfo kBuildCardMethods[] = {
    PRAVIK_CTOR(BuildCard, kPublicMethod),
    PRAVIK_METHOD(BuildCard, SetTrap, kPublicMethod),
    PRAVIK_METHOD(BuildCard, SetSpell, kPublicMethod),
    PRAVIK_METHOD(BuildCard, SetBonus, kPublicMethod),
    PRAVIK_METHOD(BuildCard, SetOwner, kPublicMethod),
    PRAVIK_METHOD(BuildCard, get_ShowsInfo, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, set_ShowsInfo, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, get_ShowsFreeBarricades, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, set_ShowsFreeBarricades, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, get_TrapIndex, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, get_SpellIndex, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, get_BonusIndex, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, get_SlotNumber, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, get_BuildTile, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, set_BuildTile, kAccessorMethod),
    PRAVIK_METHOD(BuildCard, RefreshPrice, kPublicMethod),
    PRAVIK_METHOD(BuildCard, RefreshShownPrice, kPublicMethod),
    PRAVIK_METHOD(BuildCard, SetCooldownFill, kPublicMethod),
    PRAVIK_METHOD(BuildCard, Flash, kPublicMethod),
    PRAVIK_METHOD(BuildCard, OnPress, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(BuildCard, Start, kPrivateMethod),
    PRAVIK_METHOD(BuildCard, FlashRoutine, kPrivateMethod),
};
// Only the fields MenuBuildCard adds; the inherited ones are in the table of BuildCard.
pravik::FieldInfo kMenuBuildCardFields[] = {
    PRAVIK_FIELD(MenuBuildCard, loadoutPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuBuildCard, upgradeWindow, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuBuildCard, selectionMarker, pravik::kFieldPublic),
    PRAVIK_FIELD(MenuBuildCard, levelLabels, pravik::kFieldPublic),
};
pravik::MethodInfo kMenuBuildCardMethods[] = {
    PRAVIK_CTOR(MenuBuildCard, kPublicMethod),
    PRAVIK_METHOD(MenuBuildCard, SetLevel, kPublicMethod),
    PRAVIK_METHOD(MenuBuildCard, SetSelected, kPublicMethod),
    PRAVIK_METHOD(MenuBuildCard, OnClick, kPublicMethod),
    PRAVIK_METHOD(MenuBuildCard, OnToggled, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(BuildCard, {.image = kGameImage,
                                .name = "BuildCard",
                                .fields = kBuildCardFields,
                                .methods = kBuildCardMethods});
// Registered as a class of its own with just its added members; its base is named by PRAVIK_OBJECT
// in the header.
PRAVIK_DEFINE_CLASS(MenuBuildCard, {.image = kGameImage,
                                    .name = "MenuBuildCard",
                                    .fields = kMenuBuildCardFields,
                                    .methods = kMenuBuildCardMethods});

} // namespace game
