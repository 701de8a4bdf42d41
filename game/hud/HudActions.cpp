// The HUD's build and trap actions: choosing and placing a trap kind, the
// tile rules of a placement, upgrading, selling and re-aiming a placed
// trap, and casting the equipped spell. Every gold and tile rule is checked
// here; the board changes go through the flow manager.
#include <algorithm>
#include <string>

#include "game/board/DefendedObject.h"
#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/RollingHazard.h"
#include "game/board/SacrificialPit.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/RecordLookup.h"
#include "game/data/TrapInfo.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/AreaHighlight.h"
#include "game/hud/BuildCard.h"
#include "game/hud/BuildMenu.h"
#include "game/hud/DerivedTrapBar.h"
#include "game/hud/HudController.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/SelectionInfoWindow.h"
#include "game/hud/TrapPanel.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"
#include "game/plugins/Live.h"
#include "game/spells/SpellState.h"
#include "game/text/TextLocalizer.h"
#include "game/traps/Projectile.h"
#include "game/traps/Trap.h"
#include "game/tutorial/TutorialController.h"
#include "game/units/Unit.h"
#include "game/windows/UIPanel.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/physics/Physics2D.h"

namespace game
{

using System::String;
using TavroEngine::Color;

namespace
{
// Gives the live flow manager or null, and callers have to test it. Without one, UpgradeTrap and
// SellTrap change the HUD's own gold through SetGold instead.
GameFlowManager* HudActionsFlow()
{
    return Live(GameFlowManager::Instance) ? GameFlowManager::Instance : nullptr;
}

// The live board or null, to be tested by the caller in the same way.
FieldManager* Board()
{
    return Live(FieldManager::Instance) ? FieldManager::Instance : nullptr;
}

// While the tutorial restricts building, only its kind may be chosen.
bool TutorialRefuses(int32_t kind)
{
    return TutorialController::IsActive() && TutorialController::IsTrapSelectionRestricted() &&
           int32_t(TutorialController::GetAllowedTrap()) != kind;
}

// A tile with a live blocking object counts as wall too, so a wall kind can pass this test on a
// blocked floor tile.
bool IsWallTile(Tile* tile)
{
    return tile->type == Tile::kWall || Live(tile->blockingObject);
}
} // namespace

// Five levels per tier, capped from tier 3 on: tiers 1, 2 and 3 need levels 5, 10 and 15, and tier
// 4 still needs 15.
int32_t HudController::RequiredUpgradeLevel(int32_t tier)
{
    return std::min(tier, 3) * 5;
}

// Translates the preview's side number into the board's: 0 becomes 1, 1 becomes 3, 2 becomes 0 and
// 3 becomes 2. A value outside 0..3, such as the preview's -1 for no chosen side, passes through
// unchanged.
int32_t HudController::MapPreviewDirection(int32_t direction)
{
    static constexpr int32_t kBoardFacing[4] = {1, 3, 0, 2};
    return direction >= 0 && direction < 4 ? kBoardFacing[direction] : direction;
}

// The windows this HUD closes and asks about.

bool HudController::IsBuildMenuOpen()
{
    return Live(buildMenu) && buildMenu->IsOpen();
}

// The build menu asks for the slow motion itself and gives it back on a
// close with the flag; it stays open (its object active) while its close
// fades out.
void HudController::OpenBuildMenu(Tile* tile, int32_t gold)
{
    if (!Live(buildMenu) || !Live(tile))
        return;
    buildMenu->Open(tile, gold);
    // Open may leave the menu closed, so the tile is recorded only once the menu says it is open.
    if (buildMenu->IsOpen())
        buildMenuTile = tile;
}

void HudController::CloseBuildMenu(bool restoreSpeed)
{
    if (!IsBuildMenuOpen())
        return;
    buildMenu->Close(restoreSpeed);
    buildMenuTile = nullptr;
}

bool HudController::IsTrapPanelShown()
{
    return Live(trapPanel) && trapPanel->IsOpen();
}

void HudController::HideTrapPanel()
{
    if (Live(trapPanel))
        trapPanel->Close(true);
}

void HudController::HidePreview()
{
    if (Live(placementPreview))
        placementPreview->Hide();
}

bool HudController::IsPreviewShown()
{
    return Live(placementPreview) && placementPreview->get_gameObject()->get_activeSelf();
}

// True also means that positionCursor is live; HandleTap and CancelSelection use the cursor
// without a further check on the strength of this.
bool HudController::IsPositioning()
{
    return Live(positionCursor) && positionCursor->IsShown();
}

// Clears record and kind together. OnBuildCardChosen sometimes clears the record alone: that ends
// IsPlacing but keeps the kind for a choice still to come.
void HudController::ClearTrapSelection()
{
    selectedTrapInfo = nullptr;
    selectedTrap = kNoTrap;
}

void HudController::Refuse(const char* key)
{
    ShowElement(TextLocalizer::Translate(String::New(key)), 1, Color::get_red());
}

// Choosing and placing.

bool HudController::IsPlacing()
{
    // A selected record is not enough: the preview, the build menu or the variant picker must be
    // up as well.
    return selectedTrapInfo != nullptr && (IsPreviewShown() || IsBuildMenuOpen() || IsVariantPickerShown());
}

bool HudController::IsVariantPickerShown()
{
    return Live(variantPicker) && variantPicker->IsShown();
}

void HudController::HideVariantPicker()
{
    if (Live(variantPicker))
        variantPicker->Hide();
}

// The kind's index in the bar gives the row its x position, so the variants open above their
// parent's card. A kind without a card in the bar opens nothing.
void HudController::ShowVariants(int32_t kind)
{
    if (!Live(variantPicker) || trapCards == nullptr)
        return;
    for (int32_t i = 0; i < trapCards->get_Count(); ++i)
        if (trapCards->get_Item(i)->get_TrapIndex() == kind)
            variantPicker->Show(kind, gold, kCardStep * float(i) + kFirstCardX);
}

bool HudController::IsAimingSpell()
{
    return selectedSpellInfo != nullptr && IsPreviewShown();
}

// The record of a kind the player may take now; null, with the player shown
// why where there is something to show, when the tutorial holds it back, it
// has no record, it is a family whose variants open instead, or the gold
// falls short.
TrapInfo* HudController::TakeableTrap(int32_t kind)
{
    // The tutorial's refusal and a missing record are silent; only the gold check below shows a
    // message.
    if (TutorialRefuses(kind))
        return nullptr;
    TrapInfo* info = FindTrapInfo(kind);
    if (info == nullptr)
        return nullptr;
    // A negative price marks a family, which cannot be bought itself. This comes before the gold
    // check, so the variants open however little gold there is.
    if (info->price < 0)
    {
        ShowVariants(kind);
        return nullptr;
    }
    if (gold < DataRepository::GetTrapPrice(TrapType(kind)))
    {
        Refuse(kNoGoldKey);
        return nullptr;
    }
    return info;
}

void HudController::SelectTrapKind(int32_t kind)
{
    // While the loadout is shown, choosing a card takes it out of the build bar and selects
    // nothing.
    if (IsLoadoutShown())
    {
        RemoveFromBuildBar(kind);
        return;
    }
    TrapInfo* info = TakeableTrap(kind);
    if (info == nullptr)
        return;
    // Record and kind must be set before the preview moves, since MovePreview judges the tile by
    // both of them.
    selectedTrapInfo = info;
    selectedTrap = kind;
    if (Live(placementPreview))
    {
        placementPreview->Show(info->previewSprite, info->wall, info->direction);
        // A kind kept after a build shows beside it, where the finger was.
        if (Live(previewTile))
            MovePreview(previewTile);
    }
    // Reached only when the kind was taken. A refusal returns earlier and leaves the open windows
    // alone, which also keeps a variant row that TakeableTrap has just opened.
    HideVariantPicker();
    CloseBuildMenu(true);
    if (Live(positionCursor))
        positionCursor->Hide();
}

// Here the tile is known before the kind, so no preview is needed. The kind goes one of three
// ways: its side is picked first, its position is picked first, or it is built at once.
void HudController::OnBuildCardChosen(int32_t kind, Tile* tile)
{
    if (IsLoadoutShown())
    {
        RemoveFromBuildBar(kind);
        return;
    }
    if (!Live(tile))
    {
        TavroEngine::Debug::Log(String::New("A build card was pressed without a tile"));
        return;
    }
    TrapInfo* info = TakeableTrap(kind);
    if (info == nullptr)
        return;
    HideVariantPicker();
    selectedTrapInfo = info;
    selectedTrap = kind;
    if (info->direction)
    {
        // The direction choice belongs to the build menu: its arrows replace
        // the cards, and it builds by itself once a side is chosen (at once
        // when the tile has a single open side).
        selectedTrapInfo = nullptr;
        HidePreview();
        if (Live(positionCursor))
            positionCursor->Hide();
        if (Live(buildMenu))
            buildMenu->OpenDirectionPicker(tile, kind);
        return;
    }
    // Nothing is built yet. selectedTrap stays set while the record is cleared, so IsPlacing turns
    // false and the next tap reaches HandleTap's cursor branch, which builds the kind.
    if (info->positionInput)
    {
        if (Live(positionCursor))
            positionCursor->Show(tile, false, 3);
        selectedTrapInfo = nullptr;
        CloseBuildMenu(true);
        return;
    }
    // Remembered so that the next SelectTrapKind can show its preview at this tile.
    previewTile = tile;
    if (GameFlowManager* flow = HudActionsFlow())
        flow->BuildTrap(tile->row, tile->col, kind, 0);
    ClearTrapSelection();
    HidePreview();
    CloseBuildMenu(true);
    if (Live(positionCursor))
        positionCursor->Hide();
}

// Answers for the tile alone; gold and tutorial limits are checked by TakeableTrap when the kind
// is chosen.
bool HudController::CanPlaceOn(TrapInfo* info, int32_t kind, Tile* tile)
{
    if (info == nullptr || !Live(tile) || !tile->CanHoldTrap())
        return false;
    FieldManager* field = Board();
    if (info->wall)
    {
        if (!IsWallTile(tile))
            return false;
        // Mask 15 has all four side bits set, which leaves a facing kind no open side; with 7 one
        // side is open and the tile passes. Without a board this test is skipped.
        return !info->direction || field == nullptr || field->GetNeighbourMask(tile->row, tile->col) != 15;
    }
    if (tile->type != Tile::kFloor)
        return false;
    // Only the barricade has further rules: the board must allow the cell to be blocked, and no
    // unit may be within the clearance radius. Here a missing board refuses the placement.
    if (kind != kBarricade)
        return true;
    if (field == nullptr || !field->CanBlockCell(tile->row, tile->col))
        return false;
    TavroEngine::Collider2D* unit =
        TavroEngine::Physics2D::OverlapCircle(tile->get_Position(), kBarricadeClearance, kUnitLayerMask);
    return !Live(unit);
}

// The modes are tried in a fixed order, and the first that applies decides the tap: placing, spell
// aiming, the position cursor, the trap panel, then the tile itself. While placing, the tap builds
// nothing and only reports whether the tile would take the kind.
bool HudController::HandleTap(Tile* tile, float x, float y)
{
    if (IsPlacing() && Live(tile))
        return CanPlaceOn(selectedTrapInfo, selectedTrap, tile);
    if (IsAimingSpell() && Live(tile))
        return false;
    if (IsPositioning())
    {
        if (positionCursor->Contains(x, y))
        {
            GameGlobals::EnsureConstructed();
            TavroEngine::Collider2D* hit =
                TavroEngine::Physics2D::OverlapCircle(TavroEngine::Vector2(x, y), kHighlightTapRadius,
                                                      GameGlobals::layerMask13 | GameGlobals::layerMask14);
            // A hit in these layers ends the tap with the cursor still open: nothing is built and
            // the aim does not move.
            if (Live(hit))
                return true;
            // The first tap that gets here builds the waiting kind on the cursor's tile, not at
            // the tapped point. Clearing selectedTrap keeps later taps from building again. The
            // new trap becomes the cursor's target, so the same tap also aims it below; if the
            // build gave null, the aiming is skipped.
            if (selectedTrap != kNoTrap)
            {
                Tile* centre = positionCursor->get_Target();
                GameFlowManager* flow = HudActionsFlow();
                Trap* built = flow != nullptr && Live(centre)
                                  ? flow->BuildTrap(centre->row, centre->col, selectedTrap, 0)
                                  : nullptr;
                positionCursor->set_TargetTrap(built);
                selectedTrap = kNoTrap;
                HidePreview();
            }
            if (Trap* aimed = positionCursor->get_TargetTrap(); Live(aimed))
                aimed->OnPositionInput(TavroEngine::Vector2(x, y));
        }
        // A tap outside the cursor comes straight here and only closes it.
        positionCursor->Hide();
        return true;
    }
    if (IsTrapPanelShown())
    {
        HideTrapPanel();
        return false;
    }
    if (!Live(tile))
        return false;
    const bool exit = tile->endPointNumber >= 0 || tile->type == Tile::kExitGround;
    const bool entrance = tile->startPointNumber >= 0;
    // A tile that is both entrance and exit is treated as an entrance, in the handler as well as
    // in the title.
    if (entrance || exit)
    {
        GameGlobals::PlaySfx(String::New(kTapSound));
        if (entrance)
            OnEntranceTapped(tile);
        else
            OnExitTapped(tile);
        if (GameFlowManager* flow = HudActionsFlow())
            flow->PreviewUnitRoutes(tile);
        if (Live(infoPanel))
            infoPanel->ShowMessage(
                TextLocalizer::Translate(String::New(entrance ? kEntranceTitleKey : kExitTitleKey)),
                String::Empty(), 0, 0);
        return false;
    }
    if (tile->pitIndex >= 0)
    {
        GameFlowManager* flow = HudActionsFlow();
        if (flow == nullptr)
            return false;
        // The pit is triggered before its values are read, so the panel shows its state after this
        // tap.
        flow->TriggerPit(tile->pitIndex);
        SacrificialPit* pit = flow->GetPit(tile->pitIndex);
        if (pit == nullptr || !Live(infoPanel))
            return false;
        const int32_t effect = pit->get_EffectType();
        const char* textKey = effect == SacrificialPit::kGoldEffect          ? kPitGoldTextKey
                              : effect == SacrificialPit::kHiddenStageEffect ? kPitHiddenTextKey
                                                                             : kPitStrikeTextKey;
        String* title = TextLocalizer::Translate(String::New(kPitTitleKey));
        String* text = TextLocalizer::Translate(String::New(textKey));
        // A hidden-stage pit that is not active is shown without its counts: both numbers are
        // passed as 0.
        if (effect == SacrificialPit::kHiddenStageEffect && !pit->get_IsActive())
            infoPanel->ShowMessage(title, text, 0, 0);
        else
            infoPanel->ShowMessage(title, text, pit->get_Remaining(), pit->get_Capacity());
    }
    return false;
}

// Cancels one mode per call, in this order: placing, spell aiming, the build menu, the position
// cursor, the trap panel, the variant picker. False means that none of them was open.
bool HudController::CancelSelection()
{
    if (IsPlacing())
    {
        ClearTrapSelection();
        CloseBuildMenu(true);
        HideVariantPicker();
    }
    else if (IsAimingSpell())
    {
        selectedSpellInfo = nullptr;
        selectedSpell = kNoSpell;
    }
    else if (IsBuildMenuOpen())
    {
        ClearTrapSelection();
        CloseBuildMenu(true);
        return true;
    }
    else if (!IsPositioning())
    {
        if (IsTrapPanelShown())
        {
            HideTrapPanel();
            return true;
        }
        if (IsVariantPickerShown())
        {
            HideVariantPicker();
            return true;
        }
        return false;
    }
    else
    {
        ClearTrapSelection();
        positionCursor->Hide();
    }
    // Placing, spell aiming and positioning end here; the other branches have returned and leave
    // the preview untouched.
    HidePreview();
    return true;
}

void HudController::OnOccupiedTileTap(Tile* tile)
{
    if (!Live(tile))
        return;
    Trap* trap = Live(tile->trap) ? tile->trap : nullptr;
    // This kind answers the tap itself instead of opening the panel. It does so only in a running,
    // unpaused battle with lives left; at other times the tap has no effect.
    if (trap != nullptr && int32_t(trap->kind) == kTapTrapKind)
    {
        GameFlowManager* flow = HudActionsFlow();
        if (flow != nullptr && flow->get_BattleRunning() && !flow->get_Paused() && !flow->IsOutOfLives())
            trap->OnPositionInput(TavroEngine::Vector2(0.0f, 0.0f));
        return;
    }
    // A trap goes before the object that blocks the tile, so the blocking object's panel opens
    // only when no trap is on it. infoPanel is still given the trap alone, which is null in that
    // case.
    Trap* shown = trap != nullptr ? trap : (Live(tile->blockingObject) ? tile->blockingObject : nullptr);
    if (shown != nullptr && Live(trapPanel))
        trapPanel->Open(shown, gold);
    if (Live(infoPanel))
        infoPanel->SelectTrap(trap);
}

// Selects a unit, a defended object's part or a hazard near the point, and returns false if there
// is none.
bool HudController::SelectBoardObjectAt(float x, float y)
{
    if (!Live(infoPanel))
        return false;
    constexpr int32_t kUnitLayers = (1 << Unit::kGroundLayer) | (1 << Unit::kFlyingLayer);
    constexpr int32_t kObjectLayers =
        kUnitLayers | (1 << Unit::kStructureLayer) | (1 << Projectile::kHazardLayer);
    pravik::Array<TavroEngine::Collider2D*>* found =
        TavroEngine::Physics2D::OverlapCircleAll(TavroEngine::Vector2(x, y), kSelectRadius, kObjectLayers);
    // Hits are tried in the order the query returns them, and the first usable one wins. A dead
    // unit does not end the search, so something else under the finger can still be selected.
    for (int32_t i = 0; found != nullptr && i < found->get_Length(); ++i)
    {
        TavroEngine::Collider2D* hit = found->Data()[i];
        if (!Live(hit))
            continue;
        if (auto* unit = hit->GetComponent<Unit>(); Live(unit) && !unit->get_IsDead())
        {
            infoPanel->SelectUnit(unit);
            return true;
        }
        if (auto* part = hit->GetComponent<DefendedObjectPart>(); Live(part))
        {
            infoPanel->SelectUnit(part);
            return true;
        }
        if (auto* hazard = hit->GetComponent<RollingHazard>(); Live(hazard))
        {
            infoPanel->SelectHazard(hazard);
            return true;
        }
    }
    return false;
}

// Placed traps.

void HudController::UpgradeTrap(Trap* trap, int32_t tier, TrapTierInfo*)
{
    const int32_t price = DataRepository::GetTrapTierPrice(trap->kind, tier);
    UserUpgrades* upgrades = UserDataManager::get_Upgrades();
    // Without upgrade data the level counts as 1, which is below the 5 that tier 1 asks for.
    const int32_t level = upgrades != nullptr ? upgrades->GetUpgradeLevel(trap->kind) : 1;
    // If both level and gold fall short, the player is told about the gold.
    if (level < RequiredUpgradeLevel(tier) || gold < price)
    {
        // A refusal changes nothing on the board: no top-tier count and no
        // tier report, or a refused click would use up the kind's limit.
        Refuse(gold < price ? kNoGoldKey : kUpgradeLockedKey);
        return;
    }
    GameFlowManager* flow = HudActionsFlow();
    // The price goes through the flow manager as a negative change; the HUD's own figure is set
    // directly only when there is no manager.
    if (flow != nullptr)
        flow->ChangeGold(-price, GameFlowManager::kGoldPrice);
    else
        SetGold(gold - price);
    DungeonDecorator::SpawnFloatingText(String::Format(kUpgradeFormat, price), trap->get_X(), trap->get_Y(),
                                        Color::get_yellow());
    GameGlobals::PlaySfx(String::New(kUpgradeSound));
    // The tier is set before get_Tier is read below, so the board's count and the achievement
    // tracker see the new tier. Only a resulting tier above 2 adds to the board's count for the
    // kind.
    trap->SetTier(tier);
    HideTrapPanel();
    if (trap->get_Tier() > 2)
        if (FieldManager* field = Board())
            field->AddTierCount(trap->kind, 1);
    AchievementTracker::OnTrapUpgraded(int32_t(trap->kind), trap->get_Tier());
    HideRebuildButton();
}

void HudController::SellTrap(Trap* trap)
{
    // Everything needed from the trap is read before RemoveOccupant takes it off the board; the
    // steps after that use only these copies.
    const int32_t value = trap->GetSellValue();
    const bool freeBarricade = int32_t(trap->kind) == kBarricade && trap->get_Invested() == 0 && trap->isFree;
    const float x = trap->get_X();
    const float y = trap->get_Y();
    Tile* tile = trap->tile;
    FieldManager* field = Board();
    if (field != nullptr && Live(tile))
        field->RemoveOccupant(tile->row, tile->col);
    GameFlowManager* flow = HudActionsFlow();
    if (flow != nullptr)
    {
        // A free barricade with nothing invested goes back into the free stock only outside a
        // battle. Its sell value is paid in either case.
        if (freeBarricade && !flow->get_BattleRunning())
            flow->SetFreeBarricades(flow->get_FreeBarricades() + 1);
        flow->ChangeGold(value, GameFlowManager::kGoldRefund);
    }
    else
        SetGold(gold + value);
    // A sale worth 0 makes no coin sound, but the floating text still appears.
    if (value > 0)
        GameGlobals::PlaySfx(String::New(kCoinSound));
    DungeonDecorator::SpawnFloatingText(String::Format(kSellFormat, value), x, y, Color::get_yellow());
    HideTrapPanel();
}

// Action -2 re-aims the trap, and zero or more together with a tier record upgrades it to that
// tier. What is left, such as -1, sells it.
void HudController::OnTrapAction(int32_t action, TrapTierInfo* tier)
{
    Trap* trap = Live(trapPanel) ? trapPanel->GetTrap() : nullptr;
    if (!Live(trap))
        return;
    if (action == -2)
    {
        BeginRetarget(trap->tile);
        HideTrapPanel();
    }
    else if (action >= 0 && tier != nullptr)
        UpgradeTrap(trap, action, tier);
    else
        SellTrap(trap);
}

// Opens the cursor only for a ready trap whose kind takes a position; true means that the cursor
// is up.
bool HudController::BeginRetarget(Tile* tile)
{
    if (!Live(tile) || !Live(tile->trap) || !tile->trap->get_IsReady())
        return false;
    TrapInfo* info = FindTrapInfo(int32_t(tile->trap->kind));
    if (info == nullptr || !info->positionInput || !Live(positionCursor))
        return false;
    positionCursor->Show(tile, false, 3);
    return true;
}

// Drag placement.

void HudController::OnPreviewPressed()
{
    // Every kind being placed goes down where the finger lets go: a facing
    // kind takes the preview's side or asks for one there.
    if (IsPlacing())
        placeOnRelease = true;
}

void HudController::OnPreviewReleased()
{
    int32_t kind = kNoTrap;
    if (placeOnRelease)
    {
        placeOnRelease = false;
        // The kind is copied first because CancelSelection resets selectedTrap while placing. The
        // rest of the release works from this copy.
        kind = selectedTrap;
        CancelSelection();
    }
    Tile* tile = pendingTile;
    // pendingTile is the last tile MovePreview was given. It is null when the finger was off the
    // board, and then nothing is built.
    if (!Live(tile))
        return;
    // A release that was not armed by OnPreviewPressed has no kind and so no record; it only hides
    // the preview and forgets the tile.
    TrapInfo* info = kind != kNoTrap ? FindTrapInfo(kind) : nullptr;
    const int32_t direction = Live(placementPreview) ? placementPreview->get_SelectedDirection() : -1;
    if (info != nullptr && CanPlaceOn(info, kind, tile))
    {
        // A facing kind without a chosen side is not built here: the build menu asks for the side
        // on this tile. With a side chosen, the build below gets the board's number for it, so
        // preview side 2 is passed as 0.
        if (info->direction && direction == -1)
        {
            if (Live(buildMenu))
                buildMenu->OpenDirectionPicker(tile, kind);
            selectedTrapInfo = nullptr;
        }
        else
        {
            previewTile = tile;
            if (GameFlowManager* flow = HudActionsFlow())
                flow->BuildTrap(tile->row, tile->col, kind, MapPreviewDirection(direction));
            ClearTrapSelection();
        }
    }
    HidePreview();
    pendingTile = nullptr;
}

void HudController::MovePreview(Tile* tile)
{
    // The tile is stored even when the preview is hidden, because OnPreviewReleased relies on it.
    // A dead or null tile clears it.
    pendingTile = Live(tile) ? tile : nullptr;
    if (!IsPreviewShown() || pendingTile == nullptr)
        return;
    TavroEngine::Transform* moved = placementPreview->get_transform();
    const TavroEngine::Vector2 at = tile->get_Position();
    // Only x and y follow the tile; z is kept, so the preview stays at its own depth.
    moved->set_position(TavroEngine::Vector3(at.x, at.y, moved->get_position().z));
    FieldManager* field = Board();
    const int32_t blocked = field != nullptr ? field->GetNeighbourMask(tile->row, tile->col) : 0;
    // State 0 stands for a tile that takes the kind and 1 for one that refuses it. The neighbour
    // mask goes along as the blocked sides, 0 without a board.
    placementPreview->SetPlacementState(CanPlaceOn(selectedTrapInfo, selectedTrap, tile) ? 0 : 1, blocked);
}

// Only stores the kind. While the loadout is shown it stores kNoTrap, which makes StartCardDrag do
// nothing.
void HudController::BeginCardDrag(int32_t kind)
{
    dragCardKind = IsLoadoutShown() ? kNoTrap : kind;
}

void HudController::StartCardDrag()
{
    const int32_t kind = dragCardKind;
    // Cleared before use, so a second start without a new press finds no kind.
    dragCardKind = kNoTrap;
    if (kind == kNoTrap)
        return;
    // The card's press showed its tooltip; the drag takes the kind instead.
    HideTooltip();
    // Selecting must come first: OnPreviewPressed arms the release only if IsPlacing is already
    // true.
    SelectTrapKind(kind);
    OnPreviewPressed();
}

// The spell.

void HudController::CastSpell(Tile* tile)
{
    if (IsLoadoutShown() || (TutorialController::IsActive() && !TutorialController::AreSpellsAllowed()))
        return;
    GameFlowManager* flow = HudActionsFlow();
    SpellState* cooldown = flow != nullptr ? flow->get_SpellCooldown() : nullptr;
    // Without a flow manager there is no cooldown to read and this test is passed; the null check
    // further down then ends the cast.
    if (cooldown != nullptr && cooldown->remaining > 0.0f)
    {
        Refuse(kSpellNotReadyKey);
        return;
    }
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    const int32_t spell = unlocks != nullptr ? unlocks->get_SelectedSpell() : kNoSpell;
    // Valid spells run from 0 up to, but not including, kNoSpell. The fallback used without unlock
    // data therefore finds no record.
    SpellInfo* info = spell >= 0 && spell < kNoSpell ? FindSpellInfo(spell) : nullptr;
    if (info == nullptr || flow == nullptr || !Live(tile))
        return;
    ClearTrapSelection();
    selectedSpellInfo = info;
    selectedSpell = spell;
    // Type 0 needs a floor or rail tile that can hold a spell object; types 1 and 2 leave the
    // decision to CastSpellOnTile. A refusal returns with selectedSpellInfo still set and skips
    // the flash and the time stamp below.
    if (info->actionType == 0)
    {
        if (!tile->CanHoldSpellObject() || (tile->type != Tile::kFloor && tile->type != Tile::kRail))
            return;
        flow->CastSpellAt(tile->row, tile->col, spell);
    }
    else if (info->actionType == 1 || info->actionType == 2)
    {
        if (!flow->CastSpellOnTile(tile->row, tile->col, spell))
            return;
    }
    if (Live(cameraRig))
        cameraRig->FlashWhite();
    // The time is a static of Trap, one value for all traps, and a cast updates it as well.
    Trap::lastActivationTime = flow->get_GameTime();
    selectedSpellInfo = nullptr;
}

} // namespace game
