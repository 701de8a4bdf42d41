/*
 * Runs the panel where the player picks traps and a spell before a battle. The first OnShow builds
 * three sets of cards from the game data and the player's unlocks: a scrolling trap grid, a spell
 * list and the row of slots; later shows only refresh what can change. Taps go through the details
 * methods, which fill the texts and set selectedTrap and previewClip, and then to the HUD, which
 * holds the build bar itself. Coroutines started by name move the preview, the spell list and a
 * slammed card, while Update clips the grid and blinks the scroll hint. Hiding saves the loadout
 * and, if leavingForUpgrades is set, opens the upgrade window afterwards.
 */
#include "game/hud/LoadoutPanel.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "game/data/DataRepository.h"
#include "game/data/GameEnums.h"
#include "game/data/GameRecords.h"
#include "game/data/RecordLookup.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/BuildCard.h"
#include "game/hud/HudController.h"
#include "game/hud/UnlockNotice.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/animation/px2dSpriteAnimation.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/tutorial/TutorialController.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Vector3;

namespace
{
void Click()
{
    GameGlobals::PlaySfx(String::New(LoadoutPanel::kClickSound));
}

// Level 0 stands for an empty card as well as for missing upgrade data, so callers can pass a
// card's trap index without testing it.
int32_t UpgradeLevel(int32_t kind)
{
    UserUpgrades* upgrades = UserDataManager::get_Upgrades();
    return kind == LoadoutPanel::kNoTrap || upgrades == nullptr ? 0
                                                                : upgrades->GetUpgradeLevel(TrapType(kind));
}

// Null means either an unknown kind or a trap without a condition, so callers have to test the
// result.
UnlockCondition* TrapCondition(int32_t kind)
{
    TrapInfo* info = FindTrapInfo(kind);
    return info != nullptr ? info->unlockCondition.get() : nullptr;
}

UnlockCondition* SpellCondition(int32_t spell)
{
    SpellInfo* info = FindSpellInfo(spell);
    return info != nullptr ? info->unlockCondition : nullptr;
}

// The prefab and the instantiated object both pass through NotNull, so callers use the result
// without a test of their own.
TavroEngine::GameObject* Clone(TavroEngine::GameObject* prefab)
{
    return pravik::NotNull(
        pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(pravik::NotNull(prefab))));
}
} // namespace

// With selectedTrap at kNoTrap the first ShowTrapDetails of a real trap counts as a change and
// starts the preview.
void LoadoutPanel::Ctor()
{
    UIPanel::Ctor();
    previewClip = String::Empty();
    selectedTrap = kNoTrap;
}

// True only for something still locked whose condition names the current stage. An unmet condition
// that names another stage, or none, does not hide its card, and with progressionLocks off nothing
// is hidden.
bool LoadoutPanel::IsHiddenHere(UnlockCondition* condition)
{
    // Comes before the static progressionLocks is read.
    GameGlobals::EnsureConstructed();
    if (!GameGlobals::progressionLocks || condition == nullptr || condition->IsMet())
        return false;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    return stage != nullptr && !String::IsNullOrEmpty(condition->stage) &&
           String::Equals(condition->stage, stage->uniqueID);
}

// Makes a card for the trap grid or the spell list; the caller then gives it its content and its
// place.
MenuBuildCard* LoadoutPanel::MakeCard(TavroEngine::Transform* parent)
{
    MenuBuildCard* card = pravik::NotNull(Clone(cardPrefab)->GetComponent<MenuBuildCard>());
    card->get_transform()->set_localScale(Vector3(kCardScale, kCardScale, kCardScale));
    // The parent is set before the name is made, because the child count has to include this card:
    // in an empty parent the first card gets number 1, the next 2.
    card->get_transform()->set_parent(parent);
    // A card reads its number from its name, as the bar's do.
    card->get_gameObject()->set_name(String::Format(kCardNameFormat, pravik::Box(parent->get_childCount())));
    card->loadoutPanel = this;
    return card;
}

