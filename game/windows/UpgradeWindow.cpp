/*
 * Runs the upgrade window, where gems buy levels of traps, spells and bonuses and refunds give
 * them back. Open builds the cells on first use and slides the panel in; ShowTrap, ShowSpell and
 * ShowBonus set the single selection and fill the detail area. Upgrade and Refund resolve that
 * selection through SelectedLine, change the stored level and the gem balance together, save, then
 * update the cell before RefreshAll reads it. Update counts the displayed balance towards the real
 * one and repeats a held button. The animating flag keeps opening and closing from overlapping.
 */
#include "game/windows/UpgradeWindow.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <string>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/data/UpgradeLines.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUpgrades.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/GameMetadata.h"
#include "game/screens/GemCounter.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/TooltipWindow.h"
#include "game/windows/UIPanel.h"
#include "game/windows/UpgradeRow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Delegate.h"

namespace game
{

using System::String;
using TavroEngine::Time;
using TavroEngine::Vector3;

namespace
{
// These values double as tab numbers: they index rowParents and scrollAreas, and ResetAllUpgrades
// passes currentTab where a line is expected. Their order must therefore match kTabNames.
constexpr int32_t kTrapLine = 0, kSpellLine = 1, kBonusLine = 2;

// The result of get_Instance is dropped; it is called for its effect before the static getter is
// used. Upgrades below does the same.
UserProgress* UpgradeWindowProgress()
{
    UserDataManager::get_Instance();
    return UserDataManager::get_Progress();
}

UserUpgrades* Upgrades()
{
    UserDataManager::get_Instance();
    return UserDataManager::get_Upgrades();
}

void Save()
{
    UserDataManager::get_Instance()->Save();
}

String* UpgradeWindowDecimal(int32_t value)
{
    return String::New(std::to_string(value));
}
} // namespace

void UpgradeWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    travel = 3.4f;
    trapCells = pravik::New<Cells>();
    spellCells = pravik::New<Cells>();
    bonusCells = pravik::New<Cells>();
    selectedTrap = kNoTrap;
    selectedSpell = kNoSpell;
    selectedBonus = kNoBonus;
    repeatInterval = kRepeatInterval;
    // -1 stands for no tooltip on show; OnInfoPressed puts it back after hiding one.
    tooltipTicket = -1;
}

// Rounds the cell count up to whole rows. A full first row gives 1 * 0.56 + 0.1 = 0.66, and one
// cell more gives 2 * 0.56 + 0.1 = 1.22. No cells at all still count as one row when a row holds
// more than one cell, because -1 / kCellsPerRow truncates to 0.
float UpgradeWindow::ContentLength(int32_t cells)
{
    return float((cells - 1) / kCellsPerRow + 1) * 0.56f + 0.1f;
}

void UpgradeWindow::StartDimmer(float alpha)
{
    if (!Live(dimmer))
        return;
    // The order of sprite, target alpha and seconds must match the order in which FadeDimmer
    // unpacks them; the two floats are boxed to fit an object array.
    auto* arguments = pravik::Array<pravik::Object*>::New(3);
    arguments->Data()[0] = dimmer;
    arguments->Data()[1] = pravik::Box(alpha);
    // 0.3 seconds is shorter than both the opening (0.38 + 0.08) and the closing (0.08 + 0.25), so
    // one fade normally ends before the next can start.
    arguments->Data()[2] = pravik::Box(0.3f);
    StartCoroutine(FadeDimmer(arguments));
}

// The cells are built before the check for an open window, so the first call builds them even if
// the object is already active. A call during an animation is dropped, not queued.
void UpgradeWindow::Open()
{
    if (!built)
        BuildRows();
    if (get_gameObject()->get_activeSelf() || animating)
        return;
    get_gameObject()->SetActive(true);
    StartDimmer(0.6f);
    StartCoroutine(OpenAnimation());
}

// Only starts the closing: the object stays active until the end of CloseAnimation, which needs it
// for its frames.
void UpgradeWindow::Close()
{
    if (!get_gameObject()->get_activeSelf() || animating)
        return;
    StartDimmer(0.0f);
    StartCoroutine(CloseAnimation());
}