// Goes through kGridOrder in two passes: the first settles which cells exist, the second makes
// their cards, so that trapCards can be allocated at its exact length.
void LoadoutPanel::BuildTrapGrid()
{
    auto* kept = pravik::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t kind : kGridOrder)
    {
        TrapInfo* info = FindTrapInfo(kind);
        // A trap that names a parent trap gets no cell of its own.
        if (info == nullptr || int32_t(info->parentTrap) != kNoTrap)
            continue;
        // A hidden trap keeps its cell but as kNoTrap, so the traps after it do not move up.
        kept->Add(IsHiddenHere(info->unlockCondition) ? kNoTrap : kind);
    }
    trapCards = pravik::Array<MenuBuildCard*>::New(kept->get_Count());
    for (int32_t i = 0; i < kept->get_Count(); ++i)
    {
        MenuBuildCard* card = MakeCard(trapGrid);
        card->SetTrap(kept->get_Item(i));
        // Cells fill row by row: card 0 stands at (0.02, 0.13), and card kPerRow starts the second
        // row at (0.02, 0.13 - kGridStep).
        card->get_transform()->set_localPosition(
            Vector3(float(i % kPerRow) * kGridStep + 0.02f, 0.13f - float(i / kPerRow) * kGridStep, 0.0f));
        card->SetLevel(UpgradeLevel(kept->get_Item(i)));
        trapCards->Data()[i] = card;
    }
    RefreshSelection();
    if (Live(scrollHint))
    {
        // The hint is on when at least one of these two traps has a condition that is met; a trap
        // without a condition does not count.
        UnlockCondition* a = TrapCondition(22);
        UnlockCondition* b = TrapCondition(23);
        scrollHint->SetActive((a != nullptr && a->IsMet()) || (b != nullptr && b->IsMet()));
    }
    FitGridScroll();
}

// Gives the lowest and highest y of a card's cell in the scroll area's own space. The cell is a
// square of side kGridStep around the card's centre, whatever the size of the artwork. Only
// transforms are read, not the active flag, so cards that ClipTrapGrid has switched off can be
// measured too. gridScroll must be live.
void LoadoutPanel::CellSpan(MenuBuildCard* card, float& low, float& high)
{
    TavroEngine::Transform* area = gridScroll->get_transform();
    TavroEngine::Transform* parent = card->get_transform()->get_parent();
    const Vector3 centre = card->get_transform()->get_localPosition();
    const float half = kGridStep * 0.5f;
    // Starts as an inverted range, +infinity to -infinity, so the first corner sets both ends.
    low = std::numeric_limits<float>::infinity();
    high = -low;
    for (const Vector3 corner :
         {Vector3(-half, -half, 0), Vector3(half, -half, 0), Vector3(-half, half, 0), Vector3(half, half, 0)})
    {
        const Vector3 at = Live(parent) ? parent->TransformPoint(centre + corner) : centre + corner;
        const float y = area->InverseTransformPoint(at).y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
}

// Sets the scroll length from the lowest cell edge, so it has to run after the cards have been
// placed.
void LoadoutPanel::FitGridScroll()
{
    if (!Live(gridScroll) || trapCards == nullptr)
        return;
    // Measured with the scroll at 0, since a scrolled grid would shift every edge and give a wrong
    // length.
    gridScroll->SetValueQuietly(0.0f);
    float lowest = 0.0f;
    for (MenuBuildCard* card : *trapCards)
    {
        float low, high;
        CellSpan(card, low, high);
        lowest = std::min(lowest, low);
    }
    // y runs downwards from 0, so a lowest edge of -1.2 gives a length of 1.2. An empty grid
    // leaves lowest at 0 and gets length 0.
    gridScroll->SetContentLength(-lowest);
    gridScroll->SetValueQuietly(0.0f);
    ClipTrapGrid();
}

// Switches off each card whose cell is not wholly inside the visible part, so a cell cut by the
// edge disappears as a whole. Without a live scroll area all the cards are on.
void LoadoutPanel::ClipTrapGrid()
{
    if (trapCards == nullptr)
        return;
    for (MenuBuildCard* card : *trapCards)
    {
        bool inside = true;
        if (Live(gridScroll))
        {
            float low, high;
            CellSpan(card, low, high);
            // The view runs from 0 down to minus the visible length. With a length of 1.0, a cell
            // from -0.9 to -1.1 is off, unless kClipTolerance is at least 0.1.
            inside = high <= kClipTolerance && low >= -gridScroll->get_VisibleLength() - kClipTolerance;
        }
        // This runs every frame, so SetActive is called only on a change.
        if (card->get_gameObject()->get_activeSelf() != inside)
            card->get_gameObject()->SetActive(inside);
    }
}

// Lists the known spells that are not hidden here. Positions in spellCards are places in this
// shown list, not spell numbers, and selectedSpell holds such a place.
void LoadoutPanel::BuildSpellList()
{
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    // Without unlock data the player counts as having no spell selected.
    const int32_t selected = unlocks != nullptr ? unlocks->get_SelectedSpell() : kNoSpell;
    auto* shown = pravik::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t spell = 0; spell < kNoSpell; ++spell)
        if (FindSpellInfo(spell) != nullptr && !IsHiddenHere(SpellCondition(spell)))
            shown->Add(spell);
    spellCards = pravik::Array<MenuBuildCard*>::New(shown->get_Count());
    for (int32_t j = 0; j < shown->get_Count(); ++j)
    {
        MenuBuildCard* card = MakeCard(spellList);
        card->SetSpell(shown->get_Item(j));
        // Cards hang downwards from the list's origin, one kSpellStep apart.
        card->get_transform()->set_localPosition(Vector3(0.0f, float(j) * -kSpellStep, 2.0f));
        if (shown->get_Item(j) == selected)
        {
            selectedSpell = j;
            Vector3 at = spellList->get_localPosition();
            // The list is raised by as much as the card hangs below it. Card 2 is at -2 steps and
            // the list goes up 2 steps, so the card lands where card 0 would stand.
            // ScrollSpellList works out its target the same way.
            spellList->set_localPosition(Vector3(at.x, at.y + float(j) * kSpellStep, at.z));
        }
        spellCards->Data()[j] = card;
    }
    // With nothing selected the first shown spell becomes the HUD's spell card, which agrees with
    // the list standing unscrolled.
    if (selected == kNoSpell && shown->get_Count() > 0 && Live(hud))
        hud->SetSpellCard(shown->get_Item(0));
}

// Lays out kPositions places: the first n get build cards, the rest a locked marker. slotCards has
// length n, so the markers are not in it.
void LoadoutPanel::BuildSlotRow()
{
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    // Without unlock data every place is open; the clamp keeps the array size and the loop within
    // the row.
    const int32_t n = std::clamp(unlocks != nullptr ? unlocks->GetSlotCount() : kPositions, 0, kPositions);
    UserUnlocks::Loadout* saved = unlocks != nullptr ? unlocks->GetLoadout() : nullptr;
    slotCards = pravik::Array<BuildCard*>::New(n);
    for (int32_t i = 0; i < kPositions; ++i)
    {
        const Vector3 at(float(i) * kGridStep, 0.0f, 0.0f);
        if (i >= n)
        {
            TavroEngine::GameObject* marker = Clone(lockedSlotPrefab);
            marker->get_transform()->set_parent(slotRow);
            marker->get_transform()->set_localPosition(at);
            if (auto* sprite = marker->GetComponent<px2dBaseSprite>())
                sprite->SetSortingOrder(kLockedOrder);
            continue;
        }
        // A saved loadout may be shorter than the open slots; the slots past its end start empty.
        int32_t kind = saved != nullptr && i < saved->get_Count() ? int32_t(saved->get_Item(i)) : kNoTrap;
        // A saved value outside 0 to kNoTrap, or a trap hidden on this stage, becomes an empty
        // slot. The range is tested before the value is used for a lookup.
        if (kind < 0 || kind > kNoTrap || (kind != kNoTrap && IsHiddenHere(TrapCondition(kind))))
            kind = kNoTrap;
        TavroEngine::GameObject* made = Clone(slotCardPrefab);
        made->get_transform()->set_parent(slotRow);
        // Slot names count from 1, while slotCards counts from 0.
        made->set_name(String::Format(kSlotNameFormat, pravik::Box(i + 1)));
        BuildCard* card = pravik::NotNull(made->GetComponent<BuildCard>());
        card->SetTrap(kind);
        card->SetOwner(hud);
        made->get_transform()->set_localPosition(at);
        slotCards->Data()[i] = card;
    }
}