// Calls build twice for an item: first with a null cell, purely to ask whether the item exists,
// then with the new cell to set it up. Items that answer false cost no instance and do not count
// towards the scroll length.
template <typename Build>
void UpgradeWindow::MakeCells(std::span<const int32_t> order, int32_t tab, Cells* into, Build build)
{
    int32_t made = 0;
    for (int32_t index : order)
    {
        if (!build(index, nullptr))
            continue;
        auto* object = static_cast<TavroEngine::GameObject*>(TavroEngine::Object::Instantiate(rowPrefab));
        UpgradeRow* cell = object->GetComponent<UpgradeRow>();
        object->get_transform()->set_parent(rowParents->Data()[tab]);
        // Must come before the second build call, because the setup methods read the card prefab
        // through the owner.
        cell->owner = this;
        build(index, cell);
        // The cell places itself; the grid slot follows the kept order.
        into->set_Item(index, cell);
        ++made;
    }
    if (scrollAreas != nullptr && Live(scrollAreas->Data()[tab]))
        scrollAreas->Data()[tab]->SetContentLength(ContentLength(made));
}

// Builds the three tabs in their display orders. The slot advances only when a cell is really set
// up, so a skipped item leaves no gap: if the second of three items has no data, the third takes
// slot 1.
void UpgradeWindow::BuildRows()
{
    // Set first, so that Open runs this method once for the window's lifetime.
    built = true;
    int32_t slot = 0;
    int32_t firstTrap = kNoTrap;
    MakeCells(kTrapOrder, kTrapLine, trapCells,
              [&](int32_t kind, UpgradeRow* cell)
              {
                  if (DataRepository::GetTrapUpgradeInfo(TrapType(kind)) == nullptr)
                      return false;
                  if (cell != nullptr)
                  {
                      cell->SetupTrap(kind, slot / kCellsPerRow, slot % kCellsPerRow);
                      // Remembers the trap in slot 0, which is the first in display order that has
                      // an upgrade line.
                      if (slot++ == 0)
                          firstTrap = kind;
                  }
                  return true;
              });
    // Going through ShowTrap also selects the trap and plays the selection sound. Without a trap
    // cell, nothing is selected here.
    if (firstTrap != kNoTrap)
        ShowTrap(firstTrap);
    // Each tab has its own grid, so numbering starts again from the top left.
    slot = 0;
    MakeCells(kSpellOrder, kSpellLine, spellCells,
              [&](int32_t spell, UpgradeRow* cell)
              {
                  if (DataRepository::GetSpellUpgradeInfo(SpellType(spell)) == nullptr)
                      return false;
                  if (cell != nullptr)
                  {
                      cell->SetupSpell(spell, slot / kCellsPerRow, slot % kCellsPerRow);
                      ++slot;
                  }
                  return true;
              });
    slot = 0;
    MakeCells(kBonusOrder, kBonusLine, bonusCells,
              [&](int32_t bonus, UpgradeRow* cell)
              {
                  // Bonuses have no separate upgrade line; the bonus record itself decides whether
                  // there is a cell.
                  if (DataRepository::GetBonusInfo(BonusType(bonus)) == nullptr)
                      return false;
                  if (cell != nullptr)
                  {
                      cell->SetupBonus(bonus, slot / kCellsPerRow, slot % kCellsPerRow);
                      ++slot;
                  }
                  return true;
              });
}

// The name is a key that is translated here, while the text arrives ready composed. A null string
// leaves the old content in place.
void UpgradeWindow::ShowDetail(String* icon, String* name, String* text, int32_t level)
{
    if (Live(detailIcon) && icon != nullptr)
        detailIcon->SetSpriteByName(icon);
    if (Live(detailName) && name != nullptr)
        detailName->SetText(TextLocalizer::Translate(name));
    if (Live(detailText) && text != nullptr)
        detailText->SetText(text);
    UserProgress* progress = UpgradeWindowProgress();
    // The level is also the price of the next step, so at level 3 the button needs at least 3
    // gems.
    if (Live(upgradeButton))
        upgradeButton->SetActive(progress != nullptr && progress->Gems >= level);
    // Level 1 is the lowest level, so there is nothing to give back.
    if (Live(refundButton))
        refundButton->SetActive(level != 1);
}

// One selection at a time: a trap left selected would take the next upgrade
// meant for a spell or a bonus.
void UpgradeWindow::Select(int32_t trap, int32_t spell, int32_t bonus)
{
    // This also sounds when ShowSelectedAgain repeats the selection after a level change, on top
    // of the level sound.
    GameGlobals::PlaySfx(String::New(kSelectSound));
    selectedTrap = trap;
    selectedSpell = spell;
    selectedBonus = bonus;
}

// The selection is stored before the records are looked up. If one is missing, the trap stays
// selected but the detail area keeps its earlier content. ShowSpell works the same way.
void UpgradeWindow::ShowTrap(int32_t kind)
{
    Select(kind, kNoSpell, kNoBonus);
    TrapInfo* record = DataRepository::GetTrapInfo(TrapType(kind));
    TrapUpgradeInfo* line = DataRepository::GetTrapUpgradeInfo(TrapType(kind));
    if (record == nullptr || line == nullptr)
        return;
    const int32_t level = Upgrades()->GetUpgradeLevel(TrapType(kind));
    // The level is used twice: composed into the text, and passed on for the two button checks.
    ShowDetail(record->icon, record->name, TooltipWindow::ComposeTrapUpgrade(line, level), level);
}

void UpgradeWindow::ShowSpell(int32_t spell)
{
    Select(kNoTrap, spell, kNoBonus);
    SpellInfo* record = DataRepository::GetSpellInfo(SpellType(spell));
    SpellUpgradeInfo* line = DataRepository::GetSpellUpgradeInfo(SpellType(spell));
    if (record == nullptr || line == nullptr)
        return;
    const int32_t level = Upgrades()->GetSpellLevel(SpellType(spell));
    ShowDetail(record->icon, record->name, TooltipWindow::ComposeSpellUpgrade(line, level), level);
}

void UpgradeWindow::ShowBonus(int32_t bonus)
{
    Select(kNoTrap, kNoSpell, bonus);
    BonusInfo* record = DataRepository::GetBonusInfo(BonusType(bonus));
    if (record == nullptr)
        return;
    const int32_t level = Upgrades()->GetBonusLevel(bonus);
    ShowDetail(record->icon, record->name, TooltipWindow::ComposeBonusUpgrade(record, level), level);
}

// Translates the selection into a line number, an item index and a maximum. It returns -1 when
// nothing is selected or the item has no data, and callers must test for that before using the
// outputs.
int32_t UpgradeWindow::SelectedLine(int32_t& index, int32_t& maxLevel)
{
    maxLevel = -1;
    if (selectedTrap != kNoTrap)
    {
        index = selectedTrap;
        TrapUpgradeInfo* line = DataRepository::GetTrapUpgradeInfo(TrapType(index));
        if (line == nullptr)
            return -1;
        maxLevel = line->maxLevel;
        return kTrapLine;
    }
    if (selectedSpell != kNoSpell)
    {
        index = selectedSpell;
        SpellUpgradeInfo* line = DataRepository::GetSpellUpgradeInfo(SpellType(index));
        if (line == nullptr)
            return -1;
        maxLevel = line->maxLevel;
        return kSpellLine;
    }
    if (selectedBonus != kNoBonus)
    {
        index = selectedBonus;
        // maxLevel stays at -1 here, which for a bonus means no upper limit.
        return DataRepository::GetBonusInfo(BonusType(index)) != nullptr ? kBonusLine : -1;
    }
    return -1;
}

// The default branch serves bonuses, so a line of -1 would read a bonus level; callers rule it out
// first. StoreLevel has the same shape.
int32_t UpgradeWindow::StoredLevel(int32_t line, int32_t index)
{
    UserUpgrades* upgrades = Upgrades();
    switch (line)
    {
    case kTrapLine:
        return upgrades->GetStoredTrapLevel(TrapType(index));
    case kSpellLine:
        return upgrades->GetStoredSpellLevel(SpellType(index));
    default:
        return upgrades->GetStoredBonusLevel(index);
    }
}

void UpgradeWindow::StoreLevel(int32_t line, int32_t index, int32_t level)
{
    UserUpgrades* upgrades = Upgrades();
    switch (line)
    {
    case kTrapLine:
        upgrades->SetTrapLevel(TrapType(index), level);
        break;
    case kSpellLine:
        upgrades->SetSpellLevel(SpellType(index), level);
        break;
    default:
        upgrades->SetBonusLevel(index, level);
        break;
    }
}

// Returns null for an item that has no cell, which callers must allow for: a level can be stored
// for an item the window does not display.
UpgradeRow* UpgradeWindow::CellOf(int32_t line, int32_t index)
{
    Cells* cells = line == kTrapLine ? trapCells : line == kSpellLine ? spellCells : bonusCells;
    UpgradeRow* cell = nullptr;
    return cells->TryGetValue(index, &cell) ? cell : nullptr;
}