// Builds the cards on the first show only; the rest runs on each show.
void LoadoutPanel::OnShow(bool firstTime)
{
    if (firstTime)
    {
        // Must be read before BuildSpellList, which may already move the list to the selected
        // spell. ScrollSpellList adds its steps to this height.
        spellListBaseY = pravik::NotNull(spellList)->get_localPosition().y;
        BuildTrapGrid();
        BuildSpellList();
        BuildSlotRow();
        // The step is looked up before CompleteStep(7) below is called.
        if (TutorialController::IsActive() && TutorialController::GetCurrentStep() == 7 && Live(gridScroll))
            gridScroll->swipeEnabled = false;
    }
    if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
        flow->HideRebuildButton(true);
    // The flag has to outlast the hide, where OnHidden still reads it, so it is cleared here at
    // the next show.
    leavingForUpgrades = false;
    TutorialController::CompleteStep(7, get_transform()->get_parent());
    if (trapCards != nullptr && trapCards->get_Length() > 0)
        ShowTrapDetails(trapCards->Data()[0]->get_TrapIndex());
    if (UserDataManager::HasOverrideKey() && Live(upgradesButton))
        upgradesButton->SetActive(false);
    // Upgrade levels can differ from the last show, and the cards are not rebuilt, so each one
    // gets its level again.
    if (trapCards != nullptr)
        for (MenuBuildCard* card : *trapCards)
            card->SetLevel(UpgradeLevel(card->get_TrapIndex()));
}

void LoadoutPanel::OnShowAnimationBegin()
{
    UIPanel::OnShowAnimationBegin();
    GameGlobals::PlaySfxScaled(String::New(kWhooshSound), kWhooshPitch);
}

void LoadoutPanel::OnShown()
{
    TutorialController::CompleteStep(8, get_transform()->get_parent());
}

// The loadout is saved as the panel starts to leave, before the HUD shows its start prompt.
// Without a live HUD only the sound plays.
void LoadoutPanel::OnHideAnimationBegin()
{
    GameGlobals::PlaySfx(String::New(kWhooshSound));
    if (!Live(hud))
        return;
    hud->SaveLoadout();
    // The unlock notice is left alone when the player is on the way to the upgrades.
    if (!leavingForUpgrades && Live(hud->unlockNotice))
        hud->unlockNotice->Show(false);
    hud->ShowStartPrompt();
    TutorialController::CompleteStep(10, get_transform()->get_parent());
}

// The upgrade window opens here rather than on the tap, so this panel is gone before it appears.
void LoadoutPanel::OnHidden()
{
    TutorialController::StartStep(11, get_transform()->get_parent());
    if (leavingForUpgrades && Live(upgradeWindow))
        upgradeWindow->Show(true);
}

void LoadoutPanel::OnTrapCardTapped(int32_t kind)
{
    Click();
    // Comes first because it sets selectedTrap, which the toggle below passes to the HUD.
    ShowTrapDetails(kind);
    RefreshSelection();
    if (Live(hud))
        hud->ToggleBuildBarTrap(selectedTrap);
}

// Shows the spell's details only; the HUD's spell card and selectedSpell are changed by OnSpellUp
// and OnSpellDown.
void LoadoutPanel::OnSpellCardTapped(int32_t spell)
{
    Click();
    ShowSpellDetails(spell);
    // ShowSpellDetails has set selectedTrap to kNoTrap, so this refresh does not put a trap's
    // details back over the spell's.
    RefreshSelection();
}

void LoadoutPanel::OnToggleTapped()
{
    if (!Live(hud))
        return;
    if (hud->IsInBuildBar(selectedTrap))
        hud->RemoveFromBuildBar(selectedTrap);
    else
        hud->ToggleBuildBarTrap(selectedTrap);
}

void LoadoutPanel::OnClearTapped()
{
    Click();
    if (Live(hud))
        hud->ClearBuildBar();
    // Follows the clearing, so the marks are taken from the emptied bar.
    RefreshSelection();
}

void LoadoutPanel::OnReadyTapped()
{
    Click();
    Hide();
}

void LoadoutPanel::OnUpgradesTapped()
{
    // Set before Hide, since both hide callbacks read it.
    leavingForUpgrades = true;
    Hide();
}

// Applies the same condition under which OnShow removes the upgrades button.
void LoadoutPanel::OnUpgradesTappedChecked()
{
    if (UserDataManager::HasOverrideKey())
        return;
    OnUpgradesTapped();
}