// Repeats the selection so that the text and both buttons are worked out again from the new level.
void UpgradeWindow::ShowSelectedAgain(int32_t line)
{
    if (line == kTrapLine)
        ShowTrap(selectedTrap);
    else if (line == kSpellLine)
        ShowSpell(selectedSpell);
    else
        ShowBonus(selectedBonus);
}

int32_t UpgradeWindow::StepCount()
{
    const bool shift =
        TavroEngine::Input::GetKeyInt(kLeftShift) || TavroEngine::Input::GetKeyInt(kRightShift);
    return shift ? kShiftSteps : 1;
}

// Buys up to StepCount levels, each priced at the level it starts from. With 8 gems at level 3 and
// shift held, it pays 3 and then 4, and stops at level 5 with 1 gem because the next step costs 5.
// Running out of gems or reaching the maximum ends the loop but keeps the steps already bought.
void UpgradeWindow::Upgrade()
{
    const int32_t steps = StepCount();
    int32_t index = 0, maxLevel = -1;
    const int32_t line = SelectedLine(index, maxLevel);
    if (line < 0)
        return;
    UserProgress* progress = UpgradeWindowProgress();
    const int32_t before = StoredLevel(line, index);
    for (int32_t step = 0; step < steps; ++step)
    {
        // Read again on each pass, since the last step changed both the level and the price.
        const int32_t level = StoredLevel(line, index);
        // A bonus must skip this test: its maxLevel of -1 would stop it at once.
        if (line != kBonusLine && level >= maxLevel)
            break;
        if (progress->Gems < level)
            break;
        // Level and balance both change before Save, so a saved state never holds one without the
        // other.
        StoreLevel(line, index, level + 1);
        progress->Gems -= level;
        Save();
        // The cell takes its new price and maximum flag first, because RefreshAll decides the
        // marker from them.
        if (UpgradeRow* cell = CellOf(line, index))
            cell->ShowLevel(level + 1);
        RefreshAll();
        AchievementTracker::ReportUpgradeLevel(level + 1);
        // Only a trap reaching exactly this level starts the tutorial. Levels rise one at a time,
        // so a multiple step cannot jump over it.
        if (line == kTrapLine && level + 1 == kTutorialLevel)
            TutorialController::Begin(TutorialKind::UpgradeLevel);
    }
    // Sound and detail follow once after the whole run, and not at all if no step went through.
    if (StoredLevel(line, index) != before)
    {
        GameGlobals::PlaySfx(String::New(kLevelSound));
        ShowSelectedAgain(line);
    }
}

// The exact reverse of Upgrade, down to level 1. From level 5 with 1 gem, two steps return 4 and
// 3, giving level 3 and 8 gems again.
void UpgradeWindow::Refund()
{
    const int32_t steps = StepCount();
    int32_t index = 0, maxLevel = -1;
    const int32_t line = SelectedLine(index, maxLevel);
    if (line < 0)
        return;
    UserProgress* progress = UpgradeWindowProgress();
    const int32_t before = StoredLevel(line, index);
    for (int32_t step = 0; step < steps; ++step)
    {
        int32_t level = StoredLevel(line, index);
        if (level <= 1)
            break;
        --level;
        StoreLevel(line, index, level);
        progress->Gems += level; // what the step from that level cost
        Save();
        if (UpgradeRow* cell = CellOf(line, index))
            cell->ShowLevel(level);
        RefreshAll();
    }
    if (StoredLevel(line, index) != before)
    {
        GameGlobals::PlaySfx(String::New(kLevelSound));
        ShowSelectedAgain(line);
    }
}

// Shared by both buttons through the reference. Resetting the interval makes the next hold start
// at the slow rate instead of the speed the last one reached.
void UpgradeWindow::Release(bool& held)
{
    held = false;
    holdTimer = 0.0f;
    repeatInterval = kRepeatInterval;
}

// Resets nothing itself: the confirm button carries the delegate to ResetAllUpgrades, and the
// cancel button has no action.
void UpgradeWindow::ConfirmReset()
{
    GameGlobals::PlaySfx(String::New(kSelectSound));
    auto* reset = pravik::NewDelegate<System::Action, &UpgradeWindow::ResetAllUpgrades>(this);
    PopupSpawner::ShowChoice(TextLocalizer::Get(String::New(kResetMessageKey)), panel,
                             TextLocalizer::Get(String::New(kResetConfirmKey)), reset,
                             TextLocalizer::Get(String::New(kResetCancelKey)), nullptr);
}

void UpgradeWindow::ResetAllUpgrades()
{
    UserUpgrades* upgrades = Upgrades();
    // Runs over the whole enum rather than the display order, so an upgradable trap without a cell
    // is reset as well. Bonuses below are limited to kBonusOrder.
    for (int32_t kind = 0; kind < int32_t(TrapType::None); ++kind)
        if (DataRepository::GetTrapUpgradeInfo(TrapType(kind)) != nullptr)
        {
            upgrades->SetTrapLevel(TrapType(kind), 1);
            if (UpgradeRow* cell = CellOf(kTrapLine, kind))
                cell->ShowLevel(1);
        }
    for (int32_t spell = 0; spell < int32_t(SpellType::None); ++spell)
        if (DataRepository::GetSpellUpgradeInfo(SpellType(spell)) != nullptr)
        {
            upgrades->SetSpellLevel(SpellType(spell), 1);
            if (UpgradeRow* cell = CellOf(kSpellLine, spell))
                cell->ShowLevel(1);
        }
    for (int32_t bonus : kBonusOrder)
        if (DataRepository::GetBonusInfo(BonusType(bonus)) != nullptr)
        {
            upgrades->SetBonusLevel(bonus, 1);
            if (UpgradeRow* cell = CellOf(kBonusLine, bonus))
                cell->ShowLevel(1);
        }
    UserProgress* progress = UpgradeWindowProgress();
    // The balance is replaced by the total earned, so the refunds of single steps need not be
    // added up. This is right only once the levels are back at 1.
    progress->Gems = progress->GetEarnedGems();
    Save();
    RefreshAll();
    if (currentTab >= kTrapLine && currentTab <= kBonusLine)
    {
        ShowSelectedAgain(currentTab);
        GameGlobals::PlaySfx(String::New(kLevelSound));
    }
}

// Finds the tab by the name of the clicked object, so renaming a button in the scene breaks the
// match. A dead button or an unknown name selects tab 0. The selected item does not change.
void UpgradeWindow::OnTabClicked(TavroEngine::Component* button)
{
    GameGlobals::PlaySfx(String::New(kSelectSound));
    currentTab = 0;
    if (Live(button))
    {
        String* name = button->get_gameObject()->get_name();
        for (int32_t tab = 0; tab < 3; ++tab)
            if (String::Equals(name, String::New(kTabNames[tab])))
                currentTab = tab;
    }
    if (scrollAreas == nullptr)
        return;
    for (int32_t tab = 0; tab < int32_t(scrollAreas->Length()); ++tab)
        if (px2dUIScrollableArea* area = scrollAreas->Data()[tab]; Live(area))
            if (TavroEngine::Transform* parent = area->get_transform()->get_parent(); Live(parent))
                parent->get_gameObject()->SetActive(tab == currentTab);
}

// Serves both press and release: IsHeld tells them apart. The ticket kept from the press is what
// the release hands back to hide that tooltip.
void UpgradeWindow::OnInfoPressed(px2dUIItem* control)
{
    if (!Live(control) || !Live(tooltipWindow))
        return;
    if (control->IsHeld())
    {
        Vector3 at = control->get_transform()->get_position();
        tooltipTicket = tooltipWindow->ShowText(TextLocalizer::Get(String::New(kInfoTitleKey)),
                                                TextLocalizer::Get(String::New(kInfoTextKey)), true, at.x,
                                                at.y + 0.16f, at.z, 1, 2);
        return;
    }
    tooltipWindow->HideTicket(tooltipTicket);
    tooltipTicket = -1;
}

// Brings the gem displays and the trap markers up to date with the balance. ShowLevel must already
// have run on a changed cell, as the markers use its stored price.
void UpgradeWindow::RefreshAll()
{
    if (Live(gemCounter))
        gemCounter->Refresh();
    UserProgress* progress = UpgradeWindowProgress();
    ShowGems(progress != nullptr ? progress->Gems : 0);
    for (auto entry : *trapCells)
        if (Live(entry.get_Value()))
            entry.get_Value()->RefreshMarker();
}