// Moves one place up the shown list and stops at the first card. The step, the HUD's spell card
// and the details change at once; only the list's movement takes time.
void LoadoutPanel::OnSpellUp()
{
    if (spellCards == nullptr || selectedSpell <= 0)
        return;
    GameGlobals::PlaySfx(String::New(kListSound));
    --selectedSpell;
    // The place is changed first, as the routine reads selectedSpell when it starts. Stopping the
    // earlier scroll keeps two routines from moving the list at once, and the new one goes on from
    // wherever the list stands.
    StopCoroutine(String::New(kScrollRoutine));
    StartCoroutine(String::New(kScrollRoutine));
    const int32_t spell = spellCards->Data()[selectedSpell]->get_SpellIndex();
    if (Live(hud))
        hud->SetSpellCard(spell);
    ShowSpellDetails(spell);
}

void LoadoutPanel::OnSpellDown()
{
    // For an empty list the last place is -1, so the test returns before any card is read.
    if (spellCards == nullptr || selectedSpell >= spellCards->get_Length() - 1)
        return;
    GameGlobals::PlaySfx(String::New(kListSound));
    ++selectedSpell;
    StopCoroutine(String::New(kScrollRoutine));
    StartCoroutine(String::New(kScrollRoutine));
    const int32_t spell = spellCards->Data()[selectedSpell]->get_SpellIndex();
    if (Live(hud))
        hud->SetSpellCard(spell);
    ShowSpellDetails(spell);
}

// Fills the details from the trap's record; an unknown kind leaves the details and the selection
// as they were. Each widget is optional.
void LoadoutPanel::ShowTrapDetails(int32_t kind)
{
    TrapInfo* info = FindTrapInfo(kind);
    if (info == nullptr)
        return;
    if (Live(detailIcon) && info->icon != nullptr)
        detailIcon->SetSpriteByName(info->icon);
    if (Live(detailName))
        detailName->SetText(TextLocalizer::Translate(info->name));
    if (Live(detailLevel))
        detailLevel->SetText(String::Format(kLevelFormat, TextLocalizer::Get(String::New(kLevelKey)),
                                            pravik::Box(UpgradeLevel(kind))));
    if (Live(detailDescription))
        detailDescription->SetText(TextLocalizer::Translate(info->desc));
    if (Live(detailPrice))
        detailPrice->SetText(
            String::Concat(TextLocalizer::Translate(String::New(kPricePrefix)),
                           String::New(std::to_string(DataRepository::GetTrapPrice(TrapType(kind))))));
    // The texts above are refreshed even for the same trap, as its level may have changed, but the
    // preview restarts only for another one. RefreshSelection relies on this when it calls here
    // again.
    if (selectedTrap == kind)
        return;
    // Clips are looked up by the enum member's name, so the two must match. It is set before the
    // restart because the routine reads it.
    previewClip = EnumMemberName(TrapType(kind));
    RestartPreview();
    selectedTrap = kind;
}

// Works like ShowTrapDetails, but clears the price, shows level 1 without upgrade data, and
// restarts the preview even for the same spell.
void LoadoutPanel::ShowSpellDetails(int32_t spell)
{
    SpellInfo* info = FindSpellInfo(spell);
    if (info == nullptr)
        return;
    UserUpgrades* upgrades = UserDataManager::get_Upgrades();
    if (Live(detailIcon) && info->icon != nullptr)
        detailIcon->SetSpriteByName(info->icon);
    if (Live(detailName))
        detailName->SetText(TextLocalizer::Translate(info->name));
    if (Live(detailLevel))
        detailLevel->SetText(
            String::Format(kLevelFormat, TextLocalizer::Get(String::New(kLevelKey)),
                           pravik::Box(upgrades != nullptr ? upgrades->GetSpellLevel(SpellType(spell)) : 1)));
    if (Live(detailDescription))
        detailDescription->SetText(TextLocalizer::Translate(info->desc));
    if (Live(detailPrice))
        detailPrice->SetText(String::Empty());
    // No trap is selected while a spell is shown, so tapping the previous trap again counts as a
    // change and restarts its preview.
    selectedTrap = kNoTrap;
    previewClip = EnumMemberName(SpellType(spell));
    RestartPreview();
}

// Stopping the earlier run keeps two routines from moving the holder at once. PlayPreview copes
// with being cut off anywhere on its way.
void LoadoutPanel::RestartPreview()
{
    String* name = String::New(kPreviewRoutine);
    StopCoroutine(name);
    StartCoroutine(name);
}

// Slides the holder down, changes the clip while it is down, waits, and slides it up again. It
// runs on scaled time, unlike the panel's other movements.
pravik::Routine LoadoutPanel::PlayPreview()
{
    if (!Live(previewHolder))
        co_return;
    TavroEngine::Transform* moved = previewHolder->get_transform();
    auto setY = [moved](float y)
    {
        const Vector3 at = moved->get_localPosition();
        moved->set_localPosition(Vector3(at.x, y, at.z));
    };
    const float range = kPreviewUp - kPreviewDown;
    const float halfPi = std::numbers::pi_v<float> / 2.0f;
    // Down from where it stands, on the ease that would have brought it
    // there from the top.
    const float from = std::clamp((moved->get_localPosition().y - kPreviewDown) / range, 0.0f, 1.0f);
    // Finds the moment at which the slide would be at the present height, so a restart does not
    // jump. At half height from is 0.5, asin gives a third of the quarter turn, and the slide
    // begins a third of the way in. At the bottom t equals kPreviewSlide and the loop is skipped.
    // The clamp above keeps asin within its domain.
    float t = std::asin(1.0f - from) / halfPi * kPreviewSlide;
    while (t < kPreviewSlide)
    {
        setY(kPreviewDown + range * (1.0f - std::sin(t / kPreviewSlide * halfPi)));
        co_yield nullptr;
        t += TavroEngine::Time::get_deltaTime();
    }
    // The last frame rarely falls on the exact end time, so the end height is set outright.
    setY(kPreviewDown);
    // A clip the preview's library does not hold leaves the preview down.
    if (!Live(previewAnimator) || previewAnimator->GetLibrary() == nullptr ||
        previewAnimator->GetLibrary()->FindClip(previewClip) == nullptr)
        co_return;
    previewAnimator->PlayByName(previewClip, 0.0f);
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kPreviewWait);
    GameGlobals::PlaySfx(String::New(kPreviewSound));
    for (t = 0.0f; t < kPreviewSlide; t += TavroEngine::Time::get_deltaTime())
    {
        setY(kPreviewDown + range * std::sin(t / kPreviewSlide * halfPi));
        co_yield nullptr;
    }
    setY(kPreviewUp);
}

// Takes the marks on the grid from the HUD's build bar and renews the details of the selected
// trap. Empty cells are never marked. Does nothing while the panel is not shown.
void LoadoutPanel::RefreshSelection()
{
    if (!IsShown() || trapCards == nullptr || !Live(hud))
        return;
    for (MenuBuildCard* card : *trapCards)
        card->SetSelected(card->get_TrapIndex() != kNoTrap && hud->IsInBuildBar(card->get_TrapIndex()));
    if (selectedTrap != kNoTrap)
        ShowTrapDetails(selectedTrap);
}

// Null when the hint is gone or has no sprite; callers test the result with Live.
px2dBaseSprite* LoadoutPanel::HintSprite()
{
    return Live(scrollHint) ? scrollHint->GetComponent<px2dBaseSprite>() : nullptr;
}

// The scroll area moves its content after it announces a new value, and a
// swipe's inertia and rubber band move it on their own: the clipping follows
// once a frame.
void LoadoutPanel::Update()
{
    // Stands before the early returns below, so clipping does not depend on the state of the hint.
    if (Live(gridScroll))
        ClipTrapGrid();
    // Once the grid is scrolled the hint has done its work.
    if (Live(gridScroll) && std::abs(gridScroll->swipeVelocity) >= kHintScrollSpeed && Live(scrollHint) &&
        scrollHint->get_activeSelf())
    {
        scrollHint->SetActive(false);
        return;
    }
    px2dBaseSprite* hint = HintSprite();
    if (!Live(hint) || !scrollHint->get_activeSelf())
        return;
    // One fade is over and the opposite one begins, which makes the hint blink: 0.15 s in, 0.3 s
    // out. The sign of the rate tells which fade has just ended.
    if (hintFadeTime > hintFadeDuration)
    {
        if (hintFadeRate > 0.0f)
            FadeHintOut(0.3f);
        else
            FadeHintIn(0.15f);
        return;
    }
    const float dt = TavroEngine::Time::get_unscaledDeltaTime();
    hintFadeTime += dt;
    // Alpha moves by rate times frame time: a 0.3 s fade in has a rate of about 3.33, so a frame
    // of 0.03 s adds 0.1.
    hint->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, hint->GetColor().a + hintFadeRate * dt));
}