// A gain of exactly one gem, such as a refund from level 2 to 1, is written at once. Any other
// change starts a count from the previous target: from 10 to 7 the number runs down over
// kCountSeconds.
void UpgradeWindow::ShowGems(int32_t balance)
{
    if (balance - gemTarget == 1)
    {
        if (Live(gemText))
            gemText->SetText(UpgradeWindowDecimal(balance));
        gemTarget = balance;
        return;
    }
    countStart = gemTarget;
    // Update clears the timer when it sees this flag, so a change during a running count starts
    // the time afresh.
    countRestart = true;
    gemTarget = balance;
}

// Uses unscaled time for the count and the button repeat, so both go on while game time is
// stopped.
void UpgradeWindow::Update()
{
    const float step = Time::get_unscaledDeltaTime();
    bool counting = true;
    if (countRestart)
    {
        countRestart = false;
        countTimer = 0.0f;
    }
    else if (countTimer > kCountSeconds)
        counting = false;
    if (counting)
    {
        countTimer += step;
        float t = countTimer / kCountSeconds;
        // The conversion to an integer cuts off fractions, so the last stretch snaps to 1 and the
        // exact target appears. Halfway from 10 to 20 the text reads 15.
        if (t > 0.95f)
            t = 1.0f;
        if (Live(gemText))
            gemText->SetText(
                UpgradeWindowDecimal(int32_t(float(countStart) + t * float(gemTarget - countStart))));
    }

    if (!upgradeHeld && !refundHeld)
        return;
    holdTimer += step;
    // The first repeat comes after twice kRepeatInterval. Taking off repeatInterval then leaves
    // the timer just above kRepeatInterval, so the next repeat follows one current interval later.
    if (holdTimer <= kRepeatInterval || holdTimer <= repeatInterval + kRepeatInterval)
        return;
    holdTimer -= repeatInterval;
    // Each repeat shortens the wait by 0.01 seconds until the interval is no longer above
    // kShortestRepeat.
    if (repeatInterval > kShortestRepeat)
        repeatInterval -= 0.01f;
    // When both buttons are held, upgrading wins.
    if (upgradeHeld)
        Upgrade();
    else
        Refund();
}

// Eases out along a quarter sine from the alpha the sprite has when the routine starts. From 0 to
// 0.6 it is already near 0.42 at half time. The last frame can run past the end of the curve, so
// the target is set once more after the loop.
pravik::Routine UpgradeWindow::FadeDimmer(pravik::Array<pravik::Object*>* arguments)
{
    auto* sprite = static_cast<px2dBaseSprite*>(arguments->Data()[0]);
    const float target = pravik::Unbox<float>(arguments->Data()[1]);
    const float seconds = pravik::Unbox<float>(arguments->Data()[2]);
    auto set = [sprite](float a)
    {
        TavroEngine::Color colour = sprite->GetColor();
        colour.a = a;
        sprite->SetColor(colour);
    };
    const float start = sprite->GetColor().a;
    for (float timer = 0.0f; timer <= seconds;)
    {
        timer += Time::get_unscaledDeltaTime();
        set(start - (start - target) * std::sin(timer / seconds * kHalfPi));
        co_yield nullptr;
    }
    set(target);
}

// Moves one frame along a quarter sine, fast at first and slowing into the end, and returns the
// new time for the caller to pass back in. The clamp makes the last step land on the end position
// and return exactly the phase length, which ends the caller's loop.
float UpgradeWindow::MovePhase(TavroEngine::Transform* moved, float timer, float seconds, Vector3 from,
                               Vector3 to)
{
    // Real time: the window also opens over a stopped game.
    timer = TavroEngine::Mathf::Clamp(timer + Time::get_unscaledDeltaTime(), 0.0f, seconds);
    const float g = std::sin(timer / seconds * kHalfPi);
    moved->set_localPosition(Vector3(from.x * (1.0f - g) + to.x * g, from.y * (1.0f - g) + to.y * g,
                                     from.z * (1.0f - g) + to.z * g));
    return timer;
}