// The rate is taken from the present alpha, so the fade reaches 0 after the given seconds wherever
// it starts: from 0.6 over 0.3 s it is -2 a second. seconds must not be zero.
void LoadoutPanel::FadeHintOut(float seconds)
{
    px2dBaseSprite* hint = HintSprite();
    hintFadeTime = 0.0f;
    hintFadeDuration = seconds;
    hintFadeRate = -(Live(hint) ? hint->GetColor().a : 1.0f) / seconds;
}

// Always begins at alpha 0, which also drops any small overshoot of the fade out before it.
// seconds must not be zero here either.
void LoadoutPanel::FadeHintIn(float seconds)
{
    if (px2dBaseSprite* hint = HintSprite(); Live(hint))
        hint->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    hintFadeTime = 0.0f;
    hintFadeDuration = seconds;
    hintFadeRate = 1.0f / seconds;
}

void LoadoutPanel::ShowHint()
{
    // A hint that is already on is left alone, so repeated calls do not restart its blink.
    if (!Live(scrollHint) || scrollHint->get_activeSelf())
        return;
    scrollHint->SetActive(true);
    FadeHintIn(0.3f);
}

void LoadoutPanel::HideHint()
{
    if (Live(scrollHint) && scrollHint->get_activeSelf())
        scrollHint->SetActive(false);
}

// Moves the list from where it stands to the place of selectedSpell, read once at the start.
pravik::Routine LoadoutPanel::ScrollSpellList()
{
    const Vector3 from = spellList->get_localPosition();
    const float target = float(selectedSpell) * kSpellStep + spellListBaseY;
    for (float t = 0.0f; t < kScrollSeconds; t += TavroEngine::Time::get_unscaledDeltaTime())
    {
        // A quarter sine, quick at first and slow at the end: after half the time the list has
        // covered about 71% of the way.
        const float k = std::sin(t / kScrollSeconds * std::numbers::pi_v<float> / 2.0f);
        spellList->set_localPosition(Vector3(from.x, from.y + k * (target - from.y), from.z));
        co_yield nullptr;
    }
    spellList->set_localPosition(Vector3(from.x, target, from.z));
}

void LoadoutPanel::PlayCardSlam(BuildCard* card)
{
    if (Live(card))
        PlayCardSlamOnObject(card->get_gameObject());
}

// The routine runs on the panel, not on the card, so the card may still be switched off when it is
// passed in; CardSlam switches it on.
void LoadoutPanel::PlayCardSlamOnObject(TavroEngine::GameObject* card)
{
    if (Live(card))
        StartCoroutine(String::New(kSlamRoutine), card);
}

pravik::Routine LoadoutPanel::CardSlam(TavroEngine::GameObject* card)
{
    card->SetActive(true);
    TavroEngine::Transform* moved = card->get_transform();
    // The scale the card has on entry is the one it ends with. Only x is read, so the scale is
    // taken to be uniform.
    const float target = moved->get_localScale().x;
    moved->set_localScale(Vector3(kSlamStartScale, kSlamStartScale, kSlamStartScale));
    for (float t = 0.0f; t < kSlamSeconds; t += TavroEngine::Time::get_unscaledDeltaTime())
    {
        // 1.57 is about half of pi. The doubled sine rises faster than a single one: at half time
        // c is already about 0.90, so the card has covered 90% of the change in scale.
        const float c = std::sin(std::sin(t / kSlamSeconds * 1.57f) * 1.57f);
        const float s = kSlamStartScale - c * (kSlamStartScale - target);
        moved->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    }
    // Sets the exact scale, which the loop only comes close to.
    moved->set_localScale(Vector3(target, target, target));
    // The dust the card throws up around it, a flash, the sound, and the
    // panel shakes.
    const Vector3 at = moved->get_position();
    for (int32_t i = 0; i < kSlamDust; ++i)
    {
        // The offset serves twice, as the starting point beside the card and, normalised, as the
        // direction, so the dust flies away from the centre.
        const TavroEngine::Vector2 offset(TavroEngine::Random::Range(-0.1f, 0.1f),
                                          TavroEngine::Random::Range(-0.1f, 0.1f));
        const float speed = TavroEngine::Random::Range(0.5f, 0.8f);
        DungeonDecorator::EmitSprite(1, kDustOrder, Vector3(at.x + offset.x, at.y + offset.y, at.z - 0.005f),
                                     speed, offset.get_normalized(), 0.4f);
    }
    DungeonDecorator::EmitFlash(String::New(kSlamFlash), TavroEngine::Vector2(at.x, at.y),
                                Vector3(0.6f, 0.9f, 1.0f));
    GameGlobals::PlaySfx(String::New(kSlamSound));
    // Shakes the whole panel, not just the card.
    StartCoroutine(Shake(get_transform(), kShakeSeconds, kShakeAmplitude).Get());
}

// Each frame picks a new offset from the rest position, not from the last one, so the target does
// not drift, and at the end it returns exactly to rest. Real time is used, so the shake ends even
// when game time stands still.
pravik::Routine LoadoutPanel::Shake(TavroEngine::Transform* target, float seconds, float amplitude)
{
    const Vector3 rest = target->get_localPosition();
    const float start = TavroEngine::Time::get_realtimeSinceStartup();
    while (TavroEngine::Time::get_realtimeSinceStartup() - start < seconds)
    {
        target->set_localPosition(Vector3(rest.x + TavroEngine::Random::Range(-amplitude, amplitude),
                                          rest.y + TavroEngine::Random::Range(-amplitude, amplitude),
                                          rest.z));
        co_yield nullptr;
    }
    target->set_localPosition(rest);
}

namespace
{
pravik::FieldInfo kLoadoutPanelFields[] = {
    PRAVIK_FIELD(LoadoutPanel, hud, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, cardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, trapGrid, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, trapCards, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, slotCardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, lockedSlotPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, slotCards, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, slotRow, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, spellList, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, spellCards, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, spellListBaseY, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, hintFadeTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, hintFadeDuration, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, hintFadeRate, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, detailIcon, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, detailName, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, detailLevel, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, detailDescription, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, detailPrice, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, previewHolder, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, previewAnimator, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, upgradeWindow, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, leavingForUpgrades, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, gridScroll, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, scrollHint, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, upgradesButton, pravik::kFieldPublic),
    PRAVIK_FIELD(LoadoutPanel, previewClip, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, selectedTrap, pravik::kFieldPrivate),
    PRAVIK_FIELD(LoadoutPanel, selectedSpell, pravik::kFieldPrivate),
};
// The routines started by name must keep the names held in their constants. Internal helpers such
// as BuildTrapGrid and CellSpan are not listed.
pravik::MethodInfo kLoadoutPanelMethods[] = {
    PRAVIK_CTOR(LoadoutPanel, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnShow, kVirtualMethod),
    PRAVIK_METHOD(LoadoutPanel, OnShowAnimationBegin, kVirtualMethod),
    PRAVIK_METHOD(LoadoutPanel, OnShown, kVirtualMethod),
    PRAVIK_METHOD(LoadoutPanel, OnHideAnimationBegin, kVirtualMethod),
    PRAVIK_METHOD(LoadoutPanel, OnHidden, kVirtualMethod),
    PRAVIK_METHOD(LoadoutPanel, OnTrapCardTapped, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnSpellCardTapped, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnToggleTapped, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnClearTapped, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnReadyTapped, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnUpgradesTapped, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnUpgradesTappedChecked, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnSpellUp, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, OnSpellDown, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, PlayCardSlam, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, PlayCardSlamOnObject, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, ScrollSpellList, kPrivateMethod),
    PRAVIK_METHOD(LoadoutPanel, CardSlam, kPrivateMethod),
    PRAVIK_METHOD(LoadoutPanel, PlayPreview, kPrivateMethod),
    PRAVIK_METHOD(LoadoutPanel, Shake, kPrivateMethod),
    PRAVIK_METHOD(LoadoutPanel, FadeHintIn, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, FadeHintOut, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, ShowHint, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, HideHint, kPublicMethod),
    PRAVIK_METHOD(LoadoutPanel, Update, kPrivateMethod),
};
} // namespace

// Joins the two tables above to the class under its name, so they have to be defined before it.
PRAVIK_DEFINE_CLASS(LoadoutPanel, {.image = kGameImage,
                                   .name = "LoadoutPanel",
                                   .fields = kLoadoutPanelFields,
                                   .methods = kLoadoutPanelMethods});

} // namespace game