// Drops the panel 0.1 beyond its rest in 0.38 seconds, then lifts it back in 0.08. With the
// default travel, a panel at y = 3.4 goes to -0.1 and settles at 0.
pravik::Routine UpgradeWindow::OpenAnimation()
{
    GameGlobals::PlaySfxScaled(String::New(kPanelSound), 1.8f);
    animating = true;
    // The balance may have changed while the window was closed, so the count and markers are
    // renewed before it slides in.
    RefreshAll();
    // Positions are relative to where the panel stands now. An opening must therefore finish
    // before a closing starts, or the panel would come to rest in the wrong place.
    const Vector3 start = panel->get_localPosition();
    const Vector3 past(start.x, start.y - (travel + 0.1f), start.z);
    const Vector3 rest(start.x, start.y - travel, start.z);
    for (float t = 0.0f; t < 0.38f;)
    {
        t = MovePhase(panel, t, 0.38f, start, past);
        co_yield nullptr;
    }
    for (float t = 0.0f; t < 0.08f;)
    {
        t = MovePhase(panel, t, 0.08f, past, rest);
        co_yield nullptr;
    }
    animating = false;
}

// Dips 0.1 as a wind-up, then rises to travel above the rest position, which is where the next
// opening starts. Changing travel between the two would shift the panel.
pravik::Routine UpgradeWindow::CloseAnimation()
{
    GameGlobals::PlaySfxScaled(String::New(kPanelSound), 1.0f);
    GameGlobals::PlaySfx(String::New(kCloseSound));
    animating = true;
    const Vector3 start = panel->get_localPosition();
    const Vector3 dip(start.x, start.y - 0.1f, start.z);
    const Vector3 gone(start.x, start.y + travel, start.z);
    for (float t = 0.0f; t < 0.08f;)
    {
        t = MovePhase(panel, t, 0.08f, start, dip);
        co_yield nullptr;
    }
    for (float t = 0.0f; t < 0.25f;)
    {
        t = MovePhase(panel, t, 0.25f, dip, gone);
        co_yield nullptr;
    }
    // No yield follows, so clearing the flag, showing the follow-up panel and deactivating the
    // window happen in one go.
    animating = false;
    if (Live(followUpPanel))
    {
        // Shown with its dimmer after 0.1 seconds of game time. The start values are refreshed
        // only when there is such a panel.
        followUpPanel->ShowAnimated(true, 0.1f);
        if (GameFlowManager* flow = GameFlowManager::Instance; Live(flow))
            flow->RefreshStartValues();
    }
    get_gameObject()->SetActive(false);
}

namespace
{
pravik::FieldInfo kUpgradeWindowFields[] = {
    PRAVIK_FIELD(UpgradeWindow, panel, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, rowPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, scrollAreas, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, rowParents, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, gemText, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, tooltipWindow, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, cardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, dimmer, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, gemCounter, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, travel, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, followUpPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, detailIcon, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, detailName, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, detailText, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, upgradeButton, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, refundButton, pravik::kFieldPublic),
    PRAVIK_FIELD(UpgradeWindow, trapCells, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, spellCells, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, bonusCells, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, selectedTrap, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, selectedSpell, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, selectedBonus, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, built, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, animating, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, holdTimer, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, repeatInterval, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, upgradeHeld, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, refundHeld, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, tooltipTicket, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, currentTab, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, gemTarget, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, countStart, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, countTimer, pravik::kFieldPrivate),
    PRAVIK_FIELD(UpgradeWindow, countRestart, pravik::kFieldPrivate),
};
// The routines are registered along with the handlers, while helpers such as Select, StoreLevel
// and MovePhase are plain C++ calls and have no entry.
pravik::MethodInfo kUpgradeWindowMethods[] = {
    PRAVIK_CTOR(UpgradeWindow, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, Open, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, Close, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, BuildRows, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, ShowTrap, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, ShowSpell, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, ShowBonus, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, Upgrade, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, Refund, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, OnUpgradePressed, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, OnUpgradeReleased, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, OnRefundPressed, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, OnRefundReleased, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, ConfirmReset, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, ResetAllUpgrades, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, OnTabClicked, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, OnInfoPressed, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, RefreshAll, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, ShowGems, kPublicMethod),
    PRAVIK_METHOD(UpgradeWindow, ContentLength, kStaticMethod),
    PRAVIK_METHOD(UpgradeWindow, Update, kPrivateMethod),
    PRAVIK_METHOD(UpgradeWindow, FadeDimmer, kPrivateMethod),
    PRAVIK_METHOD(UpgradeWindow, OpenAnimation, kPrivateMethod),
    PRAVIK_METHOD(UpgradeWindow, CloseAnimation, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UpgradeWindow, {.image = kGameImage,
                                    .name = "UpgradeWindow",
                                    .fields = kUpgradeWindowFields,
                                    .methods = kUpgradeWindowMethods});

} // namespace game
